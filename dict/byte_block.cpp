#include "dict/byte_block.h"

#include <new>
#include <utility>

#include "dict/huge_page_allocator.h"

namespace px {

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    mapped_ = std::exchange(other.mapped_, false);
  }
  return *this;
}

bool ByteBlock::Allocate(size_t size) {
  Reset();
  if (size >= kMapThreshold) {
    data_ = static_cast<char*>(MapHugePages(size));
    if (data_ == nullptr) return false;
    mapped_ = true;
  } else {
    data_ = new (std::nothrow) char[size == 0 ? 1 : size];
    if (data_ == nullptr) return false;
  }
  size_ = size;
  return true;
}

void ByteBlock::Reset() {
  if (data_ == nullptr) return;
  if (mapped_) UnmapHugePages(data_, size_);
  else delete[] data_;
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace px
