/*
 * Owns one big allocation; moving hands it over and leaves the source empty, so it is freed once.
 */
#include "dict/byte_block.h"

#include <utility>

#include "os/memory.h"

namespace px {

ByteBlock::ByteBlock(ByteBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ByteBlock& ByteBlock::operator=(ByteBlock&& other) noexcept {
  if (this != &other) {
    Reset();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

bool ByteBlock::Allocate(size_t size) {
  // Frees the old block first, so a failed allocation leaves the block empty, not unchanged.
  Reset();
  data_ = static_cast<char*>(os::AllocateBig(size));
  if (data_ == nullptr) return false;
  size_ = size;
  return true;
}

void ByteBlock::Reset() {
  // Needs the size as allocated; also runs with null and zero.
  os::FreeBig(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace px
