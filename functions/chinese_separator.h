#pragma once
// Functions 05 and 06: a custom character after every GBK double-byte
// character of CHI, and the single space between two of them removed.

namespace px {

struct FunctionJob;

extern const FunctionJob kAddCustomChar;
extern const FunctionJob kRemoveSpaceBetween;

}  // namespace px
