#pragma once
// Function 00: trim the ENG texts, drop empty and repeated ones, and write
// the survivors twice, in file order and sorted by ENG.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunTrimSort(JobContext* context);

}  // namespace px
