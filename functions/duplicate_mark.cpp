#include "functions/duplicate_mark.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "functions/eng_index.h"
#include "runner/job.h"
#include "runner/kinds.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 给重复的资源做标记，标记放在CHI部分 吗？";
constexpr const char* kFirstStartLine = "开始 整理重复的资源 ……\r\n";
constexpr const char* kFirstDoneLine = "功能号18已完成，处理的资源数量：%d\r\n";
constexpr const char* kSecondStartLine = "开始 保存新资源到文件：%s\r\n";
constexpr const char* kHeader = "功能号18：整理资源，给重复的资源做标记，标记放在CHI部分。";
constexpr const char* kDone = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n资源的数量：%d\r\n";
constexpr std::string_view kMark = "Alike_";

// The entry as written: its CHI "Alike_" and the ENG when marked and empty
// otherwise; the CHI it had is never written.
StringDictRes Marked(const StringDictRes& res, bool marked, TextScratch& scratch) {
  StringDictRes out = res;
  out.chi = nullptr;
  out.chiLength = 0;
  if (!marked) return out;
  char* chi = scratch.Room(kMark.size() + res.engLength);
  std::memcpy(chi, kMark.data(), kMark.size());
  if (res.engLength != 0) std::memcpy(chi + kMark.size(), res.eng, res.engLength);
  out.chi = chi;
  out.chiLength = static_cast<uint32_t>(kMark.size() + res.engLength);
  return out;
}

std::optional<Produce> MarkDuplicates(Job& job) {
  const PXCStringDict& dict = job.Dict01();
  const uint32_t count = dict.Count();
  // First pass. Searching each text's later equals from its first holder
  // marks a group whole, the first included, and examines only the first
  // holder of each text: one lookup per entry finds both. Empty ENG texts
  // are neither examined nor ever equal to another.
  auto marked = std::make_shared<BigVector<char>>(count, 0);
  EngIndex firstHolders(dict.View(), count);
  firstHolders.AddOrFindEach(
      0, count, [&](uint32_t i) { return dict[i].engLength != 0; },
      [&](uint32_t i, uint32_t first) {
        if (first == i) {
          job.Progress().Step(i, NextWindow::AfterCurrent);
        } else {
          (*marked)[first] = 1;
          (*marked)[i] = 1;
        }
      });
  job.Progress().Finish();
  job.Log(Format(kFirstDoneLine, static_cast<int>(count)));

  // Second pass, on a bar of its own: the entries with an ENG, renumbered
  // without gaps. Its end is the run's, which moves the bar to the same
  // place.
  job.RestartProgress();
  job.Log(Format(kSecondStartLine, job.OutputPath().c_str()));
  auto written = std::make_shared<BigVector<uint32_t>>();
  written->reserve(count);
  uint64_t repeats = 0;
  for (uint32_t j = 0; j < count; ++j) {
    if (dict[j].engLength == 0) continue;
    written->push_back(j);
    repeats += (*marked)[j] != 0;
    job.Progress().Step(j, NextWindow::AfterCurrent);
  }

  Produce produce(
      [&job, &dict, marked, written](OutputFile& out) {
        out.Write(job.Header());
        TextScratch scratch[2];
        auto withMarks = [&](unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries) {
          scratch[worker].Reset();
          for (uint32_t m = begin; m < end; ++m) {
            const uint32_t j = (*written)[m];
            entries[m - begin] = Marked(dict[j], (*marked)[j] != 0, scratch[worker]);
          }
        };
        return SaveEntries(out, static_cast<uint32_t>(written->size()), withMarks);
      },
      count);
  const uint64_t kept = written->size();
  produce.summary = [count, kept, repeats] {
    return SummaryLine({{"读入", count}, {"写出", kept}, {"标记为重复", repeats}, {"ENG为空而略去", count - kept}});
  };
  return produce;
}

}  // namespace

const FunctionJob kMarkDuplicates{{.loadFailed01 = text::kLoadFailed,
                                   .question = kQuestion,
                                   .startLine = kFirstStartLine,
                                   .header = kHeader,
                                   .savingLine = true,
                                   .done = kDone},
                                  MarkDuplicates};

}  // namespace px
