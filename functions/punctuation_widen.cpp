#include "functions/punctuation_widen.h"

#include <array>
#include <cstring>
#include <string>

#include "runner/kinds.h"

namespace px {
namespace {

// Checked once the count is shown.
std::optional<std::string> CheckKeywords(Job& job) {
  const std::string keywords = job.ParamGbk();
  if (keywords.empty()) return "字典02 中的关键字是空的！";
  // 0x80 would widen to A3 00, which ends the text where it stands.
  if (keywords.find('\x80') != std::string::npos) return "字典02 中的关键字含有字节 0x80，它没有全角形式！";
  return std::nullopt;
}

using ByteSet = std::array<bool, 256>;

bool AsciiAlnum(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool AsciiLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool OneOf(const char* set, unsigned char c) { return c != 0 && std::strchr(set, c) != nullptr; }

// The length of a printf conversion at t[i] ("%", an optional "n$", flags,
// a width, a precision, a length and the conversion), or 0.
size_t PrintfLength(const unsigned char* t, size_t i, size_t n) {
  auto digits = [&](size_t at) {
    while (at < n && t[at] >= '0' && t[at] <= '9') ++at;
    return at;
  };
  size_t at = i + 1;
  if (at < n && t[at] == '%') return 2;
  if (const size_t end = digits(at); end > at && end < n && t[end] == '$') at = end + 1;
  while (at < n && (t[at] == '-' || t[at] == '+' || t[at] == '#' || t[at] == '0')) ++at;
  if (at < n && t[at] == '*')
    ++at;
  else
    at = digits(at);
  if (at < n && t[at] == '.') {
    ++at;
    if (at < n && t[at] == '*')
      ++at;
    else
      at = digits(at);
  }
  if (at + 1 < n && ((t[at] == 'h' && t[at + 1] == 'h') || (t[at] == 'l' && t[at + 1] == 'l')))
    at += 2;
  else if (at < n && OneOf("hlLzjtq", t[at]))
    ++at;
  if (at < n && OneOf("diouxXeEfgGcspn", t[at])) return at + 1 - i;
  return 0;
}

// The length of "{name}" or "{name:format}" at t[i], or 0.
size_t BraceLength(const unsigned char* t, size_t i, size_t n) {
  size_t at = i + 1;
  while (at < n && (AsciiAlnum(t[at]) || t[at] == '_')) ++at;
  if (at == i + 1 || at == n) return 0;
  if (t[at] == ':')
    while (++at < n && t[at] != '{' && t[at] != '}') {
    }
  return at < n && t[at] == '}' ? at + 1 - i : 0;
}

// The length of a tag ("<", an optional "/", a letter, anything but "<"
// and ">", then ">") at t[i], or 0.
size_t TagLength(const unsigned char* t, size_t i, size_t n) {
  size_t at = i + 1;
  if (at < n && t[at] == '/') ++at;
  if (at == n || !AsciiLetter(t[at])) return 0;
  while (++at < n && t[at] != '<' && t[at] != '>') {
  }
  return at < n && t[at] == '>' ? at + 1 - i : 0;
}

// What a game parses stays as it is: GBK characters whole (a trail byte is
// never widened), printf conversions, brace placeholders, tags, a backslash
// with the byte after it, and a listed byte between ASCII letters or digits
// (numbers, versions, file names, times). Every other listed byte c becomes
// A3 and (c + 0x80) mod 256. Writes the n bytes of `chi` so at `out`;
// returns the end.
char* PutWidened(const unsigned char* chi, size_t n, const ByteSet& listed, char* out) {
  bool afterAlnum = false;  // the previous character is a single-byte ASCII letter or digit
  for (size_t i = 0; i < n;) {
    const unsigned char c = chi[i];
    size_t whole = 0;
    if (c >= 0x81 && c <= 0xFE && i + 1 < n && chi[i + 1] >= 0x40 && chi[i + 1] <= 0xFE && chi[i + 1] != 0x7F)
      whole = 2;
    else if (c == '%')
      whole = PrintfLength(chi, i, n);
    else if (c == '{')
      whole = BraceLength(chi, i, n);
    else if (c == '<')
      whole = TagLength(chi, i, n);
    else if (c == '\\' && i + 1 < n)
      whole = 2;
    if (whole != 0) {
      std::memcpy(out, chi + i, whole);
      out += whole;
      i += whole;
      afterAlnum = c < 0x80 && AsciiAlnum(chi[i - 1]);  // a GBK character is none
      continue;
    }
    if (listed[c] && !(afterAlnum && i + 1 < n && AsciiAlnum(chi[i + 1]))) {
      *out++ = static_cast<char>(0xA3);
      *out++ = static_cast<char>((c + 0x80) & 0xFF);
    } else {
      *out++ = static_cast<char>(c);
    }
    afterAlnum = AsciiAlnum(c);
    ++i;
  }
  return out;
}

StringDictRes Widen(const StringDictRes& res, const ByteSet& listed, TextScratch& scratch) {
  char* const begin = scratch.Room(2 * size_t{res.chiLength});
  return WithChi(res, begin, PutWidened(reinterpret_cast<const unsigned char*>(res.chi), res.chiLength, listed, begin));
}

RewriteRule::Rewriter WidenListed(Job& job) {
  ByteSet listed{};
  for (char c : job.ParamGbk()) listed[static_cast<unsigned char>(c)] = true;
  return [listed](StringDictRes& res, TextScratch& scratch) { return Widen(res, listed, scratch); };
}
constexpr RewriteRule kWiden{.prepare = WidenListed};

}  // namespace

const FunctionJob kWidenPunctuation{
    {.locked = kAlwaysLocked | kDict02Edit,
     .dict02 = Dict02Role::Parameter,
     .check = CheckKeywords,
     .checkAt = CheckAt::AfterCount,
     .question = "需要开始 整理资源，把CHI资源中的半角标点符号改为全角 吗？",
     .startLine = "开始 整理资源，把CHI资源中的半角标点符号改为全角 ……\r\n",
     .header = "功能号12：整理资源，把CHI资源中的半角标点符号改为全角。",
     .done = "整理资源，把CHI资源中的半角标点符号改为全角 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kWiden>};

}  // namespace px
