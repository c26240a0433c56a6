#pragma once
// Big working arrays (entry tables, sort keys, per-entry flags and indices)
// take their memory from os::AllocateBig, which decides between huge pages
// and the heap by size (see os/memory.h).

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "os/memory.h"

namespace px {

template <typename T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t n) {
    void* p = os::AllocateBig(n * sizeof(T));
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t n) { os::FreeBig(p, n * sizeof(T)); }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const {
    return true;
  }
};

// A per-entry array (flags, indices, pointers) or any other big working
// array: its pages come whole once it passes a megabyte.
template <typename T>
using BigVector = std::vector<T, HugePageAllocator<T>>;

}  // namespace px
