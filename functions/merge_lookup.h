#pragma once
// Functions 02 and 04: dictionary 01's ENG and Remark00 with CHI taken from
// dictionary 02, paired by place (02) or looked up by ENG (04).

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunMergeEngChi(JobContext* context);
uint32_t RunTranslateByDict02(JobContext* context);

}  // namespace px
