#pragma once
// Functions 07 and 08: the ASCII letters of ENG to lower or upper case.

namespace px {

struct FunctionJob;

extern const FunctionJob kLowerCaseEng;
extern const FunctionJob kUpperCaseEng;

}  // namespace px
