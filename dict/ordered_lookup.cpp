// Search by halving and ordered insertion over ENG.

#include <algorithm>
#include <cstring>
#include <string_view>
#include <string>

#include "dict/string_dict.h"
#include "dict/text_routines.h"

namespace px {
namespace {

struct Halving {
  bool found;
  uint32_t place;  // the entry found, or where the key belongs
};

// The order of CompareResText. The key ends at its length and an entry's
// ENG at its own, which is where its terminating zero stands, so comparing
// by length gives the same order without copying the key.
int CompareKey(std::string_view key, const StringDictRes& res) {
  int order = key.compare(std::string_view(res.eng, res.engLength));
  return order == 0 ? 1 : order < 0 ? 2 : 3;
}

// The halving keeps its unsigned bounds so that a loaded store holding the
// same ENG twice returns the entry that this exact search meets first.
template <typename Table>
Halving Search(const Table& entries, std::string_view key) {
  const uint32_t count = static_cast<uint32_t>(entries.size());
  uint32_t low = 0;
  uint32_t high = count - 1;
  while (low <= high) {
    uint32_t middle = static_cast<uint32_t>((static_cast<uint64_t>(low) + high) / 2);
    if (middle >= count || high == UINT32_MAX) break;
    int order = CompareKey(key, entries[middle]);
    if (order == 1) return {true, middle};
    if (order == 2) {
      if (middle == 0) break;
      high = middle - 1;
    } else {
      low = middle + 1;
    }
  }
  return {false, low};
}

// The key trimmed of half-width spaces as TrimBlanks trims a copy, without
// making one: a lookup allocates nothing.
std::string_view TrimmedKey(const char* text) {
  std::string_view key(text);
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
  return key;
}

}  // namespace

int CompareResText(const char* a, const char* b) {
  // strcmp compares as unsigned char, and a proper prefix's terminator is
  // smaller than any byte.
  int order = std::strcmp(a, b);
  return order == 0 ? 1 : order < 0 ? 2 : 3;
}

StringDictRes* PXCStringDict::FindResByENG(const char* text) {
  if (text == nullptr || entries_.empty()) return nullptr;
  Halving result = Search(entries_, TrimmedKey(text));
  return result.found ? &entries_[result.place] : nullptr;
}

StringDictRes* PXCStringDict::InsertResByENG(const char* eng, const char* chi, const char* remark00) {
  if (eng == nullptr) return nullptr;
  if (chi == nullptr) chi = "";
  if (remark00 == nullptr) remark00 = "";

  const size_t usedBefore = poolBlockUsed_;
  const size_t blocksBefore = pool_.size();
  const uint32_t sizeBefore = textSize_;
  char* copy = CopyToPool(eng, std::strlen(eng));
  uint32_t keyLength = 0;
  char* key = TrimBlanks(copy, &keyLength);

  Halving result = Search(entries_, std::string_view(key, keyLength));
  if (result.found) {
    // The store stays as it was: the key's copy is given back.
    if (pool_.size() != blocksBefore) pool_.pop_back();
    poolBlockUsed_ = usedBefore;
    textSize_ = sizeBefore;
    return &entries_[result.place];
  }
  StringDictRes res;
  res.eng = key;
  res.engLength = keyLength;
  res.chiLength = static_cast<uint32_t>(std::strlen(chi));
  res.chi = CopyToPool(chi, res.chiLength);
  res.remark00Length = static_cast<uint32_t>(std::strlen(remark00));
  res.remark00 = CopyToPool(remark00, res.remark00Length);
  auto it = entries_.insert(entries_.begin() + result.place, res);
  return &*it;
}

void PXCStringDict::SortByENG() {
  std::vector<uint32_t> order(entries_.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  SortIndicesByENG(std::span<const StringDictRes>(entries_.data(), entries_.size()), order);
  decltype(entries_) sorted;
  sorted.reserve(entries_.size());
  for (uint32_t i : order) sorted.push_back(entries_[i]);
  entries_.swap(sorted);
}

}  // namespace px
