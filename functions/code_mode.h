#pragma once
// Functions 15, 16 and 17: the double-byte characters of CHI as code-mode
// groups (a prefix and four upper-case hexadecimal digits), for GBK and for
// Big5, and the groups back to their bytes.

namespace px {

struct FunctionJob;

extern const FunctionJob kGbkToCodeMode;
extern const FunctionJob kCodeModeToChars;
extern const FunctionJob kBig5ToCodeMode;

}  // namespace px
