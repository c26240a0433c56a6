/*
 * Tests ENG in one pass over its bytes and makes that test the keep rule of a dictionary job,
 * trimming the text in the entry itself first.
 */
#include "functions/non_english.h"

#include <optional>
#include <utility>

#include "dict/huge_page_allocator.h"
#include "dict/text_routines.h"
#include "runner/kinds.h"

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
  for (const char ch : eng) {
    const auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) {
      // The longest run outlives a reset: "OK then" has run 2, then 0 at the blank, and passes at
      // the "e" with run 3.
      if (++run > longest) longest = run;
    } else {
      run = 0;
      if (c == ' ') blank = true;
    }
    // Neither value ever falls back, so the answer is known here.
    if (longest > 2 && blank) return true;
  }
  // Reached by empty text, by a single word such as "Start", and by "a bc d", whose longest run is
  // 2.
  return false;
}

namespace {

// ENG is written trimmed.
bool TrimmedLooksEnglish(StringDictRes& res) {
  // Trim before testing, or the outer blank of "Start " would count as the blank between words.
  res.eng = TrimBlanks(res.eng, &res.engLength);
  return LooksEnglish({res.eng, res.engLength});
}

constexpr KeepRule kEnglish{.keep = TrimmedLooksEnglish};

}  // namespace

const FunctionJob kNonEnglish{{.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
                               .loadFailed01 = text::kLoadFailed,
                               .question = kQuestion,
                               .startLine = kStartLine,
                               .header = kHeader,
                               .done = kDoneText},
                              KeepEach<kEnglish>};

}  // namespace px
