#include "functions/trim_sort.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "dict/format.h"
#include "runner/job.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kQuestion =
    "需要开始对资源 做查重、排序 吗？\r\n\r\n注意：程序会先将所有资源去除前后空格，然后做查重、排序。"
    "查重、排序是同时进行的，但是会有2种结果。\r\n查重的结果将保留资源位置考前的那条资源。即，请将需要保留的资源放在前面。\r\n"
    "排序的结果就是正常的“去除先后半角空格、查重、排序”的结果。\r\n\r\n"
    "程序结果会保存2个新文件，文件名是来源文件后面添加2个不同的后缀。每次都会重新生成新文件，不会累加！";
constexpr const char* kStartLine = "开始 做查重、排序 工作 ……\r\n";
constexpr const char* kTallyLine = "去除相同资源 完成，处理的资源数量：%d\r\n";
constexpr const char* kDoneText = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n保存到文件：%s\r\n\r\n";
constexpr const char* kRepeatHeader = "功能号00：整理资源，去前后空格、查重、排序。\r\n查重后资源文件。";
constexpr const char* kSortHeader = "功能号00：整理资源，去前后空格、查重、排序。\r\n查重、排序后资源文件。";

// TrimBlanks with the length that the load already knows: a loaded text
// holds no zero byte before its end.
void TrimEng(StringDictRes& res) {
  char* text = res.eng;
  uint32_t n = res.engLength;
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  while (n > 0 && *text == ' ') {
    ++text;
    --n;
  }
  res.eng = text;
  res.engLength = n;
}

bool SameText(const char* a, uint32_t aLength, const char* b, uint32_t bLength) {
  return aLength == bLength && (aLength == 0 || std::memcmp(a, b, aLength) == 0);
}

// The two files share dictionary 01's entries and differ in their header and
// in the places they list.
Produce::Writer WriteSurvivors(Job& job, const char* headerFormat, std::vector<uint32_t> places) {
  return [&job, header = RunHeader(headerFormat, job.Now()), order = std::move(places)](OutputFile& out) {
    out.Write(header);
    return SaveEntries(out, static_cast<uint32_t>(order.size()), PickedEntries(job.Dict01().View(), order),
                       {.headerLine = job.Now()});
  };
}

std::optional<Produce> TrimSort(Job& job) {
  PXCStringDict& source = job.Dict01();
  const uint32_t count = source.Count();
  std::vector<uint32_t> order;
  order.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    job.Progress().Before(i);
    StringDictRes& res = source[i];
    TrimEng(res);
    if (res.engLength != 0) order.push_back(i);
  }
  job.Progress().Finish();
  job.Log(Format(kTallyLine, static_cast<int>(count)));

  // One sort finds the repeats and the order at once: equal ENG texts end up
  // side by side in file order, so the first of each run is the entry that
  // survives, exactly as if the entries were looked up one by one. The two
  // outputs are lists of the survivors' places in dictionary 01, written
  // straight from its bytes: no text and no entry is copied. The repeats
  // whose CHI differs from the one kept are counted as the sort drops them:
  // conflicting translations are what a translator must look at.
  const uint64_t withEng = order.size();
  uint64_t conflicts = 0;
  SortIndicesByENG(source.View(), order, Repeats::DropLater, [&](uint32_t dropped, uint32_t instead) {
    const StringDictRes& a = source[dropped];
    const StringDictRes& b = source[instead];
    conflicts += !SameText(a.chi, a.chiLength, b.chi, b.chiLength);
  });
  const uint64_t kept = order.size();
  std::vector<char> survives(count, 0);
  for (uint32_t i : order) survives[i] = 1;
  std::vector<uint32_t> fileOrder;
  fileOrder.reserve(order.size());
  for (uint32_t i = 0; i < count; ++i)
    if (survives[i]) fileOrder.push_back(i);

  Produce produce;
  produce.writers.push_back(WriteSurvivors(job, kRepeatHeader, std::move(fileOrder)));
  produce.writers.push_back(WriteSurvivors(job, kSortHeader, std::move(order)));
  produce.summary = [count, withEng, kept, conflicts] {
    return SummaryLine({{"读入", count},
                        {"ENG为空而略去", count - withEng},
                        {"重复而略去", withEng - kept},
                        {"其中CHI与保留的不同", conflicts},
                        {"每个文件写出", kept}});
  };
  return produce;
}

}  // namespace

const FunctionJob kTrimSort{{.loadFailed01 = text::kLoadFailed,
                             .question = kQuestion,
                             .confirmBeforeCount = true,
                             .output = OutputKind::DerivedNames,
                             .derivedOutputs = {".repeat.txt", ".sort.txt"},
                             .startLine = kStartLine,
                             .savingLine = true,
                             .done = kDoneText},
                            TrimSort};

}  // namespace px
