#include "functions/merge_lookup.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/two_threads.h"
#include "functions/eng_index.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kCountsDiffer = "字典01的资源数量：%d 和 字典02的资源数量：%d 不等！";
constexpr const char* kMergeQuestion = "需要开始 整理资源，字典1 ENG＋字典2 CHI＝新字典 吗？";
constexpr const char* kMergeStartLine = "开始 整理资源，字典1英文＋字典2中文＝新字典 ……\r\n";
constexpr const char* kMergeHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号02：整理资源，字典1 ENG＋字典2 CHI＝新字典\r\n\r\n\r\n";
constexpr const char* kMergeDone =
    "整理资源，字典1 ENG＋字典2 CHI＝新字典 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";

constexpr const char* kTranslateQuestion = "需要开始 整理资源，使用字典2 翻译 字典1 吗？";
constexpr const char* kTranslateStartLine = "开始 整理资源，使用字典2 翻译 字典1 ……\r\n";
constexpr const char* kTranslateHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号04：整理资源，使用字典2 翻译 字典1。\r\n\r\n\r\n";
constexpr const char* kTranslateDone =
    "整理资源，使用字典2 翻译 字典1 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";

constexpr InputSet kBothDicts = kAlwaysLocked | kDict02Edit | kDict02Browse;


// Dictionary 02's ENG texts searched by halving with the result that
// FindResByENG gives: the same entry among equal texts, the same misses
// when the dictionary is not sorted. When dictionary 02 is in strictly
// ascending order, as function 00 writes it, the halving finds a key exactly
// when some entry holds it, and that entry alone: a hash index then gives
// the same answers in one probe instead of some twenty reads spread over the
// dictionary.
class Dict02Lookup {
 public:
  explicit Dict02Lookup(const PXCStringDict& dict) : dict_(dict) {
    const uint32_t count = dict.Count();
    // The order is checked and the index built in one pass over each half,
    // a run of entries at a time: a run's texts are still in the cache when
    // they are hashed, and only a run known to ascend is added, so that the
    // texts added are distinct. Out of order, the index is dropped.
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
    if (ascending) return;
    index_.reset();
    heads_.resize(count);
    for (uint32_t i = 0; i < count; ++i) heads_[i] = Head(EngOf(dict[i]));
  }

  // For each entry i of [begin, end) of `dict`, the entry whose ENG equals
  // entry i's with its half-width spaces trimmed, or null, at
  // found[i - begin].
  void FindEach(const PXCStringDict& dict, uint32_t begin, uint32_t end, const StringDictRes** found) const {
    if (index_) {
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
      return;
    }
    for (uint32_t i = begin; i < end; ++i) found[i - begin] = Halve(Key(dict[i]));
  }

 private:
  static std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }
  static std::string_view Key(const StringDictRes& res) {
    std::string_view key = EngOf(res);
    while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
    while (!key.empty() && key.front() == ' ') key.remove_prefix(1);
    return key;
  }

  // The first eight bytes, the first one highest, zeros after a shorter
  // text: texts hold no zero byte, so two heads in this order are two texts
  // in unsigned byte order, and only equal heads need the texts themselves.
  static uint64_t Head(std::string_view text) {
    uint64_t head = 0;
    for (size_t k = 0; k < 8; ++k)
      head = head << 8 | (k < text.size() ? static_cast<unsigned char>(text[k]) : 0u);
    return head;
  }

  // The halving step for step as FindResByENG takes it.
  const StringDictRes* Halve(std::string_view key) const {
    const uint64_t keyHead = Head(key);
    const uint32_t count = static_cast<uint32_t>(heads_.size());
    uint32_t low = 0;
    uint32_t high = count - 1;
    while (count != 0 && low <= high) {
      const uint32_t middle = static_cast<uint32_t>((static_cast<uint64_t>(low) + high) / 2);
      int order = keyHead < heads_[middle] ? -1 : keyHead > heads_[middle] ? 1 : 0;
      if (order == 0) order = key.compare(EngOf(dict_[middle]));
      if (order == 0) return &dict_[middle];
      if (order < 0) {
        if (middle == 0) break;
        high = middle - 1;
      } else {
        low = middle + 1;
      }
    }
    return nullptr;
  }

  const PXCStringDict& dict_;
  std::optional<EngIndex> index_;
  std::vector<uint64_t> heads_;
};

// The output entry: ENG and Remark00 of dictionary 01, CHI from elsewhere.
StringDictRes WithChi(const StringDictRes& res, const StringDictRes* chiFrom) {
  StringDictRes out = res;
  out.chi = chiFrom != nullptr ? chiFrom->chi : nullptr;
  out.chiLength = chiFrom != nullptr ? chiFrom->chiLength : 0;
  return out;
}

}  // namespace

uint32_t RunMergeEngChi(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kBothDicts);

  PXCStringDict* dict01 = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (dict01 == nullptr) return 1;
  PXCStringDict* dict02 = frame.LoadDict(DictSource::Dict02, text::kLoadFailed02);
  if (dict02 == nullptr) return 1;
  const uint32_t count = dict01->Count();
  if (dict02->Count() != count) {
    frame.Fail(Format(kCountsDiffer, static_cast<int>(count), static_cast<int>(dict02->Count())));
    return 1;
  }
  frame.ShowCount(count);
  if (!frame.Confirm(kMergeQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput(kTxtSaveDialog, true);
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kMergeStartLine);
  // The pairs are composed as they are written; the progress runs over
  // them first, as it did when they were gathered.
  for (uint32_t i = 0; i < count; ++i) progress.Step(i, NextWindow::FromCurrent);
  progress.Finish();

  frame.LogAppend(text::kSavingLine);
  const std::string header = RunHeader(kMergeHeader, frame.Port().Now());
  // The entries are paired by place alone; their numbers and dictionary
  // 02's ENG texts play no part.
  auto merged = [&](uint32_t i) { return WithChi((*dict01)[i], &(*dict02)[i]); };
  if (!frame.WriteOutput(*output, [&](OutputFile& out) {
        out.Write(header);
        return SaveEntriesBreakAfter(out, count, merged);
      }))
    return 1;
  progress.Finish();
  frame.Report(Format(kMergeDone, output->c_str(), static_cast<int>(count)));
  return 1;
}

uint32_t RunTranslateByDict02(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kBothDicts);

  PXCStringDict* dict01 = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (dict01 == nullptr) return 1;
  PXCStringDict* dict02 = frame.LoadDict(DictSource::Dict02, text::kLoadFailed02);
  if (dict02 == nullptr) return 1;
  const uint32_t count = dict01->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kTranslateQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput(kTxtSaveDialog, true);
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kTranslateStartLine);
  // Dictionary 02 is searched as the halving searches it, sorted or not; an
  // ENG it does not hold gets an empty CHI. The output entries point into
  // the two dictionaries, so a CHI found many times is never copied and
  // the output has room whatever it holds.
  const Dict02Lookup lookup(*dict02);
  for (uint32_t i = 0; i < count; ++i) progress.Step(i, NextWindow::FromCurrent);
  progress.Finish();

  // The lookups run batch by batch on the threads that compose the output,
  // beside its writing. A lookup has read the entry it found (its ENG is
  // compared), so taking its CHI here waits on nothing.
  std::vector<const StringDictRes*> foundBy[2];  // one array per composing thread
  auto translated = [&](unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries) {
    std::vector<const StringDictRes*>& found = foundBy[worker];
    found.resize(end - begin);
    lookup.FindEach(*dict01, begin, end, found.data());
    for (uint32_t k = 0; k < end - begin; ++k) entries[k] = WithChi((*dict01)[begin + k], found[k]);
  };
  frame.LogAppend(text::kSavingLine);
  const std::string header = RunHeader(kTranslateHeader, frame.Port().Now());
  if (!frame.WriteOutput(*output,
                         [&](OutputFile& out) {
                           out.Write(header);
                           return SaveEntriesBreakAfterInBatches(out, count, translated);
                         }))
    return 1;
  progress.Finish();
  frame.Report(Format(kTranslateDone, output->c_str(), static_cast<int>(count)));
  return 1;
}

}  // namespace px
