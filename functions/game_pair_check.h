#pragma once
// The checks of one ENG and its CHI, and the table that names them: each
// row is a check, its line in the run's tally and the member that makes it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <list>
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
    // Tags: what the key's tag is, and whether it counts as markup (a bare
    // one only where ENG closes it).
    std::string_view name;
    unsigned char open;
    bool bare, closing, counts;
  };
  void Clear();
  // `copy`: the key lives only until the next call (a number spelled in
  // ASCII), so a new slot keeps a copy of it.
  Slot& At(std::string_view key, bool copy = false);
  std::vector<Slot>& Slots() { return slots_; }
  const std::vector<Slot>& Slots() const { return slots_; }
  // Whether each key that counts occurs as often in ENG as in CHI.
  bool Balanced() const;

 private:
  // Keys are short (a tag, a conversion, a number): compared in place rather
  // than through a call to memcmp.
  static bool SameKey(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t k = 0; k < a.size(); ++k)
      if (a[k] != b[k]) return false;
    return true;
  }
  Slot& Add(std::string_view key, bool copy);

  std::vector<Slot> slots_;
  std::unordered_map<std::string_view, uint32_t> index_;  // once there are many
  std::list<std::string> copies_;                         // never moved as it grows; empty costs nothing
};

// A span of a text to mark in the report.
struct TokenSpan {
  uint32_t begin, end;
};

// Reset walks each text once and keeps what every check asks of it: the
// tally of each kind of token, the count of breaks, whether the printf
// conversions agree; a text without a mark is not walked at all. A check
// that fails walks its texts once more, to name the tokens in its reason.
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
  // in ENG and in CHI, in their order, for the report.
  void DifferingTokens(uint32_t failed, std::vector<TokenSpan>& eng, std::vector<TokenSpan>& chi);

  // Whether the two texts agree in printf conversions, which argument each
  // stands for and its type.
  bool SamePrintfs();
  bool SameBraces();
  bool SameTags();
  bool SameEscapes();

 private:
  std::string_view Side(int side) const { return side == 0 ? eng_ : chi_; }
  void Walk(int side);
  void DecideTags();
  void AppendSides(std::string& out, std::string_view title, TokenKind kind);
  void AppendLeftOver(std::string& out, TokenKind kind, bool counts);
  bool SamePrintfsInStep();
  bool SamePrintfArguments();
  // The tally of a kind of token, and what its tokens are counted by.
  KeyTally& TallyOf(TokenKind kind) { return tallies_[static_cast<unsigned>(kind)]; }
  KeyTally::Slot& SlotOf(const GameToken& t, bool add = false);
  KeyTally::Slot& TagSlot(const GameToken& t, KeyTally::Slot*& last, bool add = false);

  std::string_view eng_, chi_;
  bool Has(TokenKind kind) const { return (kinds_ >> static_cast<unsigned>(kind)) & 1u; }
  uint8_t kinds_ = 0;                  // bits by TokenKind: the kinds of token that either text holds
  uint8_t tallied_ = 0;                // bits by TokenKind: the tallies to clear
  KeyTally tallies_[kTokenKindCount];  // by TokenKind; breaks are only counted
  uint32_t breaks_[2] = {0, 0};
  std::string spelled_;                          // a number's ASCII spelling
  std::unordered_set<std::string> closedInEng_;  // the bracket and name of each tag that ENG closes
  bool positional_ = false;                      // a conversion of either text names its argument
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
