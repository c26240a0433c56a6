#pragma once
// The system's half of os/memory.cpp: whole huge pages mapped and unmapped.
// Only memory.cpp calls these; everything else asks AllocateBig.

#include <cstddef>

namespace px::os {

// Zero-filled, page-aligned (on Linux at a 2 MB boundary), asked for huge
// pages; null when the memory cannot be had. `size` is a whole number of
// huge pages.
void* MapPages(size_t size);
void UnmapPages(void* p, size_t size);

}  // namespace px::os
