/*
 * Matches the entries of one dictionary against another used as a translation memory, then
 * prepares an updated dictionary and a second file listing the fuzzy matches. The memory is
 * indexed first; worker threads then record one result per entry, holding an outcome and a memory
 * index rather than text. Tallies, size checks and both writers are derived from those results
 * after the threads have joined. The writers run after the job function has returned, so they
 * share ownership of the results and the review data, while the texts stay in the two
 * dictionaries.
 */
#include "functions/fuzzy_update.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/text_codec.h"
#include "functions/eng_index.h"
#include "functions/fuzzy_index.h"
#include "functions/game_pair_check.h"
#include "functions/gbk_chars.h"
#include "runner/job.h"
#include "runner/run_header.h"

namespace px {

// Stops at the first check that reports a reason. The matching uses it twice: to choose between
// equally similar candidates, and to decide whether the chosen CHI may be filled in.
bool TokensAgree(std::string_view a, std::string_view b) {
  for (GameCheck check : {GameCheck::Printf, GameCheck::Braces, GameCheck::Tags, GameCheck::Escapes})
    if (!GameCheckReasons(check, a, b).empty()) return false;
  return true;
}

namespace {

constexpr const char* kReviewSuffix = ".fuzzy.txt";
constexpr const char* kNoTranslation = "字典02 文件：%s\n\n没有已翻译的资源（CHI都为空），不能用作翻译记忆。";
constexpr const char* kSeveralLine = "完全匹配的ENG中，有 %d 个在字典02中有多个不同的CHI，取了字典02中的第一个。\r\n";
// Indexed by the band number that FuzzyUpdate computes, highest similarity first. The lowest
// bound, 75, repeats FuzzyIndex::kThreshold, so the two have to change together.
constexpr const char* kBandLines[] = {"模糊匹配，匹配度95%%－99%%：%d 条\r\n", "模糊匹配，匹配度85%%－94%%：%d 条\r\n",
                                      "模糊匹配，匹配度75%%－84%%：%d 条\r\n"};
constexpr const char* kTooLarge = "输出文件将有 %s 字节，超过了字典文件的上限 %s 字节，没有写入。";

std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }

// Exact, Filled and NotFilled come with a valid memory index in Result::from. Kept and None leave
// it at kNone, which must not be used to index the memory.
enum class Outcome : uint8_t { Kept, Exact, Filled, NotFilled, None };

struct Result {
  uint32_t from = FuzzyIndex::kNone;  // the memory's entry
  Outcome outcome = Outcome::None;
  uint8_t similarity = 0;
};

// The memory as the matching reads it: its translated entries by exact ENG
// (the first of equal texts), which of them have a different CHI further
// on, and the first of each ENG in the fuzzy index.
struct Memory {
  // A later entry is compared with the first of its ENG, not with its neighbour: CHI texts A, A, B
  // mark the first entry when B is reached. FuzzyIndex requires ascending members, so `firsts`
  // relies on the callback running in entry order.
  explicit Memory(const PXCStringDict& dict) : exact(dict.View(), dict.Count()), severalChi(dict.Count(), 0) {
    std::vector<uint32_t> firsts;
    exact.AddOrFindEach(
        0, dict.Count(), [&dict](uint32_t i) { return dict[i].chiLength != 0; },
        [&](uint32_t i, uint32_t first) {
          if (first == i) {
            firsts.push_back(i);
            return;
          }
          const StringDictRes& a = dict[first];
          const StringDictRes& b = dict[i];
          if (std::string_view(a.chi, a.chiLength) != std::string_view(b.chi, b.chiLength)) severalChi[first] = 1;
        });
    translated = static_cast<uint32_t>(firsts.size());
    // Stays empty when the memory has no CHI at all. FuzzyUpdate has to return on translated == 0
    // before MatchAll, which dereferences it unchecked.
    if (translated != 0) fuzzy.emplace(dict.View(), firsts);
  }
  EngIndex exact;
  std::vector<uint8_t> severalChi;  // by entry
  uint32_t translated = 0;          // distinct ENG texts with a CHI
  std::optional<FuzzyIndex> fuzzy;
};

// Tries the cheapest answer first: a CHI already present, then an equal ENG, then the fuzzy
// search. Scratch and chars belong to the calling thread and are reused from entry to entry.
Result MatchOne(const StringDictRes& res, const PXCStringDict& memory, const Memory& index,
                FuzzyIndex::Scratch& scratch, std::vector<uint16_t>& chars) {
  Result result;
  if (res.chiLength != 0) {
    result.outcome = Outcome::Kept;
    return result;
  }
  const std::string_view eng = EngOf(res);
  const uint32_t at = index.exact.Find(eng);
  if (at != EngIndex::kNone) {
    // An equal ENG has the same placeholders and tags, so this path needs no TokensAgree.
    result = {at, Outcome::Exact, 100};
    return result;
  }
  // AppendGbkChars adds to the end, so the previous entry's characters must go first.
  chars.clear();
  AppendGbkChars(eng, chars);
  // The predicate only breaks ties. A candidate at 92 whose tokens differ still beats one at 90
  // whose tokens agree, and the entry then becomes NotFilled.
  const FuzzyIndex::Match match =
      index.fuzzy->Best(chars, scratch, [&](uint32_t entry) { return TokensAgree(eng, EngOf(memory[entry])); });
  if (match.entry == FuzzyIndex::kNone) return result;
  result.from = match.entry;
  result.similarity = static_cast<uint8_t>(match.similarity);
  // Asked again because Match does not say whether the predicate accepted the winner.
  result.outcome = TokensAgree(eng, EngOf(memory[match.entry])) ? Outcome::Filled : Outcome::NotFilled;
  return result;
}

// Matches every entry of dictionary 01 on all cores, a batch at a time;
// this thread takes batches too and moves the progress bar between them.
void MatchAll(Job& job, const Memory& index, std::vector<Result>& results) {
  const PXCStringDict& dict01 = job.Dict01();
  const PXCStringDict& memory = job.Dict02();
  const uint32_t count = dict01.Count();
  constexpr uint32_t kBatch = 64;
  // Both counters are shared by the threads: nextBatch hands out work, and done counts finished
  // entries for the progress bar.
  std::atomic<uint32_t> nextBatch = 0, done = 0;
  std::atomic<bool> failed = false;
  auto work = [&](bool reports) {
    try {
      FuzzyIndex::Scratch scratch(*index.fuzzy);
      std::vector<uint16_t> chars;
      uint32_t shown = 0;
      for (;;) {
        // The atomic add gives each worker a range of its own, so results needs no lock. With 150
        // entries the batches are 0-63, 64-127 and 128-149, and the next worker gets 192 and
        // stops.
        const uint32_t begin = nextBatch.fetch_add(kBatch);
        if (begin >= count || failed.load(std::memory_order_relaxed)) break;
        const uint32_t end = std::min(count, begin + kBatch);
        for (uint32_t i = begin; i < end; ++i) results[i] = MatchOne(dict01[i], memory, index, scratch, chars);
        // fetch_add returns the total before the addition, so this batch is added again to get the
        // current one.
        const uint32_t now = done.fetch_add(end - begin) + (end - begin);
        // Catches up with what all threads have finished, but from the calling thread alone, so
        // helpers never touch the progress bar. It may stop short of count if a helper finishes
        // last.
        if (reports)
          for (; shown < now; ++shown) job.Progress().Step(shown, NextWindow::AfterCurrent);
      }
    } catch (const std::bad_alloc&) {
      // An exception leaving a helper's function would terminate the process. The flag makes the
      // other workers stop at their next batch, and the error is thrown again after the joins.
      failed = true;
    }
  };
  std::vector<std::thread> helpers;
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  // Starts a helper only while there is a batch for it: 150 entries give at most two helpers
  // beside this thread. hardware_concurrency may return 0, hence the minimum of 1.
  for (unsigned k = 1; k < cores && count > kBatch * k; ++k) {
    try {
      helpers.emplace_back(work, false);
    } catch (const std::system_error&) {
      break;  // fewer threads, the same answers
    }
  }
  work(true);
  // The helpers hold references to this function's locals, and their results may be read only
  // after the join.
  for (std::thread& helper : helpers) helper.join();
  if (failed) throw std::bad_alloc();
  job.Progress().Finish();
}

struct Tallies {
  uint64_t kept = 0, exact = 0, filled = 0, notFilled = 0, none = 0;
  // Filled and NotFilled both count here, so the three bands add up to filled + notFilled.
  uint64_t bands[3] = {};
  uint32_t severalEng = 0;
};

// The review file's entries: the new ENG, the memory's CHI, and in
// Remark00 what the reviewer needs, ending in the entry's number in the
// output so that it merges back.
struct Review {
  std::string remarks;
  std::vector<StringDictRes> entries;
};

std::unique_ptr<Review> ReviewOf(const PXCStringDict& dict01, const PXCStringDict& memory,
                                 const std::vector<Result>& results) {
  static const std::string similarityWord = Utf8ToGbk("匹配度：");
  static const std::string engWord = Utf8ToGbk("原ENG：");
  static const std::string notFilledLine = Utf8ToGbk("占位符不同，未填入");
  static const std::string numberWord = Utf8ToGbk("原编号：");
  auto review = std::make_unique<Review>();
  // Offsets and lengths rather than pointers, since remarks may reallocate while it grows. The
  // second loop turns them into pointers once the string is final; after that, remarks must be
  // neither changed nor moved.
  std::vector<std::pair<size_t, size_t>> spans;
  for (uint32_t i = 0; i < results.size(); ++i) {
    const Result& r = results[i];
    if (r.outcome != Outcome::Filled && r.outcome != Outcome::NotFilled) continue;
    const size_t begin = review->remarks.size();
    std::string& out = review->remarks;
    out += similarityWord + std::to_string(r.similarity) + "%\r\n" + engWord;
    out.append(EngOf(memory[r.from]));
    out += "\r\n";
    if (r.outcome == Outcome::NotFilled) out += notFilledLine + "\r\n";
    out += numberWord;
    char number[16];
    // The index in dictionary 01, not the position in the review file, which skips other outcomes.
    out.append(number, PutEntryNumber(number, i));
    // Copies the descriptor, not the texts: ENG still points into dictionary 01 and CHI into the
    // memory, so both must outlive the review.
    StringDictRes entry = dict01[i];
    entry.chi = memory[r.from].chi;
    entry.chiLength = memory[r.from].chiLength;
    review->entries.push_back(entry);
    spans.emplace_back(begin, out.size() - begin);
  }
  for (size_t k = 0; k < spans.size(); ++k) {
    review->entries[k].remark00 = review->remarks.data() + spans[k].first;
    review->entries[k].remark00Length = static_cast<uint32_t>(spans[k].second);
  }
  return review;
}

// NotFilled entries come back unchanged, with their CHI still empty; the suggested text appears
// only in the review file.
StringDictRes Updated(const StringDictRes& res, const PXCStringDict& memory, const Result& r) {
  StringDictRes out = res;
  if (r.outcome == Outcome::Exact || r.outcome == Outcome::Filled) {
    out.chi = memory[r.from].chi;
    out.chiLength = memory[r.from].chiLength;
  }
  return out;
}

// The bytes a file of these entries takes, past its header.
uint64_t WrittenSize(uint32_t count, const std::function<StringDictRes(uint32_t)>& entry) {
  // Summed in 64 bits, so that a total past 4 GiB cannot wrap and slip under the limit.
  uint64_t size = 64;
  for (uint32_t i = 0; i < count; ++i) size += EntrySize(entry(i), i);
  return size;
}

std::optional<Produce> FuzzyUpdate(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  const PXCStringDict& memory = job.Dict02();
  auto index = std::make_shared<Memory>(memory);
  if (index->translated == 0) {
    job.Refuse(Format(kNoTranslation, job.Dict02Text().c_str()));
    return std::nullopt;
  }
  auto results = std::make_shared<std::vector<Result>>(dict01.Count());
  MatchAll(job, *index, *results);

  Tallies t;
  for (const Result& r : *results) {
    switch (r.outcome) {
      case Outcome::Kept:
        ++t.kept;
        break;
      case Outcome::Exact:
        ++t.exact;
        // The flag goes from 1 to 2 at the first use, so ten entries matching one such ENG add one
        // to severalEng. ENG texts that no entry matched exactly are not counted.
        if (index->severalChi[r.from] == 1) {
          index->severalChi[r.from] = 2;  // counted once per ENG
          ++t.severalEng;
        }
        break;
      case Outcome::Filled:
      case Outcome::NotFilled:
        ++(r.outcome == Outcome::Filled ? t.filled : t.notFilled);
        // 95 falls in band 0, 94 and 85 in band 1, 84 in band 2.
        ++t.bands[r.similarity >= 95 ? 0 : r.similarity >= 85 ? 1 : 2];
        break;
      case Outcome::None:
        ++t.none;
        break;
    }
  }
  if (t.severalEng != 0) job.Log(Format(kSeveralLine, static_cast<int>(t.severalEng)));
  for (size_t k = 0; k < 3; ++k) job.Log(Format(kBandLines[k], static_cast<int>(t.bands[k])));

  std::shared_ptr<Review> review = ReviewOf(dict01, memory, *results);
  if (!job.RefuseMarkerCuts(review->entries)) return std::nullopt;
  // Both outputs are loaded again (the review file merges back), so
  // neither may pass the load limit.
  const std::string reviewHeader = RunHeader(job.Spec().header, job.Now());
  const uint64_t limit = OutputLimit(job.Spec());
  // Measured from the same Updated results and review entries that the writers below save, so a
  // change to what is written has to be made in both places.
  const uint64_t sizes[] = {
      job.Header().size() +
          WrittenSize(dict01.Count(), [&](uint32_t i) { return Updated(dict01[i], memory, (*results)[i]); }),
      reviewHeader.size() +
          WrittenSize(static_cast<uint32_t>(review->entries.size()), [&](uint32_t i) { return review->entries[i]; })};
  for (uint64_t size : sizes) {
    if (size > limit) {
      job.Fail(Format(kTooLarge, std::to_string(size).c_str(), std::to_string(limit).c_str()));
      return std::nullopt;
    }
  }

  Produce produce;
  produce.count = dict01.Count();
  produce.writers.push_back([&job, &dict01, &memory, index, results](OutputFile& out) {
    out.Write(job.Header());
    // The target array starts at the range's own beginning: for begin = 100, entry 103 goes to
    // entries[3]. Updated entries are made range by range, without a second full list.
    auto updated = [&](unsigned, uint32_t begin, uint32_t end, StringDictRes* entries) {
      for (uint32_t i = begin; i < end; ++i) entries[i - begin] = Updated(dict01[i], memory, (*results)[i]);
    };
    return SaveEntries(out, dict01.Count(), updated, {.headerLine = job.Now()});
  });
  // Holding the shared pointer keeps the remarks alive along with the entries that point into
  // them.
  produce.writers.push_back([&job, review, reviewHeader](OutputFile& out) {
    out.Write(reviewHeader);
    const std::span<const StringDictRes> entries(review->entries.data(), review->entries.size());
    return SaveEntries(out, static_cast<uint32_t>(entries.size()), AllEntries(entries), {.headerLine = job.Now()});
  });
  const uint64_t read = dict01.Count();
  // Captures the numbers by value, as the locals are gone when it runs. Each entry has one
  // outcome, so the four figures after the first add up to it.
  produce.summary = [read, t] {
    const std::string ofWhich = "条（其中未填入 " + std::to_string(t.notFilled) + " 条）";
    return SummaryLine({{"读入", read},
                        {"原有翻译", t.kept},
                        {"完全匹配", t.exact},
                        {"模糊匹配", t.filled + t.notFilled, ofWhich},
                        {"未匹配", t.none}});
  };
  return produce;
}

}  // namespace

const FunctionJob kFuzzyUpdate{
    {.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
     .dict02 = Dict02Role::Dictionary,
     .question = "需要开始 整理资源，使用字典02（翻译记忆）更新字典01 吗？",
     .besideOutput = kReviewSuffix,
     .startLine = "开始 整理资源，使用字典02（翻译记忆）更新字典01 ……\r\n",
     .header = "功能号45：整理资源，使用字典02（翻译记忆）更新字典01，含模糊匹配，已有的翻译不变。",
     .savingLine = true,
     .done = "整理资源，使用字典02（翻译记忆）更新字典01 完成！\r\n保存到文件：%s\r\n模糊匹配复查文件：%s\r\n"},
    FuzzyUpdate};

}  // namespace px
