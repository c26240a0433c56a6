#pragma once
// The kinds of function whose pass the frame runs. A Keep function is a
// predicate on one entry: the entries it holds are written. A Rewrite
// function is a rewriter of one entry: every entry is written as it makes
// it. Their code is the rule alone; the frame moves the progress bar (by the
// rule's step field), writes the window log lines and the output (by its
// layout fields), and counts the summary. A function of neither kind is a
// Body (runner/job.h).

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dict/string_dict.h"
#include "runner/job.h"

namespace px {

// The room for rewritten texts: a text stays where its rule put it until
// Reset (for the writing threads, the end of a batch).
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

// Which entries move the bar, and whether the step comes before the entry
// (it is not done yet) or after it (it is): functions differ here.
enum class StepRule { EveryBefore, EveryAfter, KeptBefore, KeptAfter };

// What a count names: the entries read, or those kept.
enum class Counted { Read, Kept };

struct KeepRule {
  using Predicate = std::function<bool(uint32_t i, StringDictRes& res)>;
  // The rule, when it needs nothing built; it may trim the entry it keeps.
  bool (*keep)(StringDictRes& res) = nullptr;
  // Or the rule built once before the pass (a matcher, a threshold).
  Predicate (*prepare)(Job& job) = nullptr;
  StepRule step = StepRule::EveryBefore;
  // The store's header line before the entries.
  bool headerLine = true;
  // The summary's words for the entries kept and the others.
  std::string_view keptWord = "保留";
  std::string_view othersWord = "删除";
  // A line logged after the pass, with the entries read or kept.
  const char* tallyLine = nullptr;
  Counted tallied = Counted::Kept;
  // The number that the completion text names.
  Counted done = Counted::Kept;
};

std::optional<Produce> RunKeep(Job& job, const KeepRule& rule);

// The Body of a Keep function.
template <const KeepRule& kRule>
std::optional<Produce> KeepEach(Job& job) {
  return RunKeep(job, kRule);
}

// `res` with its ENG (WithEng) or CHI (WithChi) the text [begin, end) that
// its rule wrote into the scratch.
inline StringDictRes WithEng(StringDictRes res, char* begin, const char* end) {
  res.eng = begin;
  res.engLength = static_cast<uint32_t>(end - begin);
  return res;
}
inline StringDictRes WithChi(StringDictRes res, char* begin, const char* end) {
  res.chi = begin;
  res.chiLength = static_cast<uint32_t>(end - begin);
  return res;
}

struct RewriteRule {
  using Rewriter = std::function<StringDictRes(StringDictRes& res, TextScratch& scratch)>;
  // The rule, when it needs nothing built. It may change the entry's texts
  // in place or point a text of its result into `scratch`.
  StringDictRes (*rewrite)(StringDictRes& res, TextScratch& scratch) = nullptr;
  // Or the rule built once before the pass (from edit 1003's parameter).
  Rewriter (*prepare)(Job& job) = nullptr;
  // Where the rule runs: over dictionary 01 in a pass of its own, the bar
  // moving, before anything is written; or as the entries are written,
  // batch by batch on the two writing threads (it must then keep no state
  // of its own between entries), the bar following the writing.
  enum class At { Pass, Write } at = At::Write;
  // The store's header line before the entries, and each entry's line
  // break after it (EntryLayout).
  bool headerLine = false;
  bool breakAfter = false;
  // "正在保存…" logged once the entries are written, before the run's end.
  bool savingAfterEntries = false;
};

std::optional<Produce> RunRewrite(Job& job, const RewriteRule& rule);

// The Body of a Rewrite function.
template <const RewriteRule& kRule>
std::optional<Produce> RewriteEach(Job& job) {
  return RunRewrite(job, kRule);
}

}  // namespace px
