#include "functions/escape_form.h"

#include "dict/byte_rules.h"
#include "dict/text_routines.h"
#include "runner/kinds.h"

namespace px {
namespace {

// Tab, LF, CR and 0x20..0x7F stay; the backslash among them.
bool IsPlain(unsigned char b) { return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7F); }

// The n bytes of `text` at `out`, each that is not plain as its escape;
// returns the end.
char* PutEscaped(const unsigned char* text, size_t n, char* out) {
  for (size_t i = 0; i < n; ++i) {
    if (IsPlain(text[i]))
      *out++ = static_cast<char>(text[i]);
    else
      out = PutEscape(out, text[i]);
  }
  return out;
}

StringDictRes EscapeEng(StringDictRes& res, TextScratch& scratch) {
  char* const begin = scratch.Room(size_t{res.engLength} * kEscapeLength);
  return WithEng(res, begin, PutEscaped(reinterpret_cast<const unsigned char*>(res.eng), res.engLength, begin));
}

// Byte by byte, with no knowledge of double-byte characters. After "\x"
// the next two bytes are always consumed, digits or not; a value of 0 writes
// nothing. The result is never longer than the text, so it is written in
// place.
void Unescape(char* text, uint32_t& length) {
  const size_t n = length;
  size_t p = 0, w = 0;
  while (p < n) {
    if (text[p] == '\\' && p + 1 < n && text[p + 1] == 'x') {
      // The digits that are there, as HexToValue reads them: an escape cut
      // short by the end of the text reads fewer.
      char digits[3] = {};
      for (size_t k = 0; k < 2 && p + 2 + k < n; ++k) digits[k] = text[p + 2 + k];
      const uint32_t value = HexToValue(digits);
      if (value != 0) text[w++] = static_cast<char>(value);
      p += 4;
    } else {
      text[w++] = text[p++];
    }
  }
  if (w < n) text[w] = '\0';
  length = static_cast<uint32_t>(w);
}

StringDictRes UnescapeEngChi(StringDictRes& res, TextScratch&) {
  Unescape(res.eng, res.engLength);
  Unescape(res.chi, res.chiLength);
  return res;
}

constexpr RewriteRule kEscape{.rewrite = EscapeEng};
// Decoded in place before anything is written: an escape always shortens
// its text.
constexpr RewriteRule kUnescape{.rewrite = UnescapeEngChi, .at = RewriteRule::At::Pass, .headerLine = true};

}  // namespace

const FunctionJob kEscapeEng{
    {.question = "需要开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 吗？",
     .startLine = "开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 ……\r\n",
     .header = "功能号10：整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串。",
     .done =
         "整理资源，把ENG、CHI两部分的资源中非显示字符转换成\\x模式 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kEscape>};

const FunctionJob kUnescapeEngChi{
    {.question = "需要开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 吗？",
     .startLine = "开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 ……\r\n",
     .header = "功能号11：整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态。",
     .done = "整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 完成！\r\n保存到文件：%s\r\n"
             "资源总数量：%d\r\n"},
    RewriteEach<kUnescape>};

}  // namespace px
