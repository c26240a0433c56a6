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

// A buffer reused from entry to entry for one rewritten text.
class TextScratch {
 public:
  // Room for n bytes.
  char* Room(size_t n) {
    if (bytes_.size() < n) bytes_.resize(n < 2 * bytes_.size() ? 2 * bytes_.size() : n);
    return bytes_.data();
  }
  // For a rule that changes bytes in place without changing the length,
  // which the comparison after it cannot see.
  void MarkChanged() { changed_ = true; }
  bool TakeChanged() { return std::exchange(changed_, false); }

 private:
  std::vector<char> bytes_;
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
// marker, one after another while the bar runs, without holding them all.
// `rewrite` may change the source entry's texts in place or point a text of
// its result into `scratch`, which stays untouched until the next entry.
template <typename Rewrite>
std::optional<Produce> RewriteEach(Job& job, Rewrite rewrite, SavingLine saving = SavingLine::None) {
  PXCStringDict& source = job.Dict01();
  auto changed = std::make_shared<uint64_t>(0);
  Produce produce(
      [&job, &source, rewrite, saving, changed](OutputFile& out) {
        out.Write(job.Header());
        TextScratch scratch;
        for (uint32_t i = 0; i < source.Count(); ++i) {
          job.Progress().Before(i);
          const StringDictRes before = source[i];
          const StringDictRes after = rewrite(source[i], scratch);
          if (scratch.TakeChanged() || EntryDiffers(before, after)) ++*changed;
          if (!WriteEntry(out, i, after)) return false;
        }
        job.Progress().Finish();
        if (saving == SavingLine::AfterEntries) job.Log(text::kSavingLine);
        return out.Write(marker::kTail);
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
