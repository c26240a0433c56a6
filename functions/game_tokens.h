#pragma once
// What a game reads in a text rather than shows: printf conversions, brace
// placeholders, markup tags, escapes, control codes, line breaks and runs of
// digits (ASCII or full-width, ０ being A3 B0). Texts are GBK: a double-byte character is skipped whole, so its
// trail byte is never taken for '%', '{', '<', '[', '\' or a digit.
//
// The tokeniser is a cursor that keeps nothing per token, so that a check
// can walk ENG and CHI side by side or count keys, in memory that follows
// the number of different tokens rather than the length of the text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

enum class TokenKind : uint8_t { Printf, Brace, Tag, Escape, Control, Break, Number };
inline constexpr unsigned kTokenKindCount = 7;

struct GameToken {
  TokenKind kind = TokenKind::Number;
  uint32_t begin = 0, end = 0;  // the bytes in the text
  // Printf: the argument's position (%2$d: 2), 0 for a plain conversion;
  // `key` is what decides the argument's type, the length modifier and the
  // conversion ("lld"); `name` the name of %(name)s. Each '*' takes an
  // argument of its own before the conversion's: `stars` of them, at
  // `starPosition` (0 plain).
  uint32_t position = 0;
  uint8_t stars = 0;
  uint32_t starPosition[2] = {0, 0};
  // Brace: `key` is "{name}" or "{0}" (the format after ':' left out, it
  // may be localised), "{}" for the automatic one, "{{" or "}}".
  // Tag: `key` is the whole tag (an attribute value is not translated),
  // `name` its name; `open` its bracket.
  std::string_view key, name;
  unsigned char open = 0;
  bool closing = false;
  // A tag such as <file> or [OPTION]: neither closing, nor with an
  // attribute, nor self-closing, nor of a rich-text vocabulary. It is markup
  // only where ENG closes it too; otherwise it is a word in brackets, which
  // the translation may translate.
  bool bare = false;
  // The same bytes as the tag before it in the text, so the same tag.
  bool repeated = false;
  // Number: the run holds full-width digits, so `key` is not its ASCII
  // spelling (NumberKey gives that).
  bool wide = false;
  // Escape: the escaped letter, or 0x100 + the value of \xNN; control: the
  // byte.
  uint16_t code = 0;
};

class GameTokenizer {
 public:
  explicit GameTokenizer(std::string_view text);
  // The next token, false at the end.
  bool Next(GameToken& token);

 private:
  std::string_view text_;
  size_t at_ = 0;
  // The digits of a tag's attributes (<size=12>) are no numbers; those of
  // a word in brackets (<name1>, translated as <名字1>) are.
  size_t quietUntil_ = 0;
  // The last tag found: the next one with the same bytes ("<b>" a million
  // times) is taken from it, neither scanned nor looked up again.
  GameToken lastTag_;
  bool hasLastTag_ = false;
};

// A number's digits in ASCII: "１０" and "1０" are the 10 of "Level 10".
// Points into `scratch` when the run holds full-width digits.
std::string_view NumberKey(const GameToken& number, std::string& scratch);

// Whether the text holds a byte that a token begins with; most texts hold
// none, and then only their ends need looking at.
bool HasGameMarks(std::string_view text);
// A blank (space, tab, full-width space) at the start, at the end.
bool LeadingBlank(std::string_view text);
bool TrailingBlank(std::string_view text);
bool EndsWithBreak(std::string_view text);
// Columns on screen: a GBK double-byte character takes 2, any other byte 1,
// so a text takes as many as it has bytes.
uint64_t DisplayWidth(std::string_view text);

}  // namespace px
