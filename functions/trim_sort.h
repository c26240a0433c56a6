#pragma once
// Function 00: trim the ENG texts, drop empty and repeated ones, and write
// the survivors twice, in file order and sorted by ENG.

namespace px {

struct FunctionJob;

extern const FunctionJob kTrimSort;

}  // namespace px
