#include "functions/identity_rules.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

namespace clear_same {
constexpr const char* kQuestion = "需要开始 整理资源，整理 ENG 和 CHI 完全相同的资源 吗？";
constexpr const char* kStartLine = "开始 整理资源，整理 ENG 和 CHI 完全相同的资源 ……\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n功能号03：整理资源，整理 ENG 和 CHI 完全相同的资源\r\n\r\n\r\n";
constexpr const char* kDoneText = "整理资源，整理 ENG 和 CHI 完全相同的资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
}  // namespace clear_same

namespace fill_empty {
constexpr const char* kQuestion = "需要开始 整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。 吗？";
constexpr const char* kStartLine = "开始 整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同 ……\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号09：整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。\r\n\r\n\r\n";
constexpr const char* kDoneText =
    "整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
}  // namespace fill_empty

namespace drop_untranslated {
constexpr const char* kQuestion =
    "需要开始 整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的 吗？";
constexpr const char* kStartLine = "开始 输出新资源 ……\r\n";
constexpr const char* kTallyLine = "功能号20已完成，处理的资源数量：%d\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号20：整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的。\r\n\r\n\r\n";
constexpr const char* kDoneText = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n资源的数量：%d\r\n";
}  // namespace drop_untranslated

}  // namespace

bool EngEqualsChi(const StringDictRes& res) {
  return res.engLength == res.chiLength &&
         (res.engLength == 0 || std::memcmp(res.eng, res.chi, res.engLength) == 0);
}

uint32_t RunClearSameChi(JobContext* context) {
  using namespace clear_same;
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  for (uint32_t i = 0; i < count; ++i) {
    StringDictRes& res = (*source)[i];
    if (EngEqualsChi(res)) res.chiLength = 0;
    progress.Step(i, NextWindow::FromCurrent);
  }
  progress.Finish();

  frame.LogAppend(text::kSavingLine);
  const std::string header = RunHeader(kHeader, frame.Port().Now());
  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    return SaveEntriesBreakAfter(out, source->View());
  });
  if (!written) return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output->c_str(), static_cast<int>(count)));
  return 1;
}

uint32_t RunFillEmptyChi(JobContext* context) {
  using namespace fill_empty;
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  for (uint32_t i = 0; i < count; ++i) {
    StringDictRes& res = (*source)[i];
    // The entry's CHI simply shares its ENG bytes: both stay in place and
    // are only read from here on, so no copy is needed.
    if (res.chiLength == 0) {
      res.chi = res.eng;
      res.chiLength = res.engLength;
    }
    progress.Step(i, NextWindow::FromCurrent);
  }
  progress.Finish();

  const auto now = frame.Port().Now();
  const std::string header = RunHeader(kHeader, now);
  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    return source->SaveToTXTFileA(out, now);
  });
  if (!written) return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output->c_str(), static_cast<int>(count)));
  return 1;
}

uint32_t RunDropUntranslated(JobContext* context) {
  using namespace drop_untranslated;
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked | kDict02Edit | kDict02Browse);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  BigVector<uint32_t> kept;
  for (uint32_t i = 0; i < count; ++i) {
    const StringDictRes& res = (*source)[i];
    if (res.engLength == 0 || res.chiLength == 0 || EngEqualsChi(res)) continue;
    kept.push_back(i);
    // Only kept entries move the bar; a new window spans the entries after
    // this one.
    progress.Step(i, NextWindow::AfterCurrent);
  }
  progress.Finish();
  frame.LogAppend(Format(kTallyLine, static_cast<int>(count)));

  frame.LogAppend(text::kSavingLine);
  const auto now = frame.Port().Now();
  const std::string header = RunHeader(kHeader, now);
  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    return SaveEntries(out, source->View(), kept, now);
  });
  if (!written) return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output->c_str(), static_cast<int>(kept.size())));
  return 1;
}

}  // namespace px
