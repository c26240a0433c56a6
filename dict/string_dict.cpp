// The store's memory and its entry writers.

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "dict/string_dict.h"

namespace px {
namespace {

// New entries start with this shared empty text; nothing ever writes to it,
// because a text of length 0 is never overwritten in place.
char gEmptyText[4] = {};

// Pool blocks double from the first to the last size: a small store takes
// little, and a big one mostly blocks of huge pages (see ByteBlock), whose
// faults cost far less than those of 4 KB pages.
constexpr size_t kFirstPoolBlock = 64u << 10;
constexpr size_t kLastPoolBlock = 16u << 20;

}  // namespace

void PXCStringDict::ReleaseDict() {
  fileBytes_.Reset();
  loadWarnings_.clear();
  pool_.clear();
  poolBlockUsed_ = 0;
  entries_.clear();
  entries_.shrink_to_fit();
}

char* PXCStringDict::CopyToPool(const char* text, size_t length) {
  // Texts go into blocks that never move, so no entry needs fixing when the
  // pool grows. Each copy keeps a terminator and three spare bytes.
  const size_t need = length + 4;
  if (pool_.empty() || poolBlockUsed_ + need > pool_.back().Size()) {
    const size_t next = pool_.empty() ? kFirstPoolBlock : std::min(pool_.back().Size() * 2, kLastPoolBlock);
    const size_t size = std::max(need, next);
    ByteBlock block;
    if (!block.Allocate(size)) throw std::bad_alloc();
    pool_.push_back(std::move(block));
    poolBlockUsed_ = 0;
  }
  char* out = pool_.back().Data() + poolBlockUsed_;
  if (length > 0) std::memcpy(out, text, length);
  std::memset(out + length, 0, 4);
  poolBlockUsed_ += need;
  return out;
}

uint32_t PXCStringDict::AppendRes(uint32_t /*index: entries always go to the end*/) {
  StringDictRes res;
  res.eng = res.chi = res.remark00 = gEmptyText;
  entries_.push_back(res);
  return Count();
}

void PXCStringDict::AppendResRef(const StringDictRes& res) { entries_.push_back(res); }

int PXCStringDict::SetResText(uint32_t index, const char* text, char* StringDictRes::*field,
                              uint32_t StringDictRes::*length) {
  if (entries_.empty()) return 0;
  if (index >= Count()) index = Count() - 1;
  StringDictRes& res = entries_[index];
  if (text == nullptr) text = "";
  size_t n = std::strlen(text);
  if (n < res.*length) {
    std::memmove(res.*field, text, n);
    (res.*field)[n] = '\0';
    res.*length = static_cast<uint32_t>(n);
    return 1;
  }
  res.*field = CopyToPool(text, n);
  res.*length = static_cast<uint32_t>(n);
  return 1;
}

int PXCStringDict::SetResENG(uint32_t index, const char* text) {
  return SetResText(index, text, &StringDictRes::eng, &StringDictRes::engLength);
}

int PXCStringDict::SetResCHI(uint32_t index, const char* text) {
  return SetResText(index, text, &StringDictRes::chi, &StringDictRes::chiLength);
}

int PXCStringDict::SetResRemark00(uint32_t index, const char* text) {
  return SetResText(index, text, &StringDictRes::remark00, &StringDictRes::remark00Length);
}

}  // namespace px
