#include "functions/remark_valid_filters.h"

#include <span>
#include <string>
#include <vector>

#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/two_threads.h"
#include "dict/text_routines.h"
#include "dict/keyword_matcher.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kStartLine = "开始 整理资源 ……\r\n";
constexpr const char* kDoneText = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n\r\n";

namespace remark_filter {
constexpr const char* kQuestion =
    "需要开始 整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，"
    "输出剩余的到新资源，源文件不做改动 吗？";
constexpr const char* kTallyLine = "去除相同资源 完成，处理后剩余的资源数量：%d\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号24：整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，"
    "输出剩余的到新资源，源文件不做改动。\r\n\r\n\r\n";
}  // namespace remark_filter

namespace valid_filter {
constexpr const char* kBadSection = "用户指定的标记不合法，不是“ENG、CHI、Remark00”之一。";
constexpr const char* kQuestion =
    "需要开始 功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，"
    "输出剩余的到新资源，源文件不做改动 吗？";
constexpr const char* kTallyLine = "数据处理完成，处理后剩余的资源数量：%d\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，"
    "输出剩余的到新资源，源文件不做改动。\r\n\r\n\r\n";
}  // namespace valid_filter

// Marks the entries whose Remark00 holds a key, on two threads (the matcher
// is only read).
void FindRemarkMatches(std::span<const StringDictRes> entries, const KeywordMatcher& matcher,
                       BigVector<char>& drop) {
  InTwoHalves(static_cast<uint32_t>(entries.size()), [&](uint32_t begin, uint32_t end) {
    matcher.ForEachText(
        begin, end, [&](uint32_t i) { return std::string_view(entries[i].remark00, entries[i].remark00Length); },
        [&](uint32_t i, bool found) { drop[i] = found ? 1 : 0; });
  });
}

// The end of both functions: the kept entries of dictionary 01, written by
// their places (the same bytes as copies appended to a second store).
uint32_t WriteKept(RunFrame& frame, ProgressChunk& progress, const std::string& output,
                   const PXCStringDict& source, const BigVector<uint32_t>& kept, const char* tallyLine,
                   const char* headerFormat) {
  progress.Finish();
  frame.LogAppend(Format(tallyLine, static_cast<int>(kept.size())));
  frame.LogAppend(text::kSavingLine);
  const auto now = frame.Port().Now();
  const std::string header = RunHeader(headerFormat, now);
  const bool written = frame.WriteOutput(output, [&](OutputFile& out) {
    out.Write(header);
    return SaveEntries(out, source.View(), kept, now);
  });
  if (!written) return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output.c_str()));
  return 1;
}

}  // namespace

bool HasValidChar(std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0x81 && i + 1 < n && static_cast<unsigned char>(text[i + 1]) >= 0x40) return true;
  }
  return false;
}

uint32_t RunRemarkFilter(JobContext* context) {
  using namespace remark_filter;
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (source == nullptr) return 1;
  PXCStringDict* keys = frame.LoadDict(DictSource::Dict02, text::kLoadFailed02);
  if (keys == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count, text::kCountLine01);
  if (!frame.Confirm(kQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput(kTxtSaveDialog, true);
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  // An empty key occurs in every remark, so it drops every entry; the other
  // keys go into one automaton that answers "does any key occur" in a
  // single pass over a remark, the same answer as trying them in turn.
  bool emptyKey = false;
  std::vector<std::string_view> remarks;
  remarks.reserve(keys->Count());
  for (const StringDictRes& key : keys->View()) {
    if (key.remark00Length == 0) emptyKey = true;
    remarks.emplace_back(key.remark00, key.remark00Length);
  }
  BigVector<char> drop(count, emptyKey ? 1 : 0);
  if (!emptyKey) {
    const KeywordMatcher matcher(remarks);
    FindRemarkMatches(source->View(), matcher, drop);
  }
  BigVector<uint32_t> kept;
  for (uint32_t i = 0; i < count; ++i) {
    progress.Step(i, NextWindow::AfterCurrent);
    if (!drop[i]) kept.push_back(i);
  }
  return WriteKept(frame, progress, *output, *source, kept, kTallyLine, kHeader);
}

uint32_t RunValidCharFilter(JobContext* context) {
  using namespace valid_filter;
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (source == nullptr) return 1;
  const std::string name = frame.Dict02Text();
  uint32_t StringDictRes::*length = nullptr;
  char* StringDictRes::*section = nullptr;
  if (EqualIgnoringAsciiCase(name, "ENG")) {
    section = &StringDictRes::eng;
    length = &StringDictRes::engLength;
  } else if (EqualIgnoringAsciiCase(name, "CHI")) {
    section = &StringDictRes::chi;
    length = &StringDictRes::chiLength;
  } else if (EqualIgnoringAsciiCase(name, "Remark00")) {
    section = &StringDictRes::remark00;
    length = &StringDictRes::remark00Length;
  } else {
    frame.Fail(kBadSection);
    return 1;
  }
  const uint32_t count = source->Count();
  frame.ShowCount(count, text::kCountLine01);
  if (!frame.Confirm(kQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  BigVector<uint32_t> kept;
  for (uint32_t i = 0; i < count; ++i) {
    progress.Before(i);
    const StringDictRes& res = (*source)[i];
    if (HasValidChar({res.*section, res.*length})) kept.push_back(i);
  }
  return WriteKept(frame, progress, *output, *source, kept, kTallyLine, kHeader);
}

}  // namespace px
