#pragma once
// Large blocks of memory straight from the system, asked for huge pages
// where the system has them: faulting in a 200 MB block page by page costs
// more than reading a file into it.

#include <cstddef>

namespace px::os {

// Zero-filled, page-aligned (on Linux at a 2 MB boundary); null when the
// memory cannot be had. `size` is a whole number of 2 MB pages.
void* MapMemory(size_t size);
void UnmapMemory(void* p, size_t size);

}  // namespace px::os
