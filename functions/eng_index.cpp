#include "functions/eng_index.h"

#include <algorithm>
#include <atomic>
#include <bit>

namespace px {

EngIndex::EngIndex(std::span<const StringDictRes> entries, uint32_t expected)
    : entries_(entries), slots_(std::bit_ceil(std::max<uint64_t>(16, uint64_t{expected} * 2))),
      mask_(slots_.size() - 1) {}

uint32_t EngIndex::AddOrFind(uint32_t i) { return AddOrFind(i, HashOf(EngOf(i))); }

uint32_t EngIndex::AddOrFind(uint32_t i, uint64_t hash) {
  const std::string_view eng = EngOf(i);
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

void EngIndex::AddDistinct(uint32_t begin, uint32_t end) {
  // Each text is hashed, and its first slot fetched, kAhead entries before
  // its claim. (Not Lookahead: it reads slots that the other thread may be
  // filling.)
  uint64_t hashes[kAhead];
  auto hashAhead = [&](uint32_t j) {
    hashes[j % kAhead] = HashOf(EngOf(j));
    __builtin_prefetch(&slots_[hashes[j % kAhead] & mask_], 1);
  };
  for (uint32_t j = begin; j < end && j - begin < kAhead; ++j) hashAhead(j);
  for (uint32_t i = begin; i < end; ++i) {
    const uint64_t hash = hashes[i % kAhead];
    if (end - i > kAhead) hashAhead(i + kAhead);
    Claim(i, hash);
  }
}

void EngIndex::Claim(uint32_t i, uint64_t hash) {
  for (uint64_t at = hash & mask_;; at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    uint32_t none = kNone;
    // Relaxed: the fields written here are published by the threads' join.
    if (std::atomic_ref<uint32_t>(slot.index).compare_exchange_strong(none, i, std::memory_order_relaxed)) {
      slot.tag = static_cast<uint32_t>(hash >> 32);
      slot.eng = entries_[i].eng;
      return;
    }
  }
}

uint32_t EngIndex::Find(std::string_view text) const { return Find(text, HashOf(text)); }

uint32_t EngIndex::Find(std::string_view text, uint64_t hash) const {
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  for (uint64_t at = hash & mask_;; at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.index == kNone) return kNone;
    if (Holds(slot, tag, text)) return slot.index;
  }
}

}  // namespace px
