#include "functions/non_english.h"

#include <optional>
#include <utility>

#include "dict/huge_page_allocator.h"
#include "dict/text_routines.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 整理资源，去除非英文资源 吗？";
constexpr const char* kStartLine = "开始 整理资源，去除非英文资源 ……\r\n";
constexpr const char* kHeader = "功能号01：整理资源，去除非英文资源（暂）。";
constexpr const char* kDoneText = "整理资源，去除非英文资源 完成！\r\n保存到文件：%s\r\n";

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

namespace {

std::optional<Produce> NonEnglish(Job& job) {
  PXCStringDict& source = job.Dict01();
  // The survivors are written straight from dictionary 01 by their places:
  // the same bytes as copies appended to a second store, without copying.
  BigVector<uint32_t> kept;
  for (uint32_t i = 0; i < source.Count(); ++i) {
    StringDictRes& res = source[i];
    res.eng = TrimBlanks(res.eng, &res.engLength);
    if (LooksEnglish({res.eng, res.engLength})) kept.push_back(i);
    job.Progress().Step(i, NextWindow::FromCurrent);
  }
  job.Progress().Finish();
  const auto written = static_cast<uint32_t>(kept.size());
  return job.WriteEntries(std::move(kept), written);
}

}  // namespace

const FunctionJob kNonEnglish{{.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
                               .loadFailed01 = text::kLoadFailed,
                               .question = kQuestion,
                               .startLine = kStartLine,
                               .header = kHeader,
                               .done = kDoneText},
                              NonEnglish};

}  // namespace px
