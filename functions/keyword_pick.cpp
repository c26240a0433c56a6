#include "functions/keyword_pick.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/two_threads.h"
#include "dict/keyword_matcher.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kEngQuestion =
    "需要开始 整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 吗？";
constexpr const char* kEngStartLine =
    "开始 整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 ……\r\n";
constexpr const char* kEngHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号13：整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动。\r\n"
    "功能号13就是将 字典02 中ENG部分的字符串作为关键字，在字典01的ENG部分中查找关键字，"
    "如果找到，则将此组资源输出到指定的文件中。源文件不做任何改动。\r\n\r\n\r\n";
constexpr const char* kEngDone =
    "整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 完成！\r\n保存到文件：%s\r\n"
    "资源总数量：%d\r\n";

constexpr const char* kSectionQuestion =
    "需要开始 根据字典02中的内容，对字典01中的内容做专门挑拣输出，源文件不做改动 吗？";
constexpr const char* kSectionStartLine = "开始 整理资源 ……\r\n";
constexpr const char* kSectionPickedLine = "完成，处理后剩余的资源数量：%d\r\n";
constexpr const char* kSectionHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号14：整理资源，根据字典02中的内容，对字典01中的内容做专门挑拣输出。\r\n\r\n\r\n";
constexpr const char* kSectionDone = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n\r\n";

using Section = std::string_view (*)(const StringDictRes&);
std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }
std::string_view ChiOf(const StringDictRes& res) { return {res.chi, res.chiLength}; }
std::string_view RemarkOf(const StringDictRes& res) { return {res.remark00, res.remark00Length}; }

std::vector<std::string_view> Keywords(const PXCStringDict& dict, Section section) {
  std::vector<std::string_view> keywords;
  keywords.reserve(dict.Count());
  for (const StringDictRes& res : dict.View()) keywords.push_back(section(res));
  return keywords;
}

// Picked entries go out unchanged and in their order, renumbered, after the
// function's header and the writer's own header line.
bool WritePicked(RunFrame& frame, const std::string& path, const char* headerFormat, const PXCStringDict& dict01,
                 const BigVector<uint32_t>& picked) {
  const auto now = frame.Port().Now();
  const std::string header = RunHeader(headerFormat, now);
  return frame.WriteOutput(path, [&](OutputFile& out) {
    out.Write(header);
    return SaveEntries(out, dict01.View(), picked, now);
  });
}

}  // namespace

uint32_t RunPickByEngKeywords(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  // Button 1002 stays enabled during this run.
  RunFrame frame(*context, kAlwaysLocked | kDict02Edit);

  PXCStringDict* dict01 = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (dict01 == nullptr) return 1;
  PXCStringDict* dict02 = frame.LoadDict(DictSource::Dict02, text::kLoadFailed02);
  if (dict02 == nullptr) return 1;
  frame.ShowCount(dict02->Count());
  if (!frame.Confirm(kEngQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput(kTxtSaveDialog, true);
  if (!output) return 1;

  const uint32_t count = dict01->Count();
  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kEngStartLine);
  // An empty keyword is contained in every text, so one of them picks every
  // entry; otherwise each ENG is scanned once for all keywords together.
  const std::vector<std::string_view> keywords = Keywords(*dict02, EngOf);
  bool pickAll = false;
  for (std::string_view keyword : keywords) pickAll = pickAll || keyword.empty();
  const KeywordMatcher matcher(keywords);
  BigVector<char> holds(count, 1);
  if (!pickAll)
    InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      matcher.ForEachText(
          begin, end, [&](uint32_t i) { return EngOf((*dict01)[i]); },
          [&](uint32_t i, bool found) { holds[i] = found; });
    });
  BigVector<uint32_t> picked;
  for (uint32_t i = 0; i < count; ++i) {
    progress.Step(i, NextWindow::FromCurrent);
    if (holds[i]) picked.push_back(i);
  }
  progress.Finish();

  if (!WritePicked(frame, *output, kEngHeader, *dict01, picked)) return 1;
  progress.Finish();
  frame.Report(Format(kEngDone, output->c_str(), static_cast<int>(count)));
  return 1;
}

uint32_t RunPickBySectionKeywords(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  // Edit 1003 and button 1002 stay enabled during this run.
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* dict01 = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (dict01 == nullptr) return 1;
  PXCStringDict* dict02 = frame.LoadDict(DictSource::Dict02, text::kLoadFailed02);
  if (dict02 == nullptr) return 1;
  const uint32_t count = dict01->Count();
  frame.ShowCount(count, text::kCountLine01);
  if (!frame.Confirm(kSectionQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput(kTxtSaveDialog, true);
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kSectionStartLine);
  // Each section is searched only for the same section's keywords, and an
  // empty keyword picks nothing, so an entry is picked when any of its three
  // texts holds any non-empty keyword of its section.
  const KeywordMatcher engMatcher(Keywords(*dict02, EngOf));
  const KeywordMatcher chiMatcher(Keywords(*dict02, ChiOf));
  const KeywordMatcher remarkMatcher(Keywords(*dict02, RemarkOf));
  // One section at a time, each text walked side by side with others; a
  // later section skips the entries that an earlier one picked.
  BigVector<char> holds(count, 0);
  InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
    auto mark = [&](uint32_t i, bool found) { holds[i] = holds[i] || found; };
    const std::pair<const KeywordMatcher*, Section> sections[] = {
        {&engMatcher, EngOf}, {&chiMatcher, ChiOf}, {&remarkMatcher, RemarkOf}};
    for (const auto& [matcher, section] : sections) {
      if (matcher->Empty()) continue;
      matcher->ForEachText(
          begin, end,
          [&, section = section](uint32_t i) { return holds[i] ? std::string_view() : section((*dict01)[i]); },
          mark);
    }
  });
  BigVector<uint32_t> picked;
  for (uint32_t i = 0; i < count; ++i) {
    progress.Step(i, NextWindow::AfterCurrent);
    if (holds[i]) picked.push_back(i);
  }
  progress.Finish();
  frame.LogAppend(Format(kSectionPickedLine, static_cast<int>(picked.size())));

  frame.LogAppend(text::kSavingLine);
  if (!WritePicked(frame, *output, kSectionHeader, *dict01, picked)) return 1;
  progress.Finish();
  frame.Report(Format(kSectionDone, output->c_str()));
  return 1;
}

}  // namespace px
