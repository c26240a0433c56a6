#include "functions/case_convert.h"

#include "runner/kinds.h"

namespace px {
namespace {

// Only the 26 ASCII letters move, whatever the byte's place: a trail byte of
// a double-byte character that is a letter changes as well.
template <unsigned char From, unsigned char To>
StringDictRes ShiftLetters(StringDictRes& res, TextScratch& scratch) {
  auto* eng = reinterpret_cast<unsigned char*>(res.eng);
  bool shifted = false;
  for (uint32_t i = 0; i < res.engLength; ++i) {
    const unsigned char c = eng[i];
    if (c >= From && c <= From + 25) {
      eng[i] = static_cast<unsigned char>(c - From + To);
      shifted = true;
    }
  }
  if (shifted) scratch.MarkChanged();
  return res;
}

constexpr RewriteRule kLower{.rewrite = ShiftLetters<'A', 'a'>};
constexpr RewriteRule kUpper{.rewrite = ShiftLetters<'a', 'A'>};

}  // namespace

const FunctionJob kLowerCaseEng{
    {.question = "需要开始 整理资源，把ENG部分的资源 转换成小写字母 吗？",
     .startLine = "开始 整理资源，把ENG部分的资源 转换成小写字母 ……\r\n",
     .header = "功能号07：整理资源，把ENG部分的资源 转换成小写字母。",
     .done = "整理资源，把ENG部分的资源 转换成小写字母 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kLower>};

const FunctionJob kUpperCaseEng{
    // Function 08 keeps both inputs of dictionary 02 disabled too.
    {.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
     .question = "需要开始 整理资源，把ENG部分的资源 转换成大写字母 吗？",
     .startLine = "开始 整理资源，把ENG部分的资源 转换成大写字母 ……\r\n",
     .header = "功能号08：整理资源，把ENG部分的资源 转换成大写字母。",
     .done = "整理资源，把ENG部分的资源 转换成大写字母。 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kUpper>};

}  // namespace px
