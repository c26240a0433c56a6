#include "functions/eng_index.h"

#include <algorithm>
#include <bit>
#include <functional>

namespace px {

EngIndex::EngIndex(std::span<const StringDictRes> entries, uint32_t expected)
    : entries_(entries), slots_(std::bit_ceil(std::max<uint64_t>(16, uint64_t{expected} * 2))),
      mask_(slots_.size() - 1) {}

uint32_t EngIndex::AddOrFind(uint32_t i) {
  const std::string_view eng = EngOf(i);
  const uint64_t hash = std::hash<std::string_view>{}(eng);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  for (uint64_t at = hash & mask_;; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.index == kNone) {
      slot = {tag, i, entries_[i].eng};
      return i;
    }
    if (Holds(slot, tag, eng)) return slot.index;
  }
}

uint32_t EngIndex::Find(std::string_view text) const {
  const uint64_t hash = std::hash<std::string_view>{}(text);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  for (uint64_t at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.index == kNone) return kNone;
    if (Holds(slot, tag, text)) return slot.index;
  }
}

}  // namespace px
