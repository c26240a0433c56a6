#pragma once
// Big blocks (file buffers, entry tables, sort keys) are mapped directly, at
// a 2 MB boundary and in whole 2 MB pages, and asked for huge pages: faulting
// in a table of a million entries 4 KB at a time costs more than filling it,
// and an unaligned head or tail of a mapping falls back to 4 KB pages.

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "os/memory.h"

namespace px {

inline constexpr size_t kHugePage = 2u << 20;
// Below this a block comes from the heap: a mapping of its own would waste
// most of a huge page. From a megabyte on, the 4 KB page faults of a heap
// block (256 of them per megabyte) cost far more than a 2 MB page.
inline constexpr size_t kMapThreshold = 1u << 20;

inline size_t RoundToHugePages(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

// Zero-filled memory for `bytes`, or null when it cannot be had (the
// system's own mapping: see os/memory.h).
inline void* MapHugePages(size_t bytes) { return os::MapMemory(RoundToHugePages(bytes)); }

inline void UnmapHugePages(void* p, size_t bytes) { os::UnmapMemory(p, RoundToHugePages(bytes)); }

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapThreshold) return static_cast<T*>(::operator new(bytes));
    void* p = MapHugePages(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapThreshold) ::operator delete(p);
    else UnmapHugePages(p, bytes);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
};

// A per-entry array (flags, indices, pointers) or any other big working
// array: its pages come whole once it passes a megabyte.
template <typename T>
using BigVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace px
