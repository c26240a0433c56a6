// Sorting entries by ENG: the order of CompareResText, equal texts in the
// order of their indices.
//
// Texts are compared eight bytes at a time: each key holds the next eight
// bytes of its text as a big-endian number, a run of keys is sorted on that
// number alone, and every run of equal numbers is sorted again on the next
// eight bytes. Dictionaries share long prefixes ("Press the ..."), which a
// comparison sort would compare byte by byte again and again.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include "dict/string_dict.h"

namespace px {
namespace {

struct Key {
  uint64_t chunk;  // the eight bytes at the current depth, zero-padded
  const char* text;
  uint32_t length;
  uint32_t index;
};

uint64_t ChunkAt(const Key& key, uint32_t offset) {
  uint64_t chunk = 0;
  for (uint32_t b = 0; b < 8; ++b) {
    uint32_t at = offset + b;
    chunk = (chunk << 8) | (at < key.length ? static_cast<unsigned char>(key.text[at]) : 0u);
  }
  return chunk;
}

void SortRun(Key* begin, Key* end, uint32_t offset);

// Keys whose texts are equal up to `offset` and end within the next eight
// bytes: a plain comparison settles them (they are nearly always equal).
void SortTails(Key* begin, Key* end) {
  std::sort(begin, end, [](const Key& a, const Key& b) {
    int order = std::string_view(a.text, a.length).compare(std::string_view(b.text, b.length));
    return order != 0 ? order < 0 : a.index < b.index;
  });
}

void SortGroups(Key* begin, Key* end, uint32_t offset) {
  // Keys of equal chunks are equal up to offset + 8; sort each group deeper.
  for (Key* run = begin; run != end;) {
    Key* stop = run + 1;
    bool ends = run->length <= offset + 8;
    while (stop != end && stop->chunk == run->chunk) {
      ends = ends || stop->length <= offset + 8;
      ++stop;
    }
    if (stop - run > 1) {
      if (ends) SortTails(run, stop);
      else SortRun(run, stop, offset + 8);
    }
    run = stop;
  }
}

void SortRun(Key* begin, Key* end, uint32_t offset) {
  for (Key* k = begin; k != end; ++k) k->chunk = ChunkAt(*k, offset);
  std::sort(begin, end, [](const Key& a, const Key& b) { return a.chunk < b.chunk; });
  SortGroups(begin, end, offset);
}

}  // namespace

void SortIndicesByENG(std::span<const StringDictRes> entries, std::vector<uint32_t>& indices) {
  std::vector<Key> keys(indices.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const StringDictRes& res = entries[indices[i]];
    keys[i] = {0, res.eng, res.engLength, indices[i]};
  }
  Key* begin = keys.data();
  Key* end = begin + keys.size();
  for (Key* k = begin; k != end; ++k) k->chunk = ChunkAt(*k, 0);
  auto byChunk = [](const Key& a, const Key& b) { return a.chunk < b.chunk; };

  // A large table is sorted on its first chunks in two halves side by side
  // and merged; the groups of equal first chunks are then independent, and
  // the two threads share them out, split where a group begins.
  constexpr size_t kParallelFrom = 1 << 16;
  const bool parallel = keys.size() >= kParallelFrom && std::thread::hardware_concurrency() > 1;
  auto onTwoThreads = [](auto&& first, auto&& second) {
    std::thread helper;
    try {
      helper = std::thread(first);
    } catch (const std::system_error&) {
      first();
    }
    second();
    if (helper.joinable()) helper.join();
  };
  if (parallel) {
    Key* middle = begin + keys.size() / 2;
    onTwoThreads([&] { std::sort(begin, middle, byChunk); }, [&] { std::sort(middle, end, byChunk); });
    std::inplace_merge(begin, middle, end, byChunk);
  } else {
    std::sort(begin, end, byChunk);
  }
  Key* split = begin + keys.size() / 2;
  while (split != end && split != begin && split->chunk == (split - 1)->chunk) ++split;
  if (parallel && split != end) {
    onTwoThreads([&] { SortGroups(begin, split, 0); }, [&] { SortGroups(split, end, 0); });
  } else {
    SortGroups(begin, end, 0);
  }
  for (size_t i = 0; i < keys.size(); ++i) indices[i] = keys[i].index;
}

}  // namespace px
