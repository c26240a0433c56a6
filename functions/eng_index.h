#pragma once
// Entries of a dictionary found by their exact ENG text in one probe: an
// open-addressing table of entry indices, each slot keeping part of its
// text's hash, so that most probes compare no bytes, and the text itself,
// so that a probe reads no entry. ENG texts hold no zero byte before their
// terminator, which lets a probe compare them without their lengths.
//
// Dictionaries come from anywhere, so their texts may have been chosen to
// collide. The hash is keyed with a seed drawn afresh for each index: no set
// of texts collides on every run. And a probe visits at most kLongProbe
// slots: a text that finds them all taken by others goes to a tree beside
// the table, so that texts that collide all the same cost a tree lookup
// each, not a walk past every one before them.
//
// Kept for its speed: make bench times function 18 at 1.4 to 1.6 times as
// long, and 04 at 1.2 to 1.4 times, with boost::unordered_flat_map in its
// place (on a 200,000,000-byte dictionary). A better hash for the map does
// not close the gap: the lookups fetched ahead, whose cache misses
// overlap, do.

#include <cstdint>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <span>
#include <string_view>
#include <vector>

#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"

namespace px {

class EngIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  // The most slots one probe visits before it turns to the tree. In a
  // table half full of well-spread hashes, not one probe in 100 million
  // passes 64 taken slots (a simulation of linear probing), so the tree
  // stays empty on any dictionary not built to collide, and bounds the cost
  // when one is.
  static constexpr uint32_t kLongProbe = 64;

  // Room for `expected` distinct texts of `entries` without growing, keyed
  // with a seed drawn from the system's random source.
  EngIndex(std::span<const StringDictRes> entries, uint32_t expected);
  // The same with a given seed. The answers never depend on the seed; only
  // where the texts are placed does.
  EngIndex(std::span<const StringDictRes> entries, uint32_t expected, uint64_t seed);

  // The first entry added whose ENG equals entry i's; adds i and returns it
  // when there is none.
  uint32_t AddOrFind(uint32_t i);
  // The entry added whose ENG is `text`, or kNone.
  uint32_t Find(std::string_view text) const;
  // Adds entries [begin, end), whose ENG texts differ from one another and
  // from every text added before: nothing is compared, each entry takes the
  // first free slot of its probe (equal texts would each take one, and
  // lookups would then find either). Two threads may add disjoint runs at
  // once, and do nothing else with the index meanwhile: a slot is taken by
  // an atomic exchange of its index, its other fields are read by no one
  // until both are done, and the tree is locked.
  void AddDistinct(uint32_t begin, uint32_t end);

  // AddOrFind for a run of entries, in order, answered to each(i, answer),
  // skipping the entries that want(i) refuses. Each probe's slot, then the
  // text it holds, is fetched some lookups ahead, so that their cache misses
  // overlap instead of following one another.
  template <typename Want, typename Each>
  void AddOrFindEach(uint32_t begin, uint32_t end, Want want, Each each);
  // The same for the entries of `list`, in its order, answered to
  // each(k, answer) for list[k], whose hash under this index's key (HashOf)
  // is hashes[k]: a caller that has hashed the texts on its way (in the
  // entries' order, where their bytes come in turn) spares each probe the
  // wait for its text.
  template <typename Each>
  void AddOrFindEach(std::span<const uint32_t> list, std::span<const uint64_t> hashes, Each each);

  // A seed no one can foresee, for indices that must hash alike.
  static uint64_t DrawSeed();
  // Lookups of a run of texts by hash tag alone, in order, answered to
  // each(i, at, eng): the first entry added whose text has the tag of
  // textOf(i), and its ENG, or kNone and null. No text is read, so a probe waits on one miss, not two:
  // the caller compares the texts (fetching the ENG beside the entry, which
  // it reads anyway) and asks Find where they differ, two texts having one
  // tag. kNone is a sure miss. Lookups may run on several threads at once
  // when nothing is being added.
  template <typename TextOf, typename Each>
  void FindTagEach(uint32_t begin, uint32_t end, TextOf textOf, Each each) const;

  // The number of texts that found their probe's slots all taken and went
  // to the tree.
  size_t Overflowed() const { return tree_.size(); }

  // The hash of a text under this index's key: its low bits choose the
  // first slot it is probed at, its high 32 are the slot's tag. Sixteen
  // bytes a round, each round one 64 x 64 -> 128-bit product folded to 64
  // bits, which spreads every input bit over the low bits and the high
  // ones. The key enters both factors of every product: without it a text
  // could be written whose first eight bytes make a factor zero, and every
  // text that shares them and its length, whatever its next eight, would
  // hash alike. ENG texts are a few dozen bytes: this takes about half the
  // time of std::hash, and every entry of both dictionaries is hashed.
  uint64_t HashOf(std::string_view text) const {
    const char* p = text.data();
    size_t n = text.size();
    uint64_t hash = key_.start ^ n;
    for (; n > 16; p += 16, n -= 16) hash = Fold(Read(p, 8) ^ hash ^ key_.first, Read(p + 8, 8) ^ key_.second);
    // The last 1 to 16 bytes as two words, overlapping where they are fewer.
    uint64_t a = 0, b = 0;
    if (n >= 8) {
      a = Read(p, 8);
      b = Read(p + n - 8, 8);
    } else if (n >= 4) {
      a = Read(p, 4);
      b = Read(p + n - 4, 4);
    } else if (n > 0) {
      a = uint64_t{static_cast<unsigned char>(p[0])} << 16 | uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
          static_cast<unsigned char>(p[n - 1]);
    }
    return Fold(a ^ hash ^ key_.first, b ^ key_.second ^ n);
  }

 private:
  static constexpr uint32_t kAhead = 16;

  // Hashes the texts of lookups [i, i + kAhead) ahead of their probes, and
  // with kFetchTexts, the text in each probe's first slot too.
  template <typename TextOf, bool kFetchTexts = true>
  class Lookahead {
   public:
    Lookahead(const EngIndex& index, uint32_t begin, uint32_t end, TextOf textOf)
        : index_(index), end_(end), textOf_(textOf) {
      for (uint32_t j = begin; j < end && j - begin < kAhead; ++j) Hash(j);
    }
    // Lookup i's hash; fetches what lookups i + kAhead / 2 and i + kAhead
    // will read.
    uint64_t Next(uint32_t i) {
      const uint64_t hash = hashes_[i % kAhead];
      if (end_ - i > kAhead) Hash(i + kAhead);
      if (kFetchTexts && end_ - i > kAhead / 2) {
        const Slot& slot = index_.slots_[hashes_[(i + kAhead / 2) % kAhead] & index_.mask_];
        if (slot.eng != nullptr) __builtin_prefetch(slot.eng);
      }
      return hash;
    }

   private:
    void Hash(uint32_t j) {
      const uint64_t hash = index_.HashOf(textOf_(j));
      hashes_[j % kAhead] = hash;
      __builtin_prefetch(&index_.slots_[hash & index_.mask_]);
    }

    const EngIndex& index_;
    uint32_t end_;
    TextOf textOf_;
    uint64_t hashes_[kAhead] = {};
  };

  // The hash's key: three words drawn from the seed.
  struct Key {
    uint64_t start;
    uint64_t first;
    uint64_t second;
  };
  static Key KeyOf(uint64_t seed);

  static uint64_t Read(const char* p, size_t bytes) {
    uint64_t word = 0;
    std::memcpy(&word, p, bytes);
    return word;
  }
  static uint64_t Fold(uint64_t a, uint64_t b) {
    __extension__ using Wide = unsigned __int128;  // GCC's and Clang's, on every 64-bit target
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  }
  uint32_t AddOrFind(uint32_t i, uint64_t hash);
  void Claim(uint32_t i, uint64_t hash);
  uint32_t Find(std::string_view text, uint64_t hash) const;
  // The tree's entry for `text`, or kNone. A text is in the tree exactly
  // when the kLongProbe slots of its probe were all taken by other texts
  // when it was added, and slots are never freed: so a probe that meets a
  // free slot among them need not ask the tree.
  uint32_t InTree(std::string_view text) const;

  struct Slot {
    uint32_t tag = 0;
    uint32_t index = kNone;
    const char* eng = nullptr;
  };
  std::string_view EngOf(uint32_t i) const { return {entries_[i].eng, entries_[i].engLength}; }
  static bool Holds(const Slot& slot, uint32_t tag, std::string_view text) {
    // strncmp stops at the slot text's terminator, so a shorter text is
    // never read past its end.
    return slot.tag == tag && std::strncmp(slot.eng, text.data(), text.size()) == 0 && slot.eng[text.size()] == 0;
  }

  std::span<const StringDictRes> entries_;
  Key key_;
  std::vector<Slot, HugePageAllocator<Slot>> slots_;  // probed at random: huge pages spare TLB misses
  uint64_t mask_;
  // The texts whose probes found no free slot, by text: string_view's order
  // compares bytes as unsigned char.
  std::map<std::string_view, uint32_t> tree_;
  std::mutex treeLock_;  // for AddDistinct's two threads
};

template <typename Want, typename Each>
void EngIndex::AddOrFindEach(uint32_t begin, uint32_t end, Want want, Each each) {
  auto engOf = [this](uint32_t j) { return EngOf(j); };
  Lookahead<decltype(engOf)> ahead(*this, begin, end, engOf);
  for (uint32_t i = begin; i < end; ++i) {
    const uint64_t hash = ahead.Next(i);
    if (want(i)) each(i, AddOrFind(i, hash));
  }
}

template <typename Each>
void EngIndex::AddOrFindEach(std::span<const uint32_t> list, std::span<const uint64_t> hashes, Each each) {
  const size_t size = list.size();
  for (size_t k = 0; k < size; ++k) {
    // Each probe's first slot fetched kAhead lookups ahead, and the text
    // in it half as far.
    if (size - k > kAhead) __builtin_prefetch(&slots_[hashes[k + kAhead] & mask_]);
    if (size - k > kAhead / 2) {
      const Slot& slot = slots_[hashes[k + kAhead / 2] & mask_];
      if (slot.eng != nullptr) __builtin_prefetch(slot.eng);
    }
    each(k, AddOrFind(list[k], hashes[k]));
  }
}

template <typename TextOf, typename Each>
void EngIndex::FindTagEach(uint32_t begin, uint32_t end, TextOf textOf, Each each) const {
  Lookahead<TextOf, false> ahead(*this, begin, end, textOf);
  for (uint32_t i = begin; i < end; ++i) {
    const uint64_t hash = ahead.Next(i);
    const auto tag = static_cast<uint32_t>(hash >> 32);
    for (uint64_t at = hash & mask_, probed = 1;; at = (at + 1) & mask_, ++probed) {
      const Slot& slot = slots_[at];
      if (slot.index == kNone || slot.tag == tag) {
        each(i, slot.index, slot.eng);
        break;
      }
      if (probed == kLongProbe) {
        // Every slot of the probe taken, none with the tag: only the tree
        // may hold the text, and it answers exactly.
        const uint32_t found = InTree(textOf(i));
        each(i, found, found == kNone ? nullptr : entries_[found].eng);
        break;
      }
    }
  }
}

}  // namespace px
