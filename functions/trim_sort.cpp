#include "functions/trim_sort.h"

#include <string_view>
#include <unordered_set>

#include "dict/format.h"
#include "dict/text_routines.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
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
constexpr const char* kRepeatHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号00：整理资源，去前后空格、查重、排序。\r\n查重后资源文件。\r\n\r\n\r\n";
constexpr const char* kSortHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号00：整理资源，去前后空格、查重、排序。\r\n查重、排序后资源文件。\r\n\r\n\r\n";

bool WriteDict(RunFrame& frame, const std::string& path, const char* header, const PXCStringDict& store) {
  return frame.WriteOutput(path, [&](OutputFile& out) {
    out.Write(RunHeader(header, frame.Port().Now()));
    return store.SaveToTXTFileA(out, frame.Port().Now());
  });
}

}  // namespace

uint32_t RunTrimSort(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed);
  if (source == nullptr) return 1;
  if (!frame.Confirm(kQuestion)) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);

  // The survivors keep pointing into the loaded file's bytes: both outputs
  // are views of dictionary 01, so no text is copied.
  PXCStringDict& fileOrder = frame.NewStore();
  PXCStringDict& sorted = frame.NewStore();

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  // A set of the trimmed ENG texts seen so far finds the repeats in one pass;
  // the sorted store is then ordered by one sort instead of n insertions.
  std::unordered_set<std::string_view> seen;
  seen.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    progress.Before(i);
    StringDictRes& res = (*source)[i];
    res.eng = TrimBlanks(res.eng, &res.engLength);
    if (res.engLength == 0) continue;
    if (!seen.insert(std::string_view(res.eng, res.engLength)).second) continue;
    fileOrder.AppendResRef(res);
  }
  progress.Finish();
  frame.LogAppend(Format(kTallyLine, static_cast<int>(count)));

  for (const StringDictRes& res : fileOrder.View()) sorted.AppendResRef(res);
  sorted.SortByENG();

  frame.LogAppend(text::kSavingLine);
  const std::string base = frame.Dict01Text();
  const std::string repeatPath = Format("%s.repeat.txt", base.c_str());
  const std::string sortPath = Format("%s.sort.txt", base.c_str());
  if (!WriteDict(frame, repeatPath, kRepeatHeader, fileOrder)) return 1;
  if (!WriteDict(frame, sortPath, kSortHeader, sorted)) return 1;
  progress.Finish();

  frame.Report(Format(kDoneText, repeatPath.c_str(), sortPath.c_str()));
  return 1;
}

}  // namespace px
