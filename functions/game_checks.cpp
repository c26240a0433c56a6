#include "functions/game_checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dict/byte_rules.h"
#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "os/memory.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr const char* kQuestion =
    "需要开始 检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），"
    "输出有问题的资源，源文件不做改动 吗？";
constexpr const char* kStartLine = "开始 检查资源 ……\r\n";
constexpr const char* kHeader =
    "功能号44：检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），"
    "输出有问题的资源，源文件不做改动。";
constexpr const char* kDone = "保存有问题的资源 完成！\r\n保存到文件：%s\r\n资源的数量：%d\r\n";
constexpr const char* kCheckedLine = "检查资源 完成，检查了CHI不为空的资源：%d\r\n";
constexpr const char* kTallyLines[kGameCheckCount] = {
    "  占位符（%%s、%%d 等）不一致：%d\r\n",
    "  花括号占位符（{0} 等）不一致：%d\r\n",
    "  标签（<b>、[b] 等）不一致：%d\r\n",
    "  换行不一致：%d\r\n",
    "  首尾空白不一致：%d\r\n",
    "  转义（\\n、\\xNN 等）不一致：%d\r\n",
    "  控制字符（0x01－0x1F）不一致：%d\r\n",
};
constexpr const char* kFlaggedLine = "有问题的资源数量：%d\r\n";

// The words of the reasons, in GBK as the output file holds them.
struct Words {
  std::string printfs = Utf8ToGbk("占位符不一致：");
  std::string braces = Utf8ToGbk("花括号占位符不一致：");
  std::string tags = Utf8ToGbk("标签不一致：");
  std::string escapes = Utf8ToGbk("转义不一致：");
  std::string controls = Utf8ToGbk("控制字符不一致：");
  std::string engHas = Utf8ToGbk("ENG有 ");
  std::string engNone = Utf8ToGbk("ENG没有");
  std::string chiHas = Utf8ToGbk("，CHI有 ");
  std::string chiNone = Utf8ToGbk("，CHI没有");
  std::string missing = Utf8ToGbk("缺少 ");
  std::string extra = Utf8ToGbk("多出 ");
  std::string comma = Utf8ToGbk("，");
  std::string moreOpen = Utf8ToGbk(" ……（共");
  std::string moreClose = Utf8ToGbk("个）");
  std::string breakCount = Utf8ToGbk("换行数量不一致：ENG ");
  std::string breakCountChi = Utf8ToGbk("，CHI ");
  std::string endBreakEng = Utf8ToGbk("结尾换行不一致：ENG结尾有换行，CHI结尾没有");
  std::string endBreakChi = Utf8ToGbk("结尾换行不一致：ENG结尾没有换行，CHI结尾有");
  std::string leadBlankEng = Utf8ToGbk("开头空白不一致：ENG开头有空白，CHI开头没有");
  std::string leadBlankChi = Utf8ToGbk("开头空白不一致：ENG开头没有空白，CHI开头有");
  std::string trailBlankEng = Utf8ToGbk("结尾空白不一致：ENG结尾有空白，CHI结尾没有");
  std::string trailBlankChi = Utf8ToGbk("结尾空白不一致：ENG结尾没有空白，CHI结尾有");
  std::string number = Utf8ToGbk("原编号：");
};

const Words& Gbk() {
  static const Words words;
  return words;
}

// --- what a text holds ---------------------------------------------------------

struct Token {
  uint32_t begin, length;        // the bytes in the text
  uint32_t keyBegin, keyLength;  // what is compared, in Profile::keys
  // Printf: positional (%1$s) or named (%(name)s); braces: not the
  // automatic {} of Python and fmt. Those are compared as sets, the others
  // in order and count.
  bool numbered;
};

struct Profile {
  std::string_view text;
  std::vector<Token> printfs, braces, tags, escapes;
  std::string keys;
  std::vector<unsigned char> controls;
  uint32_t breaks = 0;
  bool endsWithBreak = false, leadingBlank = false, trailingBlank = false;

  void Reset(std::string_view t) {
    text = t;
    printfs.clear();
    braces.clear();
    tags.clear();
    escapes.clear();
    keys.clear();
    controls.clear();
    breaks = 0;
    endsWithBreak = leadingBlank = trailingBlank = false;
  }
  std::string_view Key(const Token& t) const { return {keys.data() + t.keyBegin, t.keyLength}; }
  std::string_view Text(const Token& t) const { return text.substr(t.begin, t.length); }
  // The token [begin, end) whose key is what was appended to keys since
  // keyBegin.
  void Add(std::vector<Token>& to, size_t begin, size_t end, size_t keyBegin, bool numbered) {
    to.push_back({static_cast<uint32_t>(begin), static_cast<uint32_t>(end - begin), static_cast<uint32_t>(keyBegin),
                  static_cast<uint32_t>(keys.size() - keyBegin), numbered});
  }
};

using Bytes = const unsigned char*;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(unsigned char c) { return IsDigit(c) || IsLetter(c) || c == '_'; }
int HexValue(unsigned char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
size_t SkipDigits(Bytes s, size_t n, size_t j) {
  while (j < n && IsDigit(s[j])) ++j;
  return j;
}
void Append(std::string& to, Bytes s, size_t begin, size_t end) {
  to.append(reinterpret_cast<const char*>(s) + begin, end - begin);
}
// The next character from j: two bytes for a GBK pair.
size_t NextChar(Bytes s, size_t n, size_t j) { return j + (GbkPairAt(s, n, j) ? 2 : 1); }

// A '*' width or precision at j takes an argument of its own ("*" or
// "*2$"), so it is part of what must match.
size_t StarArgument(Bytes s, size_t n, size_t j, std::string& key) {
  key += '*';
  const size_t k = SkipDigits(s, n, j + 1);
  if (k > j + 1 && k < n && s[k] == '$') {
    Append(key, s, j + 1, k + 1);
    return k + 1;
  }
  return j + 1;
}

// A printf conversion at s[i] == '%'. Its key keeps what decides the
// argument it takes: the position or name, any '*', the length modifier
// and the conversion. Flags, widths and precisions only change how it looks.
// A blank is no flag here: "50% of" is prose far more often than "% d".
size_t ScanPrintf(Bytes s, size_t n, size_t i, Profile& p) {
  size_t j = i + 1;
  if (j < n && s[j] == '%') return j + 1;
  const size_t keyBegin = p.keys.size();
  bool numbered = false;
  size_t k = SkipDigits(s, n, j);
  if (k > j && k < n && s[k] == '$' && s[j] != '0') {
    numbered = true;
    Append(p.keys, s, j, k + 1);
    j = k + 1;
  } else if (j < n && s[j] == '(') {
    k = j + 1;
    while (k < n && IsNameChar(s[k])) ++k;
    if (k > j + 1 && k < n && s[k] == ')') {
      numbered = true;
      Append(p.keys, s, j, k + 1);
      j = k + 1;
    }
  }
  while (j < n && (s[j] == '-' || s[j] == '+' || s[j] == '#' || s[j] == '0')) ++j;
  j = j < n && s[j] == '*' ? StarArgument(s, n, j, p.keys) : SkipDigits(s, n, j);
  if (j < n && s[j] == '.') {
    ++j;
    if (j < n && s[j] == '*') {
      p.keys += '.';
      j = StarArgument(s, n, j, p.keys);
    } else {
      j = SkipDigits(s, n, j);
    }
  }
  const size_t lengthBegin = j;
  if (j < n && (s[j] == 'h' || s[j] == 'l')) {
    j += j + 1 < n && s[j + 1] == s[j] ? 2 : 1;
  } else if (j < n && (s[j] == 'L' || s[j] == 'q' || s[j] == 'j' || s[j] == 'z' || s[j] == 't')) {
    ++j;
  } else if (j < n && s[j] == 'I') {
    ++j;
    if (j + 1 < n && ((s[j] == '6' && s[j + 1] == '4') || (s[j] == '3' && s[j + 1] == '2'))) j += 2;
  }
  constexpr std::string_view kConversions = "diouxXeEfFgGcspSC";
  if (j < n && kConversions.find(static_cast<char>(s[j])) != std::string_view::npos) {
    Append(p.keys, s, lengthBegin, j + 1);
    p.Add(p.printfs, i, j + 1, keyBegin, numbered);
    return j + 1;
  }
  p.keys.resize(keyBegin);
  return i + 1;
}

constexpr size_t kMaxBrace = 64;

// {0}, {1:N2}, {0,-8}, {name}, {}, {:>5}, {0!r}. The key is the index or
// name alone: a format after ':' may be localised (a date's order, say).
size_t ScanOpenBrace(Bytes s, size_t n, size_t i, Profile& p) {
  const size_t keyBegin = p.keys.size();
  if (i + 1 < n && s[i + 1] == '{') {
    p.keys += "{{";
    p.Add(p.braces, i, i + 2, keyBegin, true);
    return i + 2;
  }
  size_t j = i + 1;
  while (j < n && (IsNameChar(s[j]) || s[j] == '.')) ++j;
  const size_t nameEnd = j;
  if (j + 1 < n && s[j] == '!' && IsLetter(s[j + 1])) j += 2;
  if (j < n && s[j] == ',') {
    ++j;
    while (j < n && s[j] == ' ') ++j;
    if (j < n && s[j] == '-') ++j;
    const size_t digits = j;
    j = SkipDigits(s, n, j);
    if (j == digits) return i + 1;
  }
  if (j < n && s[j] == ':') {
    ++j;
    while (j < n && j - i < kMaxBrace && s[j] != '{' && s[j] != '}' && s[j] != '\r' && s[j] != '\n')
      j = NextChar(s, n, j);
  }
  if (j >= n || s[j] != '}' || j - i >= kMaxBrace) return i + 1;
  p.keys += '{';
  Append(p.keys, s, i + 1, nameEnd);
  p.keys += '}';
  p.Add(p.braces, i, j + 1, keyBegin, nameEnd > i + 1);
  return j + 1;
}

size_t ScanCloseBrace(Bytes s, size_t n, size_t i, Profile& p) {
  if (i + 1 >= n || s[i + 1] != '}') return i + 1;
  const size_t keyBegin = p.keys.size();
  p.keys += "}}";
  p.Add(p.braces, i, i + 2, keyBegin, true);
  return i + 2;
}

constexpr size_t kMaxTag = 256;

// <b>, </b>, <br/>, <color=#ff0000>, <font color="red">, <#ff0000>, and the
// same in square brackets. After the name comes the end, "/" and the end,
// '=' or a blank and attributes with an '='; so "<Press any key>" is prose,
// not a tag. The key is the whole tag: an attribute value is not translated.
// Returns the next byte after '<' or '[', so that a placeholder inside an
// attribute is found as well.
size_t ScanTag(Bytes s, size_t n, size_t i, Profile& p) {
  const unsigned char open = s[i], close = open == '<' ? '>' : ']';
  size_t j = i + 1;
  if (j < n && s[j] == '/') ++j;
  if (j >= n || !(IsLetter(s[j]) || s[j] == '#')) return i + 1;
  ++j;
  while (j < n && (IsNameChar(s[j]) || s[j] == '-' || s[j] == ':' || s[j] == '.')) ++j;
  if (j >= n) return i + 1;
  size_t end;
  if (s[j] == close) {
    end = j + 1;
  } else if (s[j] == '/' && j + 1 < n && s[j + 1] == close) {
    end = j + 2;
  } else if (s[j] == '=' || s[j] == ' ' || s[j] == '\t') {
    bool assigns = false;
    size_t k = j;
    while (k < n && k - i < kMaxTag && s[k] != close && s[k] != open && s[k] != '\r' && s[k] != '\n') {
      if (s[k] == '=') assigns = true;
      k = NextChar(s, n, k);
    }
    if (k >= n || s[k] != close || !assigns || k - i >= kMaxTag) return i + 1;
    end = k + 1;
  } else {
    return i + 1;
  }
  const size_t keyBegin = p.keys.size();
  Append(p.keys, s, i, end);
  p.Add(p.tags, i, end, keyBegin, false);
  return i + 1;
}

// \n, \t, \", \\ and the like, and \xNN. An \xNN of 0x80 or above is a byte
// of a character that function 10 wrote out in ENG, which the translation
// replaces; those below are control codes and ASCII that the game reads.
// \' is left out: it is the apostrophe of "don\'t", which a Chinese text
// has no use for.
size_t ScanEscape(Bytes s, size_t n, size_t i, Profile& p) {
  if (i + 1 >= n) return i + 1;
  const unsigned char d = s[i + 1];
  const size_t keyBegin = p.keys.size();
  if (d == 'x') {
    if (i + 3 >= n) return i + 1;
    const int high = HexValue(s[i + 2]), low = HexValue(s[i + 3]);
    if (high < 0 || low < 0) return i + 1;
    if (high < 8) {
      char written[kEscapeLength];
      p.keys.append(written, PutEscape(written, static_cast<unsigned char>(high * 16 + low)));
      p.Add(p.escapes, i, i + 4, keyBegin, false);
    }
    return i + 4;
  }
  constexpr std::string_view kEscaped = "ntr\"\\0abfv";
  if (kEscaped.find(static_cast<char>(d)) == std::string_view::npos) return i + 1;
  Append(p.keys, s, i, i + 2);
  p.Add(p.escapes, i, i + 2, keyBegin, false);
  return i + 2;
}

// Whether the text holds a byte that a token, a line break or a control
// code begins with (0x00..0x1F, '%', '{', '}', '<', '[', '\\'; ']', '>' and
// '$' only matter after one of these), trail bytes included. Most texts hold
// none, and then nothing but their ends needs looking at. Looking 16 bytes
// at a time takes a quarter off the function's own time on the bench
// dictionary, against a byte at a time.
bool HasMarks(Bytes s, size_t n) {
#if defined(__SSE2__)
  const __m128i below = _mm_set1_epi8(0x1F);
  const __m128i marks[] = {_mm_set1_epi8('%'), _mm_set1_epi8('{'), _mm_set1_epi8('}'),
                           _mm_set1_epi8('<'), _mm_set1_epi8('['), _mm_set1_epi8('\\')};
  const auto any = [&](__m128i v) {
    __m128i hits = _mm_cmpeq_epi8(_mm_min_epu8(v, below), v);  // 0x00..0x1F
    for (const __m128i& mark : marks) hits = _mm_or_si128(hits, _mm_cmpeq_epi8(v, mark));
    return _mm_movemask_epi8(hits) != 0;
  };
  if (n < 16) {
    // Most texts are short: one look at a copy padded with plain bytes.
    alignas(16) unsigned char padded[16];
    std::memset(padded, 'a', sizeof padded);
    std::memcpy(padded, s, n);
    return any(_mm_load_si128(reinterpret_cast<const __m128i*>(padded)));
  }
  size_t i = 0;
  for (; i + 16 <= n; i += 16)
    if (any(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)))) return true;
  // The last 16 bytes, overlapping what was seen.
  return i < n && any(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + n - 16)));
#else
  for (size_t i = 0; i < n; ++i)
    if (s[i] < 0x20 || s[i] == '%' || s[i] == '{' || s[i] == '}' || s[i] == '<' || s[i] == '[' || s[i] == '\\')
      return true;
  return false;
#endif
}

// Whether the text ends with a space, a tab or a full-width space. A byte
// below 0x81 is never a lead byte, so a character starts right after the
// last one of them; from there on every byte pairs with the next.
bool EndsWithBlank(Bytes s, size_t n) {
  if (s[n - 1] == ' ' || s[n - 1] == '\t') return true;
  if (n < 2 || s[n - 1] != 0xA1 || s[n - 2] != 0xA1) return false;
  size_t start = n;
  while (start > 0 && s[start - 1] >= 0x81 && s[start - 1] <= 0xFE) --start;
  return (n - start) % 2 == 0;
}

// One look at a text: the blanks at its ends, and when it holds a mark, one
// pass over its bytes for every token, line break and control code.
void Scan(std::string_view text, Profile& p) {
  p.Reset(text);
  const auto* s = reinterpret_cast<Bytes>(text.data());
  const size_t n = text.size();
  if (n == 0) return;
  p.leadingBlank = s[0] == ' ' || s[0] == '\t' || (n >= 2 && s[0] == 0xA1 && s[1] == 0xA1);
  p.trailingBlank = EndsWithBlank(s, n);
  p.endsWithBreak = s[n - 1] == '\r' || s[n - 1] == '\n';  // never a trail byte
  if (!HasMarks(s, n)) return;
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    if (c >= 0x80) {
      i = NextChar(s, n, i);
      continue;
    }
    switch (c) {
      case '%':
        i = ScanPrintf(s, n, i, p);
        break;
      case '{':
        i = ScanOpenBrace(s, n, i, p);
        break;
      case '}':
        i = ScanCloseBrace(s, n, i, p);
        break;
      case '<':
      case '[':
        i = ScanTag(s, n, i, p);
        break;
      case '\\':
        i = ScanEscape(s, n, i, p);
        break;
      case '\r':
        ++p.breaks;
        i += i + 1 < n && s[i + 1] == '\n' ? 2 : 1;
        break;
      case '\n':
        ++p.breaks;
        ++i;
        break;
      default:
        if (c < 0x20 && c != '\t') p.controls.push_back(c);
        ++i;
    }
  }
}

// --- the comparisons -------------------------------------------------------

constexpr size_t kListed = 12;

class Checker {
 public:
  void Scan(std::string_view eng, std::string_view chi) {
    px::Scan(eng, eng_);
    px::Scan(chi, chi_);
  }

  // Appends the reason lines of `check`; true when it failed.
  bool Append(GameCheck check, std::string& out) {
    switch (check) {
      case GameCheck::Printf:
        return Printfs(out);
      case GameCheck::Braces:
        return Braces(out);
      case GameCheck::Tags:
        return Tags(out);
      case GameCheck::LineBreaks:
        return LineBreaks(out);
      case GameCheck::EndBlanks:
        return EndBlanks(out);
      case GameCheck::Escapes:
        return Escapes(out);
      case GameCheck::Controls:
        return Controls(out);
    }
    return false;
  }

 private:
  using Keys = std::vector<std::string_view>;
  enum class Kind { All, Numbered, Unnumbered };

  static void KeysOf(const Profile& p, const std::vector<Token>& tokens, Kind kind, Keys& keys) {
    keys.clear();
    for (const Token& t : tokens)
      if (kind == Kind::All || t.numbered == (kind == Kind::Numbered)) keys.push_back(p.Key(t));
  }
  static void SortKeys(Keys& keys, bool unique) {
    std::sort(keys.begin(), keys.end());
    if (unique) keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  }

  // The unnumbered ones in the same order, the numbered ones as the same set.
  bool SameInOrderAndAsSet(std::vector<Token> Profile::*tokens, bool orderMatters) {
    KeysOf(eng_, eng_.*tokens, Kind::Unnumbered, a_);
    KeysOf(chi_, chi_.*tokens, Kind::Unnumbered, b_);
    if (!orderMatters) {
      SortKeys(a_, false);
      SortKeys(b_, false);
    }
    if (a_ != b_) return false;
    KeysOf(eng_, eng_.*tokens, Kind::Numbered, a_);
    KeysOf(chi_, chi_.*tokens, Kind::Numbered, b_);
    SortKeys(a_, true);
    SortKeys(b_, true);
    return a_ == b_;
  }
  bool SameMultiset(std::vector<Token> Profile::*tokens) {
    KeysOf(eng_, eng_.*tokens, Kind::All, a_);
    KeysOf(chi_, chi_.*tokens, Kind::All, b_);
    SortKeys(a_, false);
    SortKeys(b_, false);
    return a_ == b_;
  }

  // "ENG有 a b，CHI有 c" from the tokens as written, each side in its order.
  static void AppendList(std::string& out, const Profile& p, const std::vector<Token>& tokens) {
    for (size_t k = 0; k < tokens.size() && k < kListed; ++k) {
      if (k > 0) out += ' ';
      out += p.Text(tokens[k]);
    }
    AppendMore(out, tokens.size());
  }
  static void AppendMore(std::string& out, size_t count) {
    if (count <= kListed) return;
    out += Gbk().moreOpen;
    out += std::to_string(count);
    out += Gbk().moreClose;
  }
  void AppendSides(std::string& out, const std::string& title, std::vector<Token> Profile::*tokens) const {
    out += title;
    if ((eng_.*tokens).empty()) {
      out += Gbk().engNone;
    } else {
      out += Gbk().engHas;
      AppendList(out, eng_, eng_.*tokens);
    }
    if ((chi_.*tokens).empty()) {
      out += Gbk().chiNone;
    } else {
      out += Gbk().chiHas;
      AppendList(out, chi_, chi_.*tokens);
    }
    out += "\r\n";
  }

  bool Printfs(std::string& out) {
    if (eng_.printfs.empty() && chi_.printfs.empty()) return false;
    if (SameInOrderAndAsSet(&Profile::printfs, true)) return false;
    AppendSides(out, Gbk().printfs, &Profile::printfs);
    return true;
  }

  // The automatic {} are taken in order, but all look alike: their count
  // is what must match.
  bool Braces(std::string& out) {
    if (eng_.braces.empty() && chi_.braces.empty()) return false;
    if (SameInOrderAndAsSet(&Profile::braces, false)) return false;
    AppendSides(out, Gbk().braces, &Profile::braces);
    return true;
  }

  // Tags must match one for one; the reason names those missing from CHI
  // and those it added, each in the order of its text.
  bool Tags(std::string& out) {
    if (eng_.tags.empty() && chi_.tags.empty()) return false;
    if (SameMultiset(&Profile::tags)) return false;
    Unmatched(eng_, chi_, engLeft_);
    Unmatched(chi_, eng_, chiLeft_);
    out += Gbk().tags;
    if (!engLeft_.empty()) {
      out += Gbk().missing;
      AppendTexts(out, eng_, engLeft_);
    }
    if (!chiLeft_.empty()) {
      if (!engLeft_.empty()) out += Gbk().comma;
      out += Gbk().extra;
      AppendTexts(out, chi_, chiLeft_);
    }
    out += "\r\n";
    return true;
  }
  // The tags of `from` left over once each is matched with one of `other`
  // with the same key, in the order of `from`.
  void Unmatched(const Profile& from, const Profile& other, std::vector<uint32_t>& left) {
    KeysOf(other, other.tags, Kind::All, a_);
    SortKeys(a_, false);
    used_.assign(a_.size(), 0);
    left.clear();
    for (uint32_t k = 0; k < from.tags.size(); ++k) {
      const std::string_view key = from.Key(from.tags[k]);
      auto at = std::lower_bound(a_.begin(), a_.end(), key);
      while (at != a_.end() && *at == key && used_[static_cast<size_t>(at - a_.begin())]) ++at;
      if (at != a_.end() && *at == key) {
        used_[static_cast<size_t>(at - a_.begin())] = 1;
      } else {
        left.push_back(k);
      }
    }
  }
  static void AppendTexts(std::string& out, const Profile& p, const std::vector<uint32_t>& which) {
    for (size_t k = 0; k < which.size() && k < kListed; ++k) {
      if (k > 0) out += ' ';
      out += p.Text(p.tags[which[k]]);
    }
    AppendMore(out, which.size());
  }

  bool LineBreaks(std::string& out) const {
    bool failed = false;
    if (eng_.breaks != chi_.breaks) {
      out += Gbk().breakCount;
      out += std::to_string(eng_.breaks);
      out += Gbk().breakCountChi;
      out += std::to_string(chi_.breaks);
      out += "\r\n";
      failed = true;
    }
    if (eng_.endsWithBreak != chi_.endsWithBreak) {
      out += eng_.endsWithBreak ? Gbk().endBreakEng : Gbk().endBreakChi;
      out += "\r\n";
      failed = true;
    }
    return failed;
  }

  bool EndBlanks(std::string& out) const {
    bool failed = false;
    if (eng_.leadingBlank != chi_.leadingBlank) {
      out += eng_.leadingBlank ? Gbk().leadBlankEng : Gbk().leadBlankChi;
      out += "\r\n";
      failed = true;
    }
    if (eng_.trailingBlank != chi_.trailingBlank) {
      out += eng_.trailingBlank ? Gbk().trailBlankEng : Gbk().trailBlankChi;
      out += "\r\n";
      failed = true;
    }
    return failed;
  }

  bool Escapes(std::string& out) {
    if (eng_.escapes.empty() && chi_.escapes.empty()) return false;
    if (SameMultiset(&Profile::escapes)) return false;
    AppendSides(out, Gbk().escapes, &Profile::escapes);
    return true;
  }

  bool Controls(std::string& out) {
    if (eng_.controls.empty() && chi_.controls.empty()) return false;
    bytesA_ = eng_.controls;
    bytesB_ = chi_.controls;
    std::sort(bytesA_.begin(), bytesA_.end());
    std::sort(bytesB_.begin(), bytesB_.end());
    if (bytesA_ == bytesB_) return false;
    out += Gbk().controls;
    AppendBytes(out, eng_.controls, Gbk().engHas, Gbk().engNone);
    AppendBytes(out, chi_.controls, Gbk().chiHas, Gbk().chiNone);
    out += "\r\n";
    return true;
  }
  // Written as 0x01, not as an escape, so that the reason is never read as
  // the escape it names.
  static void AppendBytes(std::string& out, const std::vector<unsigned char>& bytes, const std::string& has,
                          const std::string& none) {
    if (bytes.empty()) {
      out += none;
      return;
    }
    out += has;
    for (size_t k = 0; k < bytes.size() && k < kListed; ++k) {
      if (k > 0) out += ' ';
      char hex[2];
      PutHexByte(hex, bytes[k]);
      out += "0x";
      out.append(hex, 2);
    }
    AppendMore(out, bytes.size());
  }

  Profile eng_, chi_;
  Keys a_, b_;
  std::vector<char> used_;
  std::vector<uint32_t> engLeft_, chiLeft_;
  std::vector<unsigned char> bytesA_, bytesB_;
};

}  // namespace

std::string GameCheckReasons(GameCheck check, std::string_view eng, std::string_view chi) {
  Checker checker;
  checker.Scan(eng, chi);
  std::string reasons;
  checker.Append(check, reasons);
  return reasons;
}

namespace {

constexpr GameCheck kChecks[kGameCheckCount] = {GameCheck::Printf,     GameCheck::Braces,    GameCheck::Tags,
                                                GameCheck::LineBreaks, GameCheck::EndBlanks, GameCheck::Escapes,
                                                GameCheck::Controls};

// The new remarks, in blocks that never move, so that an entry points at
// its own as soon as it is kept: a string grown to hold them all moved them
// again and again, and took its new pages 4 KB at a time.
class RemarkPool {
 public:
  RemarkPool() = default;
  RemarkPool(const RemarkPool&) = delete;
  RemarkPool& operator=(const RemarkPool&) = delete;
  ~RemarkPool() {
    for (const Block& block : blocks_) os::FreeBig(block.bytes, block.size);
  }

  char* Keep(std::string_view text) {
    if (blocks_.empty() || blocks_.back().size - used_ < text.size()) {
      blocks_.reserve(blocks_.size() + 1);
      const size_t size = std::max(kBlock, text.size());
      void* bytes = os::AllocateBig(size);
      if (bytes == nullptr) throw std::bad_alloc();
      blocks_.push_back({static_cast<char*>(bytes), size});
      used_ = 0;
    }
    char* at = blocks_.back().bytes + used_;
    std::memcpy(at, text.data(), text.size());
    used_ += text.size();
    return at;
  }

 private:
  struct Block {
    char* bytes;
    size_t size;
  };
  static constexpr size_t kBlock = 2 * os::kHugePage;
  std::vector<Block> blocks_;
  size_t used_ = 0;
};

// The entries to write, in source order, with their new remarks.
struct Findings {
  RemarkPool remarks;
  BigVector<StringDictRes> flagged;
  std::array<uint32_t, kGameCheckCount> tally{};
  uint32_t checked = 0;
};

std::optional<Produce> CheckForGame(Job& job) {
  const PXCStringDict& source = job.Dict01();
  const uint32_t count = source.Count();
  auto found = std::make_shared<Findings>();
  // Room for every entry, which costs address space alone until it is
  // used: growing the table as it filled took longer than the checks.
  found->flagged.reserve(count);
  Checker checker;
  std::string remark;
  for (uint32_t i = 0; i < count; ++i) {
    job.Progress().Before(i);
    const StringDictRes& res = source[i];
    if (res.chiLength == 0) continue;
    ++found->checked;
    checker.Scan({res.eng, res.engLength}, {res.chi, res.chiLength});
    remark.clear();
    for (size_t k = 0; k < kGameCheckCount; ++k)
      if (checker.Append(kChecks[k], remark)) ++found->tally[k];
    if (remark.empty()) continue;
    // The reasons list tokens, each ended by its own delimiter and never
    // holding a line break, so no end marker of a section can form in them.
    remark += Gbk().number;
    char number[16];
    remark.append(number, PutEntryNumber(number, i));
    if (res.remark00Length != 0) {
      remark += "\r\n";
      remark.append(res.remark00, res.remark00Length);
    }
    StringDictRes written = res;
    written.remark00 = found->remarks.Keep(remark);
    written.remark00Length = static_cast<uint32_t>(remark.size());
    found->flagged.push_back(written);
  }
  job.Progress().Finish();

  job.Log(Format(kCheckedLine, static_cast<int>(found->checked)));
  for (size_t k = 0; k < kGameCheckCount; ++k) job.Log(Format(kTallyLines[k], static_cast<int>(found->tally[k])));
  const auto written = static_cast<uint32_t>(found->flagged.size());
  job.Log(Format(kFlaggedLine, static_cast<int>(written)));

  Produce produce(
      [&job, found](OutputFile& out) {
        out.Write(job.Header());
        const std::span<const StringDictRes> flagged(found->flagged.data(), found->flagged.size());
        return SaveEntries(out, static_cast<uint32_t>(flagged.size()), AllEntries(flagged), {.headerLine = job.Now()});
      },
      written);
  const uint64_t checked = found->checked;
  produce.summary = [count, checked, written] {
    return SummaryLine({{"读入", count}, {"检查", checked}, {"有问题", written}, {"CHI为空而未查", count - checked}});
  };
  return produce;
}

}  // namespace

const FunctionJob kGameChecks{
    {.question = kQuestion, .startLine = kStartLine, .header = kHeader, .savingLine = true, .done = kDone},
    CheckForGame};

}  // namespace px
