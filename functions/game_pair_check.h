#pragma once
// The checks of one ENG and its CHI, and the table that names them: each
// row is a check, its line in the run's tally and the member that makes it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "functions/game_tokens.h"

namespace px {

// The checks of one pair of texts, in the order their reasons are written.
enum class GameCheck : uint8_t { Printf, Braces, Tags, LineBreaks, EndBlanks, Escapes, Controls, Numbers, Width };
inline constexpr size_t kGameCheckCount = 9;

// The reason lines of one check (GBK, each ending in CR LF), empty when ENG
// and CHI agree in what it looks at. Both texts are read as GBK.
std::string GameCheckReasons(GameCheck check, std::string_view eng, std::string_view chi);

// Whether two texts hold the same placeholders (positional ones by the
// argument they name), tags and escapes: what a game parses, in the sense
// of the checks above.
bool SameGameTokens(std::string_view a, std::string_view b);

// How often each key occurs in ENG and in CHI. The memory follows the
// number of different keys, not of tokens: a text of 100,000 equal tags
// takes one slot.
class KeyTally {
 public:
  struct Slot {
    std::string_view key;
    uint32_t count[2];  // ENG, CHI
    uint32_t seen[2];   // for a second walk in order
  };
  void Clear();
  // `copy`: the key lives only until the next call (a number spelled in
  // ASCII), so a new slot keeps a copy of it.
  Slot& At(std::string_view key, bool copy = false);
  const std::vector<Slot>& Slots() const { return slots_; }

 private:
  std::vector<Slot> slots_;
  std::unordered_map<std::string_view, uint32_t> index_;  // once there are many
  std::deque<std::string> copies_;                        // never moved as it grows
};

// A span of a text to mark in the report.
struct TokenSpan {
  uint32_t begin, end;
};

class GamePairCheck {
 public:
  void Reset(std::string_view eng, std::string_view chi);

  // Each appends its reason lines and says whether the pair failed it.
  bool Printfs(std::string& out);
  bool Braces(std::string& out);
  bool Tags(std::string& out);
  bool LineBreaks(std::string& out);
  bool EndBlanks(std::string& out);
  bool Escapes(std::string& out);
  bool Controls(std::string& out);
  bool Numbers(std::string& out);
  bool Width(std::string& out);

  // The tokens of the checks in `failed` (bits by GameCheck) that differ,
  // in ENG and in CHI, for the report.
  void DifferingTokens(uint32_t failed, std::vector<TokenSpan>& eng, std::vector<TokenSpan>& chi);

  // Whether the two texts agree in printf conversions, which argument each
  // stands for and its type.
  bool SamePrintfs();
  bool SameBraces();
  bool SameTags();
  bool SameEscapes();

 private:
  std::string_view Side(int side) const { return side == 0 ? eng_ : chi_; }
  void AppendSides(std::string& out, std::string_view title, TokenKind kind);
  void CountTags();
  void CountNumbers();
  bool CountsAsTag(const GameToken& t) const;
  void AppendLeftOver(std::string& out, TokenKind kind, bool counts);
  std::string_view KeyOf(const GameToken& t);
  // What a tag or a number is tallied by.
  std::string_view TallyKey(const GameToken& t) { return t.kind == TokenKind::Number ? NumberKey(t, spelled_) : t.key; }
  void CountCodes(TokenKind kind);
  bool Balanced() const;

  std::string_view eng_, chi_;
  bool Has(TokenKind kind) const { return (kinds_ >> static_cast<unsigned>(kind)) & 1u; }
  uint8_t kinds_ = 0;  // bits by TokenKind: the kinds of token that either text holds
  KeyTally tally_;
  std::string spelled_;                          // a number's ASCII spelling
  std::unordered_set<std::string> closedInEng_;  // the bracket and name of each tag that ENG closes
  struct Argument {
    uint32_t position;
    std::string_view name, type;
    bool operator==(const Argument&) const = default;
    bool operator<(const Argument& o) const {
      return position != o.position ? position < o.position : name != o.name ? name < o.name : type < o.type;
    }
  };
  std::set<Argument> arguments_[2];
};

// One row per check: its tally line (a Format with one %d), its member, its
// name in the report, and the kind of token that the report marks where
// the check failed (none for checks of the whole text).
struct GameCheckRow {
  GameCheck check;
  const char* tallyLine;
  bool (GamePairCheck::*member)(std::string&);
  const char* reportName;
  bool marks;
  TokenKind marked;
};
extern const std::array<GameCheckRow, kGameCheckCount> kGameCheckRows;

}  // namespace px
