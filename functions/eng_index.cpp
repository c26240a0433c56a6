#include "functions/eng_index.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <random>

namespace px {
namespace {

// SplitMix64's step: consecutive outputs of any seed, zero included, are
// well spread.
uint64_t Mix(uint64_t& state) {
  uint64_t z = (state += 0x9e3779b97f4a7c15ull);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
  return z ^ (z >> 31);
}

}  // namespace

// Should the system offer no random source, the clock and an address make
// one that differs from run to run all the same.
uint64_t EngIndex::DrawSeed() {
  try {
    std::random_device source;
    return uint64_t{source()} << 32 ^ source();
  } catch (...) {
    static int anchor;
    return static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           reinterpret_cast<uintptr_t>(&anchor);
  }
}

EngIndex::EngIndex(std::span<const StringDictRes> entries, uint32_t expected)
    : EngIndex(entries, expected, DrawSeed()) {}

EngIndex::EngIndex(std::span<const StringDictRes> entries, uint32_t expected, uint64_t seed)
    : entries_(entries),
      key_(KeyOf(seed)),
      slots_(std::bit_ceil(std::max<uint64_t>(16, uint64_t{expected} * 2))),
      mask_(slots_.size() - 1) {}

EngIndex::Key EngIndex::KeyOf(uint64_t seed) {
  // The factors' words are made odd, so that neither is ever zero by the key
  // alone.
  uint64_t state = seed;
  Key key;
  key.start = Mix(state);
  key.first = Mix(state) | 1;
  key.second = Mix(state) | 1;
  return key;
}

uint32_t EngIndex::AddOrFind(uint32_t i) { return AddOrFind(i, HashOf(EngOf(i))); }

uint32_t EngIndex::AddOrFind(uint32_t i, uint64_t hash) {
  const std::string_view eng = EngOf(i);
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  uint64_t at = hash & mask_;
  for (uint32_t probed = 0; probed < kLongProbe; ++probed, at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    if (slot.index == kNone) {
      slot = {tag, i, entries_[i].eng};
      return i;
    }
    if (Holds(slot, tag, eng)) return slot.index;
  }
  return tree_.emplace(eng, i).first->second;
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
  uint64_t at = hash & mask_;
  for (uint32_t probed = 0; probed < kLongProbe; ++probed, at = (at + 1) & mask_) {
    Slot& slot = slots_[at];
    uint32_t none = kNone;
    // Relaxed: the fields written here are published by the threads' join.
    if (std::atomic_ref<uint32_t>(slot.index).compare_exchange_strong(none, i, std::memory_order_relaxed)) {
      slot.tag = static_cast<uint32_t>(hash >> 32);
      slot.eng = entries_[i].eng;
      return;
    }
  }
  const std::lock_guard<std::mutex> hold(treeLock_);
  tree_.emplace(EngOf(i), i);
}

uint32_t EngIndex::Find(std::string_view text) const { return Find(text, HashOf(text)); }

uint32_t EngIndex::Find(std::string_view text, uint64_t hash) const {
  const uint32_t tag = static_cast<uint32_t>(hash >> 32);
  uint64_t at = hash & mask_;
  for (uint32_t probed = 0; probed < kLongProbe; ++probed, at = (at + 1) & mask_) {
    const Slot& slot = slots_[at];
    if (slot.index == kNone) return kNone;
    if (Holds(slot, tag, text)) return slot.index;
  }
  return InTree(text);
}

uint32_t EngIndex::InTree(std::string_view text) const {
  if (tree_.empty()) return kNone;
  const auto found = tree_.find(text);
  return found == tree_.end() ? kNone : found->second;
}

}  // namespace px
