#pragma once
// A set of byte strings that it does not own: open addressing over one flat
// table, so a million inserts cost a million probes and no allocations.

#include <cstdint>
#include <string_view>
#include <vector>

namespace px {

class TextSet {
 public:
  explicit TextSet(size_t expected = 0);
  // True when the text was not in the set yet. The bytes must outlive the set.
  bool Insert(std::string_view text);
  bool Contains(std::string_view text) const;
  size_t Size() const { return size_; }

 private:
  struct Slot {
    const char* data = nullptr;
    uint32_t length = 0;
    uint32_t tag = 0;  // high bits of the hash; 0 marks an empty slot
  };
  size_t Probe(std::string_view text, uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_;
  size_t mask_ = 0;
  size_t size_ = 0;
};

}  // namespace px
