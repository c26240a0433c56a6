#pragma once
// One large block of bytes (a loaded file, a piece of a store's text pool),
// from os::AllocateBig: faulting in a 200 MB file 4 KB page by page costs
// more than reading it.

#include <cstddef>

namespace px {

class ByteBlock {
 public:
  ByteBlock() = default;
  ~ByteBlock() { Reset(); }
  ByteBlock(const ByteBlock&) = delete;
  ByteBlock& operator=(const ByteBlock&) = delete;
  ByteBlock(ByteBlock&& other) noexcept;
  ByteBlock& operator=(ByteBlock&& other) noexcept;

  // False when the memory cannot be had.
  bool Allocate(size_t size);
  void Reset();
  char* Data() const { return data_; }
  size_t Size() const { return size_; }

 private:
  char* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace px
