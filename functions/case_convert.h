#pragma once
// Functions 07 and 08: the ASCII letters of ENG to lower or upper case.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunLowerCaseEng(JobContext* context);
uint32_t RunUpperCaseEng(JobContext* context);

}  // namespace px
