#pragma once
// What the text transforms share: every entry of dictionary 01 is written,
// in source order and numbered from 0, with one of its texts rewritten; no
// entry is dropped.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dict/dict_format.h"
#include "dict/string_dict.h"
#include "runner/job.h"

namespace px {

// The room for the rewritten texts of one batch of entries: a text stays
// where its rule put it until the batch is written (Reset).
class TextScratch {
 public:
  // Room for n bytes, untouched until Reset.
  char* Room(size_t n) {
    while (block_ < blocks_.size() && blocks_[block_].size() - used_ < n) {
      ++block_;
      used_ = 0;
    }
    if (block_ == blocks_.size()) blocks_.emplace_back(n > kBlock ? n : kBlock);
    char* room = blocks_[block_].data() + used_;
    used_ += n;
    return room;
  }
  void Reset() {
    block_ = 0;
    used_ = 0;
  }
  // For a rule that changes bytes in place without changing the length,
  // which the comparison after it cannot see.
  void MarkChanged() { changed_ = true; }
  bool TakeChanged() { return std::exchange(changed_, false); }

 private:
  static constexpr size_t kBlock = 1 << 20;
  std::vector<std::vector<char>> blocks_;  // never moved once made: texts point into them
  size_t block_ = 0;
  size_t used_ = 0;
  bool changed_ = false;
};

// Whether a rule changed a text: another length, or other bytes in a new
// place (a text rewritten in place at its length is marked by its rule).
inline bool TextDiffers(const char* before, uint32_t beforeLength, const char* after, uint32_t afterLength) {
  // An empty text may have no bytes at all (a null pointer).
  return beforeLength != afterLength ||
         (afterLength != 0 && before != after && std::memcmp(before, after, afterLength) != 0);
}

inline bool EntryDiffers(const StringDictRes& before, const StringDictRes& after) {
  return TextDiffers(before.eng, before.engLength, after.eng, after.engLength) ||
         TextDiffers(before.chi, before.chiLength, after.chi, after.chiLength) ||
         TextDiffers(before.remark00, before.remark00Length, after.remark00, after.remark00Length);
}

// Whether "正在保存…" is logged once the entries are written, before the
// end marker (function 05 logs it there).
enum class SavingLine { None, AfterEntries };

// The body of a transform. The entries go to the file as they are handled:
// the header, every entry as `rewrite(res, scratch)` gives it, and the end
// marker, composed batch by batch beside the writing (SaveEntries) without
// holding them all; the bar follows the entries written. `rewrite` may
// change the source entry's texts in place or point a text of its result
// into `scratch`; it runs on two threads at once, each with a scratch of its
// own, so it must keep no state of its own between entries.
template <typename Rewrite>
std::optional<Produce> RewriteEach(Job& job, Rewrite rewrite, SavingLine saving = SavingLine::None) {
  PXCStringDict& source = job.Dict01();
  auto changed = std::make_shared<uint64_t>(0);
  Produce produce(
      [&job, &source, rewrite, saving, changed](OutputFile& out) -> Written {
        out.Write(job.Header());
        TextScratch scratch[2];
        uint64_t changedBy[2] = {};
        auto rewritten = [&](unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries) {
          scratch[worker].Reset();
          uint64_t changes = 0;
          for (uint32_t i = begin; i < end; ++i) {
            const StringDictRes before = source[i];
            const StringDictRes after = rewrite(source[i], scratch[worker]);
            if (scratch[worker].TakeChanged() || EntryDiffers(before, after)) ++changes;
            entries[i - begin] = after;
          }
          changedBy[worker] += changes;  // once a batch: the two counts share a cache line
        };
        auto progressed = [&job](uint32_t begin, uint32_t end) {
          for (uint32_t i = begin; i < end; ++i) job.Progress().Before(i);
        };
        Written written = SaveEntries(out, source.Count(), rewritten, {}, progressed);
        if (!written) return written;
        *changed = changedBy[0] + changedBy[1];
        job.Progress().Finish();
        if (saving == SavingLine::AfterEntries) job.Log(text::kSavingLine);
        return written;
      },
      source.Count());
  produce.summary = [&source, changed] { return ChangedSummary(source.Count(), *changed); };
  return produce;
}

// The body of a transform whose rule needs nothing but the entry.
template <StringDictRes (*Rule)(StringDictRes&, TextScratch&)>
std::optional<Produce> RewriteWith(Job& job) {
  return RewriteEach(job, Rule);
}

}  // namespace px
