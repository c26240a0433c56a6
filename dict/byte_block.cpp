#include "dict/byte_block.h"

#include "os/memory.h"

#include <new>
#include <utility>

namespace px {
namespace {
constexpr size_t kMapThreshold = 4u << 20;
}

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
    void* p = os::MapMemory(size);
    if (p == nullptr) return false;
    data_ = static_cast<char*>(p);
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
  if (mapped_) os::UnmapMemory(data_, size_);
  else delete[] data_;
  data_ = nullptr;
  size_ = 0;
  mapped_ = false;
}

}  // namespace px
