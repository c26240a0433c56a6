#pragma once
// An allocator for the big entry tables: blocks of 4 MB and more are mapped
// directly and asked for huge pages, which spares most of the page faults
// of a table of a million entries.

#include <cstddef>
#include <new>

#include "os/memory.h"

namespace px {

template <typename T>
struct HugePageAllocator {
  using value_type = T;
  static constexpr size_t kMapThreshold = 4u << 20;

  HugePageAllocator() = default;
  template <typename U>
  HugePageAllocator(const HugePageAllocator<U>&) {}

  T* allocate(size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapThreshold) return static_cast<T*>(::operator new(bytes));
    void* p = os::MapMemory(bytes);
    if (p == nullptr) throw std::bad_alloc();
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapThreshold) ::operator delete(p);
    else os::UnmapMemory(p, bytes);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
};

}  // namespace px
