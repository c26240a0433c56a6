#pragma once
// One large block of bytes for a loaded file. Large blocks are mapped
// directly and asked for huge pages: faulting in a 200 MB file page by page
// costs more than reading it.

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
  bool mapped_ = false;
};

}  // namespace px
