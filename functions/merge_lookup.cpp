#include "functions/merge_lookup.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/two_threads.h"
#include "functions/eng_index.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr InputSet kBothDicts = kAlwaysLocked | kDict02Edit | kDict02Browse;
constexpr const char* kUnsortedLine = "字典02没有按 ENG 排序，已经在整个字典02中查找。\r\n";

// Dictionary 02's entries found by ENG, the first entry in file order
// among equal texts. When dictionary 02 is in strictly ascending order, as
// function 00 writes it, this is the entry that a search by halving finds,
// and the only one with its text: its texts, known to differ, are then
// added on two threads without comparing them. Out of order, a halving
// would miss most of them, so the whole dictionary is indexed in file order
// instead, each text's first holder kept.
class Dict02Lookup {
 public:
  explicit Dict02Lookup(const PXCStringDict& dict) : dict_(dict) {
    const uint32_t count = dict.Count();
    // The order is checked and the index built in one pass over each half,
    // a run of entries at a time: a run's texts are still in the cache when
    // they are hashed, and only a run known to ascend is added, so that the
    // texts added are distinct.
    index_.emplace(dict.View(), count);
    std::atomic<bool> ascending = true;
    InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      constexpr uint32_t kRun = 4096;
      for (uint32_t run = begin; run < end; run += kRun) {
        const uint32_t runEnd = end - run > kRun ? run + kRun : end;
        for (uint32_t i = run > 0 ? run : 1; i < runEnd; ++i)
          if (!(EngOf(dict[i - 1]) < EngOf(dict[i]))) ascending.store(false, std::memory_order_relaxed);
        if (!ascending.load(std::memory_order_relaxed)) return;
        index_->AddDistinct(run, runEnd);
      }
    });
    ascending_ = ascending;
    if (ascending_) return;
    index_.emplace(dict.View(), count);
    index_->AddOrFindEach(
        0, count, [](uint32_t) { return true; }, [](uint32_t, uint32_t) {});
  }

  bool Ascending() const { return ascending_; }

  // For each entry i of [begin, end) of `dict`, the entry whose ENG equals
  // entry i's with its half-width spaces trimmed, or null, at
  // found[i - begin].
  void FindEach(const PXCStringDict& dict, uint32_t begin, uint32_t end, const StringDictRes** found) const {
    // By tag first, then each candidate's text compared, its ENG fetched
    // some lookups ahead beside its entry (whose CHI is taken next).
    constexpr uint32_t kChunk = 1024;
    constexpr uint32_t kAhead = 16;
    const char* engs[kChunk];
    for (uint32_t from = begin; from < end; from += kChunk) {
      const uint32_t n = end - from < kChunk ? end - from : kChunk;
      const StringDictRes** chunk = found + (from - begin);
      index_->FindTagEach(
          from, from + n, [&dict](uint32_t i) { return Key(dict[i]); },
          [&](uint32_t i, uint32_t at, const char* eng) {
            chunk[i - from] = at == EngIndex::kNone ? nullptr : &dict_[at];
            engs[i - from] = eng;
          });
      for (uint32_t k = 0; k < n; ++k) {
        if (n - k > kAhead && chunk[k + kAhead] != nullptr) {
          __builtin_prefetch(chunk[k + kAhead]);
          __builtin_prefetch(engs[k + kAhead]);
        }
        if (chunk[k] == nullptr) continue;
        const std::string_view key = Key(dict[from + k]);
        if (key != EngOf(*chunk[k])) {
          const uint32_t at = index_->Find(key);
          chunk[k] = at == EngIndex::kNone ? nullptr : &dict_[at];
        }
      }
    }
  }

 private:
  static std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }
  static std::string_view Key(const StringDictRes& res) {
    std::string_view key = EngOf(res);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    return key;
  }

  const PXCStringDict& dict_;
  std::optional<EngIndex> index_;
  bool ascending_ = true;
};

// 04 writes dictionary 02's CHI or none: what it does to the CHI that
// dictionary 01 had is told, since a translator may not expect to lose it.
struct TranslateCounts {
  uint64_t translated = 0;
  uint64_t emptied = 0;   // dictionary 01's own CHI, not empty, written empty
  uint64_t replaced = 0;  // written as another, non-empty CHI
  void Add(const TranslateCounts& other) {
    translated += other.translated;
    emptied += other.emptied;
    replaced += other.replaced;
  }
};
constexpr const char* kEmptiedLine =
    "有%d条资源原有的CHI被清空（字典02中没有找到它们的ENG，或者找到的CHI为空）。"
    "要保留已有的翻译，请使用功能号45：它只填入空的CHI，已有的翻译不变。\r\n";

// The output entry: ENG and Remark00 of dictionary 01, CHI from elsewhere.
StringDictRes WithChi(const StringDictRes& res, const StringDictRes* chiFrom) {
  StringDictRes out = res;
  out.chi = chiFrom != nullptr ? chiFrom->chi : nullptr;
  out.chiLength = chiFrom != nullptr ? chiFrom->chiLength : 0;
  return out;
}

// Function 02 pairs entries by place, so the counts must agree.
std::optional<std::string> CheckSameCounts(Job& job) {
  const uint32_t count01 = job.Dict01().Count();
  const uint32_t count02 = job.Dict02().Count();
  if (count01 == count02) return std::nullopt;
  return Format("字典01的资源数量：%d 和 字典02的资源数量：%d 不等！", static_cast<int>(count01),
                static_cast<int>(count02));
}

std::optional<Produce> MergeEngChi(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  const PXCStringDict& dict02 = job.Dict02();
  // The pairs are composed as they are written; the progress runs over
  // them first, as it did when they were gathered.
  job.ProgressOverAll();
  job.Progress().Finish();
  // The entries are paired by place alone; their numbers and dictionary
  // 02's ENG texts play no part.
  Produce produce(
      [&job, &dict01, &dict02](OutputFile& out) {
        out.Write(job.Header());
        auto paired = [&](unsigned, uint32_t begin, uint32_t end, StringDictRes* entries) {
          for (uint32_t i = begin; i < end; ++i) entries[i - begin] = WithChi(dict01[i], &dict02[i]);
        };
        return SaveEntries(out, dict01.Count(), paired, {.breakAfter = true});
      },
      dict01.Count());
  produce.summary = [&dict01, &dict02] {
    uint64_t withChi = 0;
    for (uint32_t i = 0; i < dict02.Count(); ++i) withChi += dict02[i].chiLength != 0;
    return SummaryLine({{"写出", dict01.Count()}, {"有CHI", withChi}, {"CHI为空", dict01.Count() - withChi}});
  };
  return produce;
}

std::optional<Produce> TranslateByDict02(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  // An ENG that dictionary 02 does not hold gets an empty CHI. The output
  // entries point into the two dictionaries, so a CHI found many times is
  // never copied and the output has room whatever it holds.
  auto lookup = std::make_shared<const Dict02Lookup>(job.Dict02());
  if (!lookup->Ascending()) job.Log(kUnsortedLine);
  job.ProgressOverAll();
  job.Progress().Finish();
  auto counts = std::make_shared<TranslateCounts>();
  Produce produce(
      [&job, &dict01, lookup, counts](OutputFile& out) -> Written {
        // The lookups run batch by batch on the threads that compose the
        // output, beside its writing. A lookup has read the entry it found
        // (its ENG is compared), so taking its CHI here waits on nothing.
        std::vector<const StringDictRes*> foundBy[2];  // one array per composing thread
        TranslateCounts countsBy[2];
        auto translated = [&](unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries) {
          std::vector<const StringDictRes*>& found = foundBy[worker];
          found.resize(end - begin);
          lookup->FindEach(dict01, begin, end, found.data());
          TranslateCounts batch;
          for (uint32_t k = 0; k < end - begin; ++k) {
            const StringDictRes& own = dict01[begin + k];
            entries[k] = WithChi(own, found[k]);
            batch.translated += found[k] != nullptr;
            if (own.chiLength == 0) continue;
            if (entries[k].chiLength == 0)
              ++batch.emptied;
            else
              batch.replaced +=
                  std::string_view(own.chi, own.chiLength) != std::string_view(entries[k].chi, entries[k].chiLength);
          }
          countsBy[worker].Add(batch);  // once a batch: the two counts share a cache line
        };
        out.Write(job.Header());
        Written written = SaveEntries(out, dict01.Count(), translated, {.breakAfter = true});
        if (!written) return written;
        counts->Add(countsBy[0]);
        counts->Add(countsBy[1]);
        if (counts->emptied > 0) job.Log(Format(kEmptiedLine, static_cast<int>(counts->emptied)));
        return written;
      },
      dict01.Count());
  produce.summary = [&dict01, counts] {
    return SummaryLine({{"读入", dict01.Count()},
                        {"翻译", counts->translated},
                        {"未翻译", dict01.Count() - counts->translated},
                        {"原有CHI被清空", counts->emptied},
                        {"被替换为不同的", counts->replaced}});
  };
  return produce;
}

}  // namespace

const FunctionJob kMergeEngChi{
    {.locked = kBothDicts,
     .dict02 = Dict02Role::Dictionary,
     .check = CheckSameCounts,
     .question = "需要开始 整理资源，字典1 ENG＋字典2 CHI＝新字典 吗？",
     .startLine = "开始 整理资源，字典1英文＋字典2中文＝新字典 ……\r\n",
     .header = "功能号02：整理资源，字典1 ENG＋字典2 CHI＝新字典",
     .savingLine = true,
     .done = "整理资源，字典1 ENG＋字典2 CHI＝新字典 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    MergeEngChi};

const FunctionJob kTranslateByDict02{
    {.locked = kBothDicts,
     .dict02 = Dict02Role::Dictionary,
     .question = "需要开始 整理资源，使用字典2 翻译 字典1 吗？",
     .startLine = "开始 整理资源，使用字典2 翻译 字典1 ……\r\n",
     .header = "功能号04：整理资源，使用字典2 翻译 字典1。",
     .savingLine = true,
     .done = "整理资源，使用字典2 翻译 字典1 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    TranslateByDict02};

}  // namespace px
