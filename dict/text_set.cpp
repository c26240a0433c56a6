/*
 * Keeps pointers to byte strings in a table searched slot by slot from the low hash bits. Probe
 * returns the matching slot or the empty one where the text belongs, which serves Contains, Insert
 * and Grow alike. Nothing is removed, so an empty slot ends a search.
 */
#include "dict/text_set.h"

#include <cstring>
#include <functional>

namespace px {
namespace {

uint64_t HashOf(std::string_view text) { return std::hash<std::string_view>{}(text); }

uint32_t TagOf(uint64_t hash) {
  uint32_t tag = static_cast<uint32_t>(hash >> 32);
  // Zero would read as an empty slot; sharing tag 1 does no harm, since Probe compares the bytes
  // too.
  return tag == 0 ? 1 : tag;
}

size_t CapacityFor(size_t expected) {
  size_t capacity = 16;
  while (capacity < expected * 2) capacity *= 2;  // load factor at most one half
  return capacity;
}

}  // namespace

TextSet::TextSet(size_t expected) : slots_(CapacityFor(expected)), mask_(slots_.size() - 1) {}

size_t TextSet::Probe(std::string_view text, uint64_t hash) const {
  const uint32_t tag = TagOf(hash);
  size_t i = static_cast<size_t>(hash) & mask_;
  while (true) {
    const Slot& slot = slots_[i];
    if (slot.tag == 0) return i;
    if (slot.tag == tag && slot.length == text.size() &&
        (text.empty() || std::memcmp(slot.data, text.data(), text.size()) == 0))
      return i;
    i = (i + 1) & mask_;
  }
}

bool TextSet::Contains(std::string_view text) const {
  return slots_[Probe(text, HashOf(text))].tag != 0;
}

bool TextSet::Insert(std::string_view text) {
  // At least half the slots stay empty, so Probe always ends: 16 slots take 8 texts, and the next
  // insert doubles them first.
  if ((size_ + 1) * 2 > slots_.size()) Grow();
  const uint64_t hash = HashOf(text);
  Slot& slot = slots_[Probe(text, hash)];
  if (slot.tag != 0) return false;
  slot = {text.data(), static_cast<uint32_t>(text.size()), TagOf(hash)};
  ++size_;
  return true;
}

void TextSet::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.size() * 2, Slot{});
  mask_ = slots_.size() - 1;
  for (const Slot& slot : old) {
    if (slot.tag == 0) continue;
    std::string_view text(slot.data, slot.length);
    // A slot keeps only high hash bits, so its new position needs the full hash again.
    slots_[Probe(text, HashOf(text))] = slot;
  }
}

}  // namespace px
