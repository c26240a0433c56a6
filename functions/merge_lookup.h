#pragma once
// Functions 02 and 04: dictionary 01's ENG and Remark00 with CHI taken from
// dictionary 02, paired by place (02) or looked up by ENG (04).

namespace px {

struct FunctionJob;

extern const FunctionJob kMergeEngChi;
extern const FunctionJob kTranslateByDict02;

}  // namespace px
