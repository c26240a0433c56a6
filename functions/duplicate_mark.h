#pragma once
// Function 18: marks the entries whose ENG occurs more than once, writing
// "Alike_" and the ENG as their CHI.

namespace px {

struct FunctionJob;

extern const FunctionJob kMarkDuplicates;

}  // namespace px
