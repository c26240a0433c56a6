#pragma once
// Function 12: the bytes of CHI listed in edit 1003 to their full-width forms
// in row A3 of GBK.

namespace px {

struct FunctionJob;

extern const FunctionJob kWidenPunctuation;

}  // namespace px
