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
#include <thread>
#include <vector>

#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"
#include "dict/two_threads.h"

namespace px {
namespace {

struct Key {
  uint64_t chunk;  // the eight bytes at the current depth, zero-padded
  const char* text;
  uint32_t length;
  uint32_t index;
};

// Set in the index of a key whose text equals the one before it, when
// repeats are dropped. No store holds that many entries.
constexpr uint32_t kRepeat = 0x80000000u;

uint64_t ChunkAt(const Key& key, uint32_t offset) {
  uint64_t chunk = 0;
  for (uint32_t b = 0; b < 8; ++b) {
    uint32_t at = offset + b;
    chunk = (chunk << 8) | (at < key.length ? static_cast<unsigned char>(key.text[at]) : 0u);
  }
  return chunk;
}

bool ByChunk(const Key& a, const Key& b) { return a.chunk < b.chunk; }

void SortByChunkAt(Key* begin, Key* end, uint32_t offset) {
  for (Key* k = begin; k != end; ++k) k->chunk = ChunkAt(*k, offset);
  std::sort(begin, end, ByChunk);
}

// Keys whose texts are equal up to `offset` and of which one ends within the
// next eight bytes: a plain comparison from there settles them (they are
// nearly always equal).
void SortTails(Key* begin, Key* end, uint32_t offset, bool dropRepeats) {
  auto rest = [offset](const Key& k) { return std::string_view(k.text + offset, k.length - offset); };
  std::sort(begin, end, [&](const Key& a, const Key& b) {
    int order = rest(a).compare(rest(b));
    return order != 0 ? order < 0 : a.index < b.index;
  });
  if (!dropRepeats) return;
  for (Key* k = begin + 1; k != end; ++k)
    if (rest(*k) == rest(k[-1])) k->index |= kRepeat;
}

struct Range {
  Key* begin;
  Key* end;
  uint32_t offset;
};

// Keys in order of their chunks at `offset`: each run of equal chunks is
// sorted on the next eight bytes, and so on. The runs still to sort wait on
// a list of their own rather than on the call stack, so a long shared prefix
// makes the list no deeper than two keys per run, and the stack not at all.
void SortGroups(Key* begin, Key* end, uint32_t offset, bool dropRepeats) {
  std::vector<Range> pending{{begin, end, offset}};
  while (!pending.empty()) {
    const Range range = pending.back();
    pending.pop_back();
    const uint32_t next = range.offset + 8;
    for (Key* run = range.begin; run != range.end;) {
      Key* stop = run + 1;
      bool ends = run->length <= next;
      while (stop != range.end && stop->chunk == run->chunk) {
        ends = ends || stop->length <= next;
        ++stop;
      }
      if (stop - run > 1) {
        if (ends) {
          SortTails(run, stop, range.offset, dropRepeats);
        } else {
          SortByChunkAt(run, stop, next);
          pending.push_back({run, stop, next});
        }
      }
      run = stop;
    }
  }
}

}  // namespace

int CompareResText(const char* a, const char* b) {
  // strcmp compares as unsigned char, and a proper prefix's terminator is
  // smaller than any byte.
  int order = std::strcmp(a, b);
  return order == 0 ? 1 : order < 0 ? 2 : 3;
}

void SortIndicesByENG(std::span<const StringDictRes> entries, std::vector<uint32_t>& indices, Repeats repeats,
                      const RepeatSink& onRepeat) {
  std::vector<Key, HugePageAllocator<Key>> keys(indices.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    const StringDictRes& res = entries[indices[i]];
    keys[i] = {0, res.eng, res.engLength, indices[i]};
  }
  Key* begin = keys.data();
  Key* end = begin + keys.size();
  for (Key* k = begin; k != end; ++k) k->chunk = ChunkAt(*k, 0);
  const bool dropRepeats = repeats == Repeats::DropLater;

  // A large table is split at its middle chunk, and the two halves are
  // sorted side by side; the groups of equal first chunks are then
  // independent, and the two threads share them out, split where a group
  // begins.
  constexpr size_t kParallelFrom = 1 << 16;
  const bool parallel = keys.size() >= kParallelFrom && std::thread::hardware_concurrency() > 1;
  Key* middle = begin + keys.size() / 2;
  if (parallel) {
    std::nth_element(begin, middle, end, ByChunk);
    OnTwoThreads([&] { std::sort(begin, middle, ByChunk); }, [&] { std::sort(middle, end, ByChunk); });
  } else {
    std::sort(begin, end, ByChunk);
  }
  Key* split = middle;
  while (split != end && split != begin && split->chunk == (split - 1)->chunk) ++split;
  if (parallel && split != end) {
    OnTwoThreads([&] { SortGroups(begin, split, 0, dropRepeats); }, [&] { SortGroups(split, end, 0, dropRepeats); });
  } else {
    SortGroups(begin, end, 0, dropRepeats);
  }
  // A repeat follows the entry kept in its place.
  size_t kept = 0;
  for (const Key& key : keys) {
    if ((key.index & kRepeat) == 0) {
      indices[kept++] = key.index;
    } else if (onRepeat) {
      onRepeat(key.index & ~kRepeat, indices[kept - 1]);
    }
  }
  indices.resize(kept);
}

}  // namespace px
