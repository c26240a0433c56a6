#pragma once
// Function 18: marks the entries whose ENG occurs more than once, writing
// "Alike_" and the ENG as their CHI.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunMarkDuplicates(JobContext* context);

}  // namespace px
