#pragma once
// Big memory: loaded files, entry tables, sort keys, output buffers. Every
// such block comes from AllocateBig, which alone decides where it comes
// from. From a megabyte on a block is mapped straight from the system, at a
// 2 MB boundary and in whole 2 MB pages, and asked for huge pages: faulting
// in a 200 MB block 4 KB at a time costs more than reading a file into it,
// and an unaligned head or tail of a mapping falls back to 4 KB pages.
// Smaller blocks come from the heap: a mapping of their own would waste most
// of a huge page.

#include <cstddef>

namespace px::os {

inline constexpr size_t kHugePage = size_t{2} << 20;
// From here on the 4 KB page faults of a heap block (256 of them per
// megabyte) cost far more than a huge page's one.
inline constexpr size_t kMapFrom = size_t{1} << 20;

// What a mapped block of `size` bytes really holds: whole huge pages.
inline constexpr size_t RoundToHugePages(size_t size) { return (size + kHugePage - 1) & ~(kHugePage - 1); }

// Room for `size` bytes, or null when it cannot be had. A mapped block
// (kMapFrom bytes or more) is zero-filled; a heap block is not.
void* AllocateBig(size_t size);
// Gives back a block of AllocateBig with the size it was asked for; null
// is ignored.
void FreeBig(void* p, size_t size);

}  // namespace px::os
