#pragma once
// Entries of a dictionary found by their exact ENG text in one probe: an
// open-addressing table of entry indices, each slot keeping part of its
// text's hash, so that most probes compare no bytes, and the text itself,
// so that a probe reads no entry. ENG texts hold no zero byte before their
// terminator, which lets a probe compare them without their lengths.

#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"

namespace px {

class EngIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;

  // Room for `expected` distinct texts of `entries` without growing.
  EngIndex(std::span<const StringDictRes> entries, uint32_t expected);

  // The first entry added whose ENG equals entry i's; adds i and returns it
  // when there is none.
  uint32_t AddOrFind(uint32_t i);
  // The entry added whose ENG is `text`, or kNone.
  uint32_t Find(std::string_view text) const;

 private:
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
  std::vector<Slot, HugePageAllocator<Slot>> slots_;  // probed at random: huge pages spare TLB misses
  uint64_t mask_;
};

}  // namespace px
