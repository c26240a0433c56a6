#include "functions/game_tokens.h"

#include <algorithm>
#include <array>

#include "dict/byte_rules.h"

namespace px {
namespace {

using Bytes = const unsigned char*;

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }
bool IsLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(unsigned char c) { return IsDigit(c) || IsLetter(c) || c == '_'; }
bool IsHex(unsigned char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int HexValue(unsigned char c) { return IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10; }
size_t SkipDigits(Bytes s, size_t n, size_t j) {
  while (j < n && IsDigit(s[j])) ++j;
  return j;
}
// A full-width digit, ０ to ９: A3 B0 to A3 B9. Only ever asked at the start
// of a character, so an A3 that is a trail byte is never taken for one.
bool WideDigitAt(Bytes s, size_t n, size_t j) {
  return j + 1 < n && s[j] == 0xA3 && s[j + 1] >= 0xB0 && s[j + 1] <= 0xB9;
}
// A run of digits from the start of a character, ASCII and full-width
// mixed as they come.
size_t SkipNumber(Bytes s, size_t n, size_t j, bool& wide) {
  for (;;) {
    if (j < n && IsDigit(s[j])) {
      ++j;
    } else if (WideDigitAt(s, n, j)) {
      j += 2;
      wide = true;
    } else {
      return j;
    }
  }
}
// A tag with the bytes of the tag before it is taken from that one rather
// than scanned, classified and looked up again: on one entry of 24 million
// equal tags that is most of the time. bench/CMakeLists.txt builds
// pxdict_game_tags_plain without it, for its row in make bench.
#if defined(PXDICT_GAME_PLAIN_TAGS)
constexpr bool kRepeatedTags = false;
#else
constexpr bool kRepeatedTags = true;
#endif

// Whether the bytes at `at` are those of [begin, end), compared in place:
// tags are short.
bool SameBytes(Bytes s, size_t n, size_t begin, size_t end, size_t at) {
  if (at + (end - begin) > n) return false;
  for (size_t k = 0; k < end - begin; ++k)
    if (s[at + k] != s[begin + k]) return false;
  return true;
}
size_t NextChar(Bytes s, size_t n, size_t j) { return j + (GbkPairAt(s, n, j) ? 2 : 1); }
std::string_view View(Bytes s, size_t begin, size_t end) {
  return {reinterpret_cast<const char*>(s) + begin, end - begin};
}

bool EqualsLower(std::string_view name, std::string_view lower) {
  if (name.size() != lower.size()) return false;
  for (size_t k = 0; k < name.size(); ++k) {
    const auto c = static_cast<unsigned char>(name[k]);
    if ((c >= 'A' && c <= 'Z' ? c | 0x20 : c) != static_cast<unsigned char>(lower[k])) return false;
  }
  return true;
}

// The tag names that engines parse, by bracket: HTML's inline markup and
// Unity's and TextMeshPro's rich text for '<', BBCode for '[', Ren'Py's
// text tags for '{'. Most take a value (<color=#f00>, [size=12]); those
// listed as bare are markup with none as well (<b>, [i], {w}). A <color>
// without a value is a word in brackets ("--color <color>"), not markup.
constexpr std::string_view kAngleNames[] = {
    "a",           "align",       "alpha",  "color",  "cspace",   "font",   "font-weight", "gradient", "indent",
    "line-height", "line-indent", "link",   "margin", "material", "mspace", "pos",         "quad",     "rotate",
    "size",        "space",       "sprite", "style",  "voffset",  "width",  "img",         "page"};
constexpr std::string_view kAngleBare[] = {
    "b",         "big",  "br",     "center",    "code", "del",  "div",     "em", "h1",        "h2",     "h3", "hr",
    "i",         "ins",  "li",     "lowercase", "mark", "nobr", "noparse", "ol", "p",         "pre",    "s",  "small",
    "smallcaps", "span", "strike", "strong",    "sub",  "sup",  "u",       "ul", "uppercase", "allcaps"};
constexpr std::string_view kSquareNames[] = {"color", "font", "size", "url", "img", "quote", "list", "email"};
constexpr std::string_view kSquareBare[] = {"b",     "center", "code",  "hr", "i",       "img",     "left",
                                            "list",  "quote",  "right", "s",  "spoiler", "sub",     "sup",
                                            "table", "td",     "tr",    "u",  "url",     "youtube", "email"};
constexpr std::string_view kBraceNames[] = {"a", "alpha",  "color", "cps",   "font",   "image", "k", "outlinecolor",
                                            "p", "shader", "size",  "space", "vspace", "w"};
constexpr std::string_view kBraceBare[] = {"b", "i", "u",    "s",     "plain", "fast", "nw",
                                           "p", "w", "done", "clear", "rb",    "rt"};

template <size_t N>
bool Listed(const std::string_view (&names)[N], std::string_view name) {
  return std::any_of(std::begin(names), std::end(names), [&](std::string_view n) { return EqualsLower(name, n); });
}

// Whether the name is markup of its bracket's vocabulary, with a value
// (or attributes) or without one.
bool KnownTag(unsigned char open, std::string_view name, bool withValue) {
  switch (open) {
    case '<':
      return name[0] == '#' || Listed(kAngleBare, name) || (withValue && Listed(kAngleNames, name));
    case '[':
      return Listed(kSquareBare, name) || (withValue && Listed(kSquareNames, name));
    default:
      return Listed(kBraceBare, name) || (withValue && Listed(kBraceNames, name));
  }
}

// A '*' width or precision at j takes an argument of its own ("*" or "*2$").
size_t StarArgument(Bytes s, size_t n, size_t j, GameToken& t) {
  uint32_t position = 0;
  const size_t k = SkipDigits(s, n, j + 1);
  size_t next = j + 1;
  if (k > j + 1 && k < n && s[k] == '$' && k - j - 1 <= 6) {
    for (size_t d = j + 1; d < k; ++d) position = position * 10 + static_cast<uint32_t>(s[d] - '0');
    next = k + 1;
  }
  if (t.stars < 2) t.starPosition[t.stars++] = position;
  return next;
}

// A printf conversion at s[i] == '%'; the end of what was taken. Flags,
// widths and precisions only change how it looks, so they are not in its
// key. A blank is no flag here: "50% of" is prose far more often than "% d".
size_t ScanPrintf(Bytes s, size_t n, size_t i, GameToken& t, bool& found) {
  size_t j = i + 1;
  if (j < n && s[j] == '%') return j + 1;
  t.position = 0;
  t.stars = 0;
  t.name = {};
  size_t k = SkipDigits(s, n, j);
  if (k > j && k < n && s[k] == '$' && s[j] != '0' && k - j <= 6) {
    for (size_t d = j; d < k; ++d) t.position = t.position * 10 + static_cast<uint32_t>(s[d] - '0');
    j = k + 1;
  } else if (j < n && s[j] == '(') {
    k = j + 1;
    while (k < n && IsNameChar(s[k])) ++k;
    if (k > j + 1 && k < n && s[k] == ')') {
      t.name = View(s, j + 1, k);
      j = k + 1;
    }
  }
  while (j < n && (s[j] == '-' || s[j] == '+' || s[j] == '#' || s[j] == '0')) ++j;
  j = j < n && s[j] == '*' ? StarArgument(s, n, j, t) : SkipDigits(s, n, j);
  if (j < n && s[j] == '.') {
    ++j;
    j = j < n && s[j] == '*' ? StarArgument(s, n, j, t) : SkipDigits(s, n, j);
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
  if (j >= n || kConversions.find(static_cast<char>(s[j])) == std::string_view::npos) return i + 1;
  t.kind = TokenKind::Printf;
  t.begin = static_cast<uint32_t>(i);
  t.end = static_cast<uint32_t>(j + 1);
  t.key = View(s, lengthBegin, j + 1);
  found = true;
  return j + 1;
}

constexpr size_t kMaxBrace = 64;
constexpr size_t kMaxTag = 256;

// {b}, {/b}, {color=#f00}: Ren'Py's text tags, before the placeholders.
size_t ScanBraceTag(Bytes s, size_t n, size_t i, GameToken& t, bool& found) {
  size_t j = i + 1;
  const bool closing = j < n && s[j] == '/';
  if (closing) ++j;
  const size_t nameBegin = j;
  while (j < n && IsLetter(s[j])) ++j;
  if (j == nameBegin || j >= n || !KnownTag('{', View(s, nameBegin, j), s[j] == '=' || closing)) return 0;
  size_t end = 0;
  if (s[j] == '}') {
    end = j + 1;
  } else if (s[j] == '=' && !closing) {
    size_t k = j;
    while (k < n && k - i < kMaxTag && s[k] != '}' && s[k] != '{' && s[k] != '\r' && s[k] != '\n')
      k = NextChar(s, n, k);
    if (k >= n || s[k] != '}' || k - i >= kMaxTag) return 0;
    end = k + 1;
  } else {
    return 0;
  }
  t.kind = TokenKind::Tag;
  t.begin = static_cast<uint32_t>(i);
  t.end = static_cast<uint32_t>(end);
  t.key = View(s, i, end);
  t.name = View(s, nameBegin, j);
  t.bare = false;
  t.open = '{';
  t.closing = closing;
  found = true;
  return end;
}

// {0}, {1:N2}, {0,-8}, {name}, {}, {:>5}, {0!r}, and {{ as an escape.
size_t ScanOpenBrace(Bytes s, size_t n, size_t i, GameToken& t, bool& found) {
  if (const size_t tag = ScanBraceTag(s, n, i, t, found); tag != 0) return tag;
  t.name = {};
  t.kind = TokenKind::Brace;
  t.begin = static_cast<uint32_t>(i);
  if (i + 1 < n && s[i + 1] == '{') {
    t.end = static_cast<uint32_t>(i + 2);
    t.key = View(s, i, i + 2);
    found = true;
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
  t.end = static_cast<uint32_t>(j + 1);
  // The key is "{" and the name: a format after ':' may be localised.
  t.key = View(s, i, nameEnd);
  t.name = View(s, i + 1, nameEnd);
  found = true;
  return j + 1;
}

// <b>, </b>, <br/>, <color=#ff0000>, <font color="red">, <#ff0000>, and the
// same in square brackets. After the name comes the end, "/" and the end,
// '=' or a blank and attributes with an '='; so "<Press any key>" is prose.
// Returns the next byte after '<' or '[', so that a placeholder inside an
// attribute is found as well.
size_t ScanTag(Bytes s, size_t n, size_t i, GameToken& t, bool& found) {
  const unsigned char open = s[i], close = open == '<' ? '>' : ']';
  size_t j = i + 1;
  const bool closing = j < n && s[j] == '/';
  if (closing) ++j;
  if (j >= n || !(IsLetter(s[j]) || s[j] == '#')) return i + 1;
  const size_t nameBegin = j;
  ++j;
  while (j < n && (IsNameChar(s[j]) || s[j] == '-' || s[j] == ':' || s[j] == '.')) ++j;
  if (j >= n) return i + 1;
  const size_t nameEnd = j;
  size_t end;
  bool plain = false;  // no attribute, not self-closing
  if (s[j] == close) {
    end = j + 1;
    plain = true;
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
  t.kind = TokenKind::Tag;
  t.begin = static_cast<uint32_t>(i);
  t.end = static_cast<uint32_t>(end);
  t.key = View(s, i, end);
  t.name = View(s, nameBegin, nameEnd);
  t.open = open;
  t.closing = closing;
  // <x=1> and <a href=...> are markup whatever their name; a bracketed word
  // with a value, [default=N] or [NAME=VALUE], is markup only in BBCode.
  t.bare = !closing && (plain ? !KnownTag(open, t.name, false) : open == '[' && !KnownTag(open, t.name, true));
  found = true;
  return i + 1;
}

// \n, \t, \", \\ and the like, and \xNN. An \xNN of 0x80 or above is a byte
// of a character that function 10 wrote out in ENG, which the translation
// replaces; those below are control codes and ASCII that the game reads.
// \' is left out: it is the apostrophe of "don\'t".
size_t ScanEscape(Bytes s, size_t n, size_t i, GameToken& t, bool& found) {
  if (i + 1 >= n) return i + 1;
  const unsigned char d = s[i + 1];
  if (d == 'x') {
    if (i + 3 >= n || !IsHex(s[i + 2]) || !IsHex(s[i + 3])) return i + 1;
    const int value = HexValue(s[i + 2]) * 16 + HexValue(s[i + 3]);
    if (value < 0x80) {
      t.kind = TokenKind::Escape;
      t.begin = static_cast<uint32_t>(i);
      t.end = static_cast<uint32_t>(i + 4);
      t.code = static_cast<uint16_t>(0x100 + value);
      found = true;
    }
    return i + 4;
  }
  constexpr std::string_view kEscaped = "ntr\"\\0abfv";
  if (kEscaped.find(static_cast<char>(d)) == std::string_view::npos) return i + 1;
  t.kind = TokenKind::Escape;
  t.begin = static_cast<uint32_t>(i);
  t.end = static_cast<uint32_t>(i + 2);
  t.code = d;
  found = true;
  return i + 2;
}

// The bytes a token, a line break, a control code or a number begins with.
constexpr std::array<bool, 256> kMarks = [] {
  std::array<bool, 256> marks{};
  for (int c = 0; c < 0x20; ++c) marks[static_cast<size_t>(c)] = c != '\t';
  for (int c = '0'; c <= '9'; ++c) marks[static_cast<size_t>(c)] = true;
  for (const char c : std::string_view("%{}<[\\")) marks[static_cast<unsigned char>(c)] = true;
  marks[0xA3] = true;  // the lead byte of the full-width digits
  return marks;
}();

}  // namespace

GameTokenizer::GameTokenizer(std::string_view text) : text_(text) {}

bool GameTokenizer::Next(GameToken& token) {
  const auto* s = reinterpret_cast<Bytes>(text_.data());
  const size_t n = text_.size();
  for (;;) {
    // Most bytes begin no token: passed over in a tight loop, a character
    // at a time, so a text without a mark costs this loop alone.
    size_t i = at_;
    while (i < n) {
      const unsigned char b = s[i];
      if (b < 0x80) {
        if (kMarks[b]) break;
        ++i;
      } else if (GbkPairAt(s, n, i)) {
        if (b == 0xA3 && s[i + 1] >= 0xB0 && s[i + 1] <= 0xB9) break;
        i += 2;
      } else {
        ++i;
      }
    }
    at_ = i;
    if (i >= n) return false;
    const unsigned char c = s[i];
    bool found = false;
    if (IsDigit(c) || WideDigitAt(s, n, i)) {
      // The digits of a tag's attributes are skipped whole.
      bool wide = false;
      at_ = SkipNumber(s, n, i, wide);
      if (i < quietUntil_) continue;
      token.kind = TokenKind::Number;
      token.begin = static_cast<uint32_t>(i);
      token.end = static_cast<uint32_t>(at_);
      token.key = View(s, i, at_);
      token.wide = wide;
      return true;
    }
    switch (c) {
      case '%':
        at_ = ScanPrintf(s, n, i, token, found);
        break;
      case '{':
        at_ = ScanOpenBrace(s, n, i, token, found);
        if (found && token.kind == TokenKind::Tag) {
          token.repeated = false;
          hasLastTag_ = false;  // a tag between: "repeated" is only ever of the tag just before
        }
        break;
      case '}':
        at_ = i + 1;
        if (i + 1 < n && s[i + 1] == '}') {
          token.name = {};
          token.kind = TokenKind::Brace;
          token.begin = static_cast<uint32_t>(i);
          token.end = static_cast<uint32_t>(i + 2);
          token.key = View(s, i, i + 2);
          at_ = i + 2;
          found = true;
        }
        break;
      case '<':
      case '[':
        if (kRepeatedTags && hasLastTag_ && SameBytes(s, n, lastTag_.begin, lastTag_.end, i)) {
          // A tag's scan reads its own bytes and no others.
          const uint32_t shift = static_cast<uint32_t>(i) - lastTag_.begin;
          token.kind = TokenKind::Tag;
          token.begin = lastTag_.begin + shift;
          token.end = lastTag_.end + shift;
          token.key = View(s, token.begin, token.end);
          token.name = {lastTag_.name.data() + shift, lastTag_.name.size()};
          token.open = lastTag_.open;
          token.closing = lastTag_.closing;
          token.bare = lastTag_.bare;
          token.repeated = true;
          at_ = i + 1;
          found = true;
        } else {
          at_ = ScanTag(s, n, i, token, found);
          token.repeated = false;
          if (found) {
            lastTag_ = token;
            hasLastTag_ = true;
          }
        }
        if (found && !token.bare) quietUntil_ = token.end;
        break;
      case '\\':
        at_ = ScanEscape(s, n, i, token, found);
        break;
      case '\r':
      case '\n':
        token.kind = TokenKind::Break;
        token.begin = static_cast<uint32_t>(i);
        at_ = c == '\r' && i + 1 < n && s[i + 1] == '\n' ? i + 2 : i + 1;
        token.end = static_cast<uint32_t>(at_);
        found = true;
        break;
      default:
        at_ = i + 1;
        if (c < 0x20 && c != '\t') {
          token.kind = TokenKind::Control;
          token.begin = static_cast<uint32_t>(i);
          token.end = static_cast<uint32_t>(i + 1);
          token.code = c;
          found = true;
        }
    }
    if (found) return true;
  }
}

std::string_view NumberKey(const GameToken& number, std::string& scratch) {
  if (!number.wide) return number.key;
  scratch.clear();
  const auto* s = reinterpret_cast<Bytes>(number.key.data());
  for (size_t j = 0; j < number.key.size(); ++j) {
    const bool wide = s[j] == 0xA3;
    scratch += static_cast<char>(wide ? '0' + (s[j + 1] - 0xB0) : s[j]);
    j += wide ? 1 : 0;
  }
  return scratch;
}

// A byte at a time through a table. This loop takes about 7 % of the
// function's time on the bench dictionary (perf), so looking 16 bytes at a
// time, as an SSE2 version did, cannot pay the 15 % that would keep it.
bool HasGameMarks(std::string_view text) {
  const auto* s = reinterpret_cast<Bytes>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    if (!kMarks[s[i]]) continue;
    // An A3 B0 that is not a full-width digit (A3 being a trail byte) only
    // costs a walk that finds nothing.
    if (s[i] != 0xA3 || (i + 1 < n && s[i + 1] >= 0xB0 && s[i + 1] <= 0xB9)) return true;
  }
  return false;
}

bool LeadingBlank(std::string_view text) {
  const auto* s = reinterpret_cast<Bytes>(text.data());
  const size_t n = text.size();
  return n > 0 && (s[0] == ' ' || s[0] == '\t' || (n >= 2 && s[0] == 0xA1 && s[1] == 0xA1));
}

// A byte below 0x81 is never a lead byte, so a character starts right after
// the last one of them; from there on every byte pairs with the next.
bool TrailingBlank(std::string_view text) {
  const auto* s = reinterpret_cast<Bytes>(text.data());
  const size_t n = text.size();
  if (n == 0) return false;
  if (s[n - 1] == ' ' || s[n - 1] == '\t') return true;
  if (n < 2 || s[n - 1] != 0xA1 || s[n - 2] != 0xA1) return false;
  size_t start = n;
  while (start > 0 && s[start - 1] >= 0x81 && s[start - 1] <= 0xFE) --start;
  return (n - start) % 2 == 0;
}

bool EndsWithBreak(std::string_view text) {
  return !text.empty() && (text.back() == '\r' || text.back() == '\n');  // never a trail byte
}

// Each byte of a pair takes one of its character's two columns.
uint64_t DisplayWidth(std::string_view text) { return text.size(); }

}  // namespace px
