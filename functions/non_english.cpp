#include "functions/non_english.h"

#include <vector>

#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/text_routines.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 整理资源，去除非英文资源 吗？";
constexpr const char* kStartLine = "开始 整理资源，去除非英文资源 ……\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n功能号01：整理资源，去除非英文资源（暂）。\r\n\r\n\r\n";
constexpr const char* kDoneText = "整理资源，去除非英文资源 完成！\r\n保存到文件：%s\r\n";

constexpr InputSet kLocked = kAlwaysLocked | kDict02Edit | kDict02Browse;

}  // namespace

bool LooksEnglish(std::string_view eng) {
  uint32_t run = 0;
  uint32_t longest = 0;
  bool blank = false;
  for (unsigned char c : eng) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      if (++run > longest) longest = run;
    } else {
      run = 0;
      if (c == ' ') blank = true;
    }
    // Neither value ever falls back, so the answer is known here.
    if (longest > 2 && blank) return true;
  }
  return false;
}

uint32_t RunNonEnglish(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  // The survivors are written straight from dictionary 01 by their places:
  // the same bytes as copies appended to a second store, without copying.
  BigVector<uint32_t> kept;
  for (uint32_t i = 0; i < count; ++i) {
    StringDictRes& res = (*source)[i];
    res.eng = TrimBlanks(res.eng, &res.engLength);
    if (LooksEnglish({res.eng, res.engLength})) kept.push_back(i);
    progress.Step(i, NextWindow::FromCurrent);
  }
  progress.Finish();

  const auto now = frame.Port().Now();
  const std::string header = RunHeader(kHeader, now);
  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    return SaveEntries(out, source->View(), kept, now);
  });
  if (!written) return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output->c_str()));
  return 1;
}

}  // namespace px
