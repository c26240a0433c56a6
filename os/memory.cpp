/*
 * Keeps no record of a block's origin: both functions work it out from size alone.
 */
#include "os/memory.h"

#include <new>

#include "os/pages.h"

namespace px::os {

void* AllocateBig(size_t size) {
  if (size < kMapFrom) return ::operator new(size, std::nothrow);
  // 3 MB maps as 4 MB.
  return MapPages(RoundToHugePages(size));
}

void FreeBig(void* p, size_t size) {
  if (p == nullptr) return;
  if (size < kMapFrom)
    ::operator delete(p);
  else
    UnmapPages(p, RoundToHugePages(size));
}

}  // namespace px::os
