#pragma once
// An allocator for the big entry tables: blocks of 4 MB and more are mapped
// directly and asked for huge pages, which spares most of the page faults
// of a table of a million entries.

#include <sys/mman.h>

#include <cstddef>
#include <new>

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
    void* p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    ::madvise(p, bytes, MADV_HUGEPAGE);
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t n) {
    const size_t bytes = n * sizeof(T);
    if (bytes < kMapThreshold) ::operator delete(p);
    else ::munmap(p, bytes);
  }

  template <typename U>
  bool operator==(const HugePageAllocator<U>&) const { return true; }
};

}  // namespace px
