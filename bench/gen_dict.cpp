// pxdict_gen: writes a realistic dictionary file for the benchmarks.
//
//   pxdict_gen --bytes N [--seed S] [--dup-rate R] [--eng-lines PATH]
//              [--translated [--glossary-out PATH TERMS]] OUT
//
// The file never exceeds N bytes: entries are added while the next one, plus
// the tail, still fits. With --eng-lines, every ENG text is also written as
// one line of PATH (inner CR LF shown as the two bytes "\n") so that the
// benchmark can time `sort -u` on the same texts without parsing the file.
// By default each CHI is random hanzi, blind to its ENG; --translated makes
// a dictionary like a translation that was checked (see Translate below).
// Output depends only on the arguments: the random generator and every
// distribution are implemented here, not taken from the standard library.

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace {

// xoshiro256** seeded through splitmix64: fast and identical everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) {
    for (auto& word : state_) {
      seed += 0x9E3779B97F4A7C15ull;
      uint64_t z = seed;
      z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
      z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
      word = z ^ (z >> 31);
    }
  }
  uint64_t Next() {
    const uint64_t result = Rotl(state_[1] * 5, 7) * 9;
    const uint64_t t = state_[1] << 17;
    state_[2] ^= state_[0];
    state_[3] ^= state_[1];
    state_[1] ^= state_[2];
    state_[0] ^= state_[3];
    state_[2] ^= t;
    state_[3] = Rotl(state_[3], 45);
    return result;
  }
  // Uniform in [0, n).
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * static_cast<uint64_t>(n)) >> 32); }
  // Uniform in [lo, hi].
  uint32_t Range(uint32_t lo, uint32_t hi) { return lo + Below(hi - lo + 1); }
  // Uniform in [0, 1).
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }
  bool Chance(double p) { return Unit() < p; }

 private:
  // k has to lie within 1 and 63; with 0 the right shift would be by the full 64 bits, which C++
  // leaves undefined.
  static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::array<uint64_t, 4> state_{};
};

// Common words of game and UI text.
constexpr std::string_view kWords[] = {
    "the",          "a",          "an",        "of",       "to",         "and",        "in",         "on",
    "for",          "with",       "your",      "you",      "is",         "are",        "be",         "not",
    "this",         "that",       "it",        "at",       "from",       "by",         "or",         "all",
    "new",          "game",       "load",      "save",     "quit",       "start",      "continue",   "options",
    "settings",     "sound",      "music",     "volume",   "video",      "screen",     "resolution", "full",
    "window",       "mode",       "language",  "control",  "controls",   "key",        "keyboard",   "mouse",
    "button",       "press",      "click",     "select",   "confirm",    "cancel",     "back",       "next",
    "previous",     "page",       "menu",      "main",     "exit",       "return",     "title",      "yes",
    "no",           "ok",         "apply",     "reset",    "default",    "help",       "about",      "credits",
    "version",      "level",      "stage",     "chapter",  "mission",    "quest",      "task",       "reward",
    "gold",         "coin",       "coins",     "gem",      "gems",       "item",       "items",      "inventory",
    "bag",          "equip",      "equipment", "weapon",   "armor",      "shield",     "helmet",     "boots",
    "ring",         "potion",     "scroll",    "key",      "map",        "world",      "town",       "village",
    "castle",       "forest",     "cave",      "dungeon",  "tower",      "river",      "mountain",   "desert",
    "island",       "bridge",     "gate",      "door",     "chest",      "shop",       "store",      "buy",
    "sell",         "price",      "trade",     "merchant", "blacksmith", "inn",        "rest",       "sleep",
    "health",       "mana",       "energy",    "stamina",  "attack",     "defense",    "speed",      "magic",
    "skill",        "skills",     "spell",     "power",    "strength",   "agility",    "luck",       "critical",
    "damage",       "hit",        "miss",      "dodge",    "block",      "heal",       "poison",     "fire",
    "ice",          "lightning",  "water",     "earth",    "wind",       "light",      "dark",       "holy",
    "enemy",        "enemies",    "monster",   "boss",     "hero",       "player",     "party",      "member",
    "character",    "class",      "warrior",   "mage",     "archer",     "thief",      "priest",     "knight",
    "dragon",       "king",       "queen",     "prince",   "princess",   "soldier",    "guard",      "friend",
    "ally",         "team",       "battle",    "fight",    "victory",    "defeat",     "win",        "lose",
    "escape",       "run",        "flee",      "turn",     "round",      "time",       "day",        "night",
    "morning",      "today",      "again",     "now",      "soon",       "never",      "always",     "only",
    "more",         "less",       "very",      "too",      "much",       "many",       "some",       "any",
    "every",        "each",       "other",     "first",    "last",       "final",      "best",       "great",
    "small",        "large",      "big",       "old",      "young",      "strong",     "weak",       "fast",
    "slow",         "high",       "low",       "long",     "short",      "good",       "bad",        "rare",
    "common",       "legendary",  "epic",      "unknown",  "hidden",     "secret",     "ancient",    "lost",
    "broken",       "golden",     "silver",    "iron",     "wooden",     "crystal",    "cursed",     "blessed",
    "can",          "cannot",     "will",      "would",    "should",     "must",       "may",        "have",
    "has",          "had",        "do",        "does",     "don't",      "can't",      "won't",      "it's",
    "you're",       "let's",      "get",       "got",      "give",       "take",       "use",        "open",
    "close",        "find",       "found",     "learn",    "learned",    "unlock",     "unlocked",   "complete",
    "completed",    "failed",     "success",   "error",    "warning",    "please",     "wait",       "loading",
    "saving",       "connecting", "network",   "server",   "online",     "offline",    "account",    "login",
    "logout",       "password",   "name",      "enter",    "change",     "delete",     "remove",     "add",
    "create",       "edit",       "copy",      "file",     "slot",       "data",       "progress",   "achievement",
    "achievements", "trophy",     "score",     "rank",     "record",     "experience", "points",     "bonus",
    "daily",        "event",      "limited",   "free",     "cost",       "upgrade",    "enhance",    "craft",
    "material",     "materials",  "recipe",    "cook",     "fish",       "mine",       "gather",     "collect",
    "deliver",      "talk",       "ask",       "tell",     "say",        "listen",     "look",       "see",
    "know",         "think",      "want",      "need",     "try",        "help",       "follow",     "lead",
    "go",           "come",       "leave",     "stay",     "here",       "there",      "where",      "what",
    "who",          "why",        "how",       "when",     "my",         "our",        "their",      "his",
    "her",          "we",         "they",      "he",       "she",        "me",         "us",         "them",
    "out",          "up",         "down",      "into",     "over",       "under",      "after",      "before",
    "until",        "while",      "because",   "if",       "then",       "than",       "but",        "so",
};
// Taken from the array, so edits to the list need no second change. A different count also changes
// which word a given draw selects, and so the output for every seed.
constexpr uint32_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

constexpr std::string_view kRemarkPrefixes[] = {
    "UI_Menu",    "UI_Shop",    "UI_Dialog", "Item_Name", "Item_Desc", "Quest_Title", "Quest_Desc",  "NPC_Talk",
    "Skill_Name", "Skill_Desc", "Map_Name",  "Sys_Msg",   "Tutorial",  "Battle_Log",  "Achievement",
};
constexpr uint32_t kRemarkPrefixCount = sizeof(kRemarkPrefixes) / sizeof(kRemarkPrefixes[0]);

// Tokens that UI strings carry verbatim: format fields, short codes, numbers.
constexpr std::string_view kAsciiTokens[] = {
    "%d", "%s", "{0}", "{1}", "HP", "MP", "EXP", "Lv.", "OK", "x2", "100", "3D", "PvP", "NPC",
};
constexpr uint32_t kAsciiTokenCount = sizeof(kAsciiTokens) / sizeof(kAsciiTokens[0]);

// Full-width GBK punctuation, as byte pairs.
constexpr char kComma[] = "\xA3\xAC";       // ，
constexpr char kPeriod[] = "\xA1\xA3";      // 。
constexpr char kExclaim[] = "\xA3\xA1";     // ！
constexpr char kQuestion[] = "\xA3\xBF";    // ？
constexpr char kColon[] = "\xA3\xBA";       // ：
constexpr char kEnumComma[] = "\xA1\xA2";   // 、
constexpr char kOpenQuote[] = "\xA1\xB0";   // “
constexpr char kCloseQuote[] = "\xA1\xB1";  // ”

// Appends one word at the end of out and changes the case of that word alone, which is why the
// start position is kept. allCaps wins over capital, and characters other than a to z stay as they
// are: "don't" becomes "DON'T".
void AppendWord(std::string& out, Rng& rng, bool capital, bool allCaps) {
  const std::string_view word = kWords[rng.Below(kWordCount)];
  const size_t start = out.size();
  out.append(word);
  if (allCaps) {
    for (size_t i = start; i < out.size(); ++i) {
      if (out[i] >= 'a' && out[i] <= 'z') out[i] = static_cast<char>(out[i] - 'a' + 'A');
    }
  } else if (capital && out[start] >= 'a' && out[start] <= 'z') {
    out[start] = static_cast<char>(out[start] - 'a' + 'A');
  }
}

// A sentence of `words` words: capitalised, now and then a comma, a format
// field or a quoted word, ended by . ! or ?
void AppendSentence(std::string& out, Rng& rng, uint32_t words) {
  for (uint32_t i = 0; i < words; ++i) {
    if (i > 0) {
      // The test on i keeps a comma from standing before the last word. It also comes before the
      // draw, so the last word uses one draw fewer.
      if (i + 1 < words && rng.Chance(0.06)) out += ',';
      out += ' ';
    }
    // The quoted word is tried only when the token was not chosen, so its real share is 0.96 *
    // 0.02, about 1.9 percent. A token in first place is not capitalised.
    if (rng.Chance(0.04)) {
      out.append(kAsciiTokens[rng.Below(kAsciiTokenCount)]);
    } else if (rng.Chance(0.02)) {
      out += '"';
      AppendWord(out, rng, true, false);
      out += '"';
    } else {
      AppendWord(out, rng, i == 0, false);
    }
  }
  // Values 0 to 6 give a full stop, 7 and 8 an exclamation mark and 9 a question mark: 70, 20 and
  // 10 percent.
  const uint32_t end = rng.Below(10);
  out += end < 7 ? '.' : end < 9 ? '!' : '?';
}

// Fills `out` with one ENG text and returns its number of lines.
uint32_t MakeEng(std::string& out, Rng& rng) {
  out.clear();
  uint32_t lines = 1;
  // The limits below are cumulative: 55 percent labels, 25 percent phrases, 15 percent single
  // sentences, 3 percent long descriptions and 2 percent dialogue. Only dialogue changes the line
  // count, which MakeChi later needs to give the translation as many lines.
  const uint32_t kind = rng.Below(100);
  if (kind < 55) {
    // Label: "Load Game", "OPTIONS", "Gold:", "Please wait..."
    const uint32_t words = rng.Chance(0.3) ? 1 : rng.Range(2, 3);
    const bool allCaps = rng.Chance(0.06);
    const bool titleCase = rng.Chance(0.7);
    for (uint32_t i = 0; i < words; ++i) {
      if (i > 0) out += ' ';
      AppendWord(out, rng, i == 0 || titleCase, allCaps);
    }
    // Cumulative again: 6 percent end in a colon, 4 percent in dots, 3 percent in a colon and a
    // token, and the other 87 percent get nothing.
    const uint32_t suffix = rng.Below(100);
    if (suffix < 6) {
      out += ':';
    } else if (suffix < 10) {
      out += "...";
    } else if (suffix < 13) {
      out += ": ";
      out.append(kAsciiTokens[rng.Below(kAsciiTokenCount)]);
    }
  } else if (kind < 80) {
    // Phrase: "Equip the golden shield", "Reward x2 %d"
    const uint32_t words = rng.Range(2, 5);
    for (uint32_t i = 0; i < words; ++i) {
      if (i > 0) out += ' ';
      if (i > 0 && rng.Chance(0.08)) {
        out.append(kAsciiTokens[rng.Below(kAsciiTokenCount)]);
      } else {
        AppendWord(out, rng, i == 0, false);
      }
    }
  } else if (kind < 95) {
    AppendSentence(out, rng, rng.Range(3, 9));
  } else if (kind < 98) {
    // Long description: several sentences on one line.
    const uint32_t sentences = rng.Range(2, 3);
    for (uint32_t s = 0; s < sentences; ++s) {
      if (s > 0) out += ' ';
      AppendSentence(out, rng, rng.Range(5, 12));
    }
  } else {
    // Dialogue across lines, joined by CR LF inside the text.
    lines = rng.Range(2, 3);
    for (uint32_t s = 0; s < lines; ++s) {
      if (s > 0) out += "\r\n";
      AppendSentence(out, rng, rng.Range(3, 9));
    }
  }
  // Stray outer spaces are part of the text, so two labels may differ in nothing else. The typed
  // zero selects the index form of insert, where a plain 0 could be ambiguous with the iterator
  // form.
  if (rng.Chance(0.03)) out.insert(size_t{0}, rng.Chance(0.7) ? 1 : 2, ' ');
  if (rng.Chance(0.03)) out += ' ';
  return lines;
}

// One GB2312 hanzi: rows 16-55 (lead 0xB0-0xD7); row 55 ends at 0xF9.
void AppendHanzi(std::string& out, Rng& rng) {
  // The lead byte is drawn first because the upper limit of the trail byte depends on it. Both
  // bytes are above 0xA0, so a hanzi never contains an ASCII byte or a line break.
  const uint32_t lead = rng.Range(0xB0, 0xD7);
  const uint32_t trail = rng.Range(0xA1, lead == 0xD7 ? 0xF9 : 0xFE);
  out += static_cast<char>(lead);
  out += static_cast<char>(trail);
}

// A CHI text of about `targetBytes` bytes over `lines` lines: hanzi with
// full-width punctuation and some ASCII tokens.
void MakeChi(std::string& out, Rng& rng, size_t targetBytes, uint32_t lines, char engEnd) {
  out.clear();
  const size_t perLine = targetBytes / lines + 2;
  for (uint32_t line = 0; line < lines; ++line) {
    if (line > 0) out += "\r\n";
    const size_t lineStart = out.size();
    uint32_t sinceComma = 0;
    const uint32_t commaEvery = rng.Range(4, 12);
    const bool quoted = rng.Chance(0.03);
    if (quoted) out.append(kOpenQuote);
    while (out.size() - lineStart < perLine) {
      if (rng.Chance(0.03)) {
        // ASCII inside Chinese text is set off by nothing or by a space.
        const bool spaced = rng.Chance(0.3);
        if (spaced) out += ' ';
        out.append(kAsciiTokens[rng.Below(kAsciiTokenCount)]);
        if (spaced) out += ' ';
      } else {
        AppendHanzi(out, rng);
      }
      if (++sinceComma == commaEvery && out.size() - lineStart + 4 < perLine) {
        out.append(rng.Chance(0.85) ? kComma : kEnumComma);
        sinceComma = 0;
      }
    }
    if (quoted) out.append(kCloseQuote);
    switch (engEnd) {
      case '.':
        out.append(kPeriod);
        break;
      case '!':
        out.append(kExclaim);
        break;
      case '?':
        out.append(kQuestion);
        break;
      case ':':
        out.append(kColon);
        break;
      default:
        break;
    }
  }
  if (rng.Chance(0.01)) out.insert(size_t{0}, 1, ' ');
  if (rng.Chance(0.01)) out += ' ';
}

// --- --translated: a dictionary like a checked translation ------------------
// Function 44's bench rows need the texts it is meant for: CHI that keeps
// its ENG's tokens, line breaks and end blanks, one translation per ENG and
// the glossary's terms, with a small share of the faults it looks for.

// Glossary terms: two words of the vocabulary (single words would be in
// nearly every entry), each with its translation in hanzi.
using Terms = std::unordered_map<std::string, std::string>;

void MakeTerms(Terms& terms, std::vector<std::string>& order, Rng& rng, uint32_t count) {
  std::vector<std::string_view> vocabulary;
  for (const std::string_view word : kWords) {
    bool letters = word.size() > 3;
    for (const char c : word) letters = letters && c >= 'a' && c <= 'z';
    if (letters) vocabulary.push_back(word);
  }
  const auto n = static_cast<uint32_t>(vocabulary.size());
  while (terms.size() < count && terms.size() < static_cast<size_t>(n) * (n - 1) / 2) {
    const std::string_view a = vocabulary[rng.Below(n)], b = vocabulary[rng.Below(n)];
    if (a == b) continue;
    std::string term = std::string(a) + ' ' + std::string(b);
    std::string hanzi;
    for (uint32_t k = rng.Range(2, 3); k > 0; --k) AppendHanzi(hanzi, rng);
    if (terms.emplace(term, std::move(hanzi)).second) order.push_back(std::move(term));
  }
}

bool IsEnglishPunctuation(char c) { return c == '.' || c == ',' || c == '!' || c == '?' || c == ':' || c == '"'; }

void AppendChinesePunctuation(std::string& out, std::string_view marks) {
  for (size_t i = 0; i < marks.size(); ++i) {
    if (marks.substr(i, 3) == "...") {
      out += "\xA1\xAD\xA1\xAD";  // ……
      i += 2;
      continue;
    }
    switch (marks[i]) {
      case '.':
        out += kPeriod;
        break;
      case ',':
        out += kComma;
        break;
      case '!':
        out += kExclaim;
        break;
      case '?':
        out += kQuestion;
        break;
      case ':':
        out += kColon;
        break;
      default:
        out += kCloseQuote;
        break;
    }
  }
}

// One blank-separated piece of an ENG line: an opening quote, a word or a
// token, and the punctuation after it.
struct Piece {
  bool quoted = false;
  bool token = false;
  std::string_view body, marks;
  std::string lower;  // the word in lower case, as the glossary check compares
};

Piece ParsePiece(std::string_view text) {
  Piece p;
  p.quoted = !text.empty() && text[0] == '"';
  if (p.quoted) text.remove_prefix(1);
  for (const std::string_view t : kAsciiTokens) {
    if (text.substr(0, t.size()) != t) continue;
    const std::string_view rest = text.substr(t.size());
    bool marks = true;
    for (const char c : rest) marks = marks && IsEnglishPunctuation(c);
    if (!marks) continue;
    p.token = true;
    p.body = t;
    p.marks = rest;
    return p;
  }
  size_t end = text.size();
  while (end > 0 && IsEnglishPunctuation(text[end - 1])) --end;
  p.body = text.substr(0, end);
  p.marks = text.substr(end);
  for (const char c : p.body) p.lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return p;
}

// The translation of one ENG line: its tokens copied in their order, a
// word as one hanzi or two (so the CHI stays narrower than the ENG), a
// glossary term as the term's translation, unless `missTerms`.
void TranslateLine(std::string& out, std::string_view line, const Terms& terms, bool missTerms, Rng& rng) {
  std::vector<Piece> pieces;
  for (size_t from = 0; from < line.size();) {
    const size_t space = std::min(line.find(' ', from), line.size());
    if (space > from) pieces.push_back(ParsePiece(line.substr(from, space - from)));
    from = space + 1;
  }
  bool covered = false;  // the second word of a term just written
  for (size_t k = 0; k < pieces.size(); ++k) {
    const Piece& p = pieces[k];
    if (p.quoted) out += kOpenQuote;
    if (p.token) {
      // Apart from a token before it, so that "x2 100" keeps two numbers.
      if (k > 0 && pieces[k - 1].token && pieces[k - 1].marks.empty()) out += ' ';
      out.append(p.body);
    } else {
      if (!covered) AppendHanzi(out, rng);
      if (!covered && p.body.size() > 3) AppendHanzi(out, rng);
      // A term is two words with one blank between, as the check finds it.
      covered = false;
      if (k + 1 < pieces.size() && p.marks.empty() && !pieces[k + 1].token && !pieces[k + 1].quoted) {
        const auto term = terms.find(p.lower + ' ' + pieces[k + 1].lower);
        if (term != terms.end()) {
          if (missTerms) {
            AppendHanzi(out, rng);
          } else {
            out += term->second;
          }
          covered = true;
        }
      }
    }
    AppendChinesePunctuation(out, p.marks);
  }
}

// ENG without its end blanks: what is translated, once; Dress gives each
// copy the blanks of its own ENG (a copy with stray spaces has its own).
std::string_view Core(std::string_view eng) {
  const size_t begin = std::min(eng.find_first_not_of(' '), eng.size());
  const size_t end = eng.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view{} : eng.substr(begin, end + 1 - begin);
}

void Translate(std::string& out, std::string_view engCore, const Terms& terms, Rng& rng) {
  out.clear();
  const bool missTerms = rng.Chance(0.01);
  for (size_t from = 0; from <= engCore.size();) {
    const size_t end = std::min(engCore.find("\r\n", from), engCore.size());
    if (from > 0) out += "\r\n";
    TranslateLine(out, engCore.substr(from, end - from), terms, missTerms, rng);
    from = end + 2;
  }
}

// The translation with ENG's leading and trailing blanks.
void Dress(std::string& chi, std::string_view core, std::string_view eng) {
  const size_t lead = std::min(eng.find_first_not_of(' '), eng.size());
  chi.assign(lead, ' ');
  chi.append(core);
  if (lead < eng.size()) chi.append(eng.size() - 1 - eng.find_last_not_of(' '), ' ');
}

// Character boundaries of a GBK text, past its first character and before
// its end.
std::vector<size_t> InnerBoundaries(std::string_view text) {
  std::vector<size_t> at;
  for (size_t i = 0; i < text.size();) {
    i += static_cast<unsigned char>(text[i]) >= 0x81 ? 2u : 1u;
    if (i < text.size()) at.push_back(i);
  }
  return at;
}

// The slips that function 44 is meant to catch, each in a small seeded
// share of the translations: a placeholder dropped or changed, a number
// changed (each in a fifth of the few texts that hold one), a line break
// added or lost, a translation too wide for its ENG. Together with the end
// blanks, the glossary and the second translations, about 4 % of the
// entries are flagged; without them, none.
void SpoilCore(std::string& core, size_t engWidth, Rng& rng) {
  if (rng.Chance(0.2)) {
    std::vector<size_t> at;
    for (size_t i = 0; i + 1 < core.size(); ++i)
      if (core[i] == '%' || (core[i] == '{' && core[i + 1] != '{')) at.push_back(i);
    if (!at.empty()) {
      const size_t i = at[rng.Below(static_cast<uint32_t>(at.size()))];
      const size_t length = core[i] == '%' ? 2 : 3;
      if (rng.Chance(0.5)) {
        core.erase(i, length);
      } else {
        core[i + 1] = core[i] == '%' ? (core[i + 1] == 'd' ? 's' : 'd') : (core[i + 1] == '0' ? '1' : '0');
      }
    }
  }
  if (rng.Chance(0.2)) {
    std::vector<size_t> at;  // the last digit of each number, not of {0}
    for (size_t i = 0; i < core.size(); ++i)
      if (core[i] >= '0' && core[i] <= '9' && (i == 0 || core[i - 1] != '{') &&
          (i + 1 == core.size() || core[i + 1] < '0' || core[i + 1] > '9'))
        at.push_back(i);
    if (!at.empty()) {
      char& digit = core[at[rng.Below(static_cast<uint32_t>(at.size()))]];
      digit = static_cast<char>('0' + (static_cast<uint32_t>(digit - '0') + rng.Range(1, 9)) % 10);
    }
  }
  if (rng.Chance(0.01)) {
    const size_t lost = core.find("\r\n");
    if (lost != std::string::npos && rng.Chance(0.5)) {
      core.erase(lost, 2);
    } else if (const std::vector<size_t> at = InnerBoundaries(core); !at.empty()) {
      core.insert(at[rng.Below(static_cast<uint32_t>(at.size()))], "\r\n");
    }
  }
  // Display width is bytes in GBK: an ASCII byte is one column, a hanzi two.
  if (engWidth > 0 && rng.Chance(0.001)) {
    while (2 * core.size() <= 3 * engWidth || core.size() < engWidth + 10) AppendHanzi(core, rng);
  }
}

// One ENG text's translation, made at its first occurrence for all its
// copies. A fault is decided once per text, as a translator makes it: a
// label that comes back a thousand times is one text, and deciding per copy
// would flag its whole group for each slip.
struct Translation {
  std::string core;      // without end blanks
  std::string other;     // a second translation that half the copies get
  bool trimmed = false;  // ENG's end blanks left out
};

void MakeTranslation(Translation& t, std::string_view eng, const Terms& terms, Rng& rng) {
  const std::string_view core = Core(eng);
  Translate(t.core, core, terms, rng);
  SpoilCore(t.core, eng.size(), rng);
  // An end blank lost where ENG has one, or one typed where it has none.
  if (rng.Chance(0.01)) {
    if (core.size() < eng.size()) {
      t.trimmed = true;
    } else {
      t.core += ' ';
    }
  }
  if (rng.Chance(0.03)) Translate(t.other, core, terms, rng);
}

void MakeRemark(std::string& out, Rng& rng) {
  out.clear();
  // Half of the remarks stay empty; the others look like "UI_Shop_0042". The suffix is always five
  // characters, so it fits the 8-byte buffer with its terminator.
  if (rng.Chance(0.5)) return;
  out.append(kRemarkPrefixes[rng.Below(kRemarkPrefixCount)]);
  char digits[8];
  std::snprintf(digits, sizeof digits, "_%04u", rng.Below(10000));
  out.append(digits);
}

// Appends "\r\nkqmrt_res_No.%08d\r\n" without going through printf.
void AppendNumberLine(std::string& out, uint32_t number) {
  char line[] = "\r\nkqmrt_res_No.00000000\r\n";
  // Points at the last of the eight digits: 2 bytes of CR LF, 13 of the prefix, then 7 more. The
  // loop fills in from the right, so 42 leaves the leading zeros and gives 00000042. A change to
  // the prefix needs a new 13 here, and a number above 99999999 would keep only its low eight
  // digits.
  char* digit = line + 2 + 13 + 7;
  for (int i = 0; i < 8; ++i) {
    *digit-- = static_cast<char>('0' + number % 10);
    number /= 10;
  }
  out.append(line, sizeof line - 1);
}

// The number line starts with its own CR LF, so a blank line separates each entry from what
// precedes it. Every text stands between a start marker's line break and one added before the end
// marker; those breaks are not part of the text, and an empty text shows as a blank line.
void AppendEntry(std::string& out, uint32_t number, std::string_view eng, std::string_view chi,
                 std::string_view remark) {
  AppendNumberLine(out, number);
  out += "kqmrt_res_ENG_Start\r\n";
  out.append(eng);
  out += "\r\nkqmrt_res_ENG_End\r\n";
  out += "kqmrt_res_CHI_Start\r\n";
  out.append(chi);
  out += "\r\nkqmrt_res_CHI_End\r\n";
  out += "kqmrt_res_Remark00_Start\r\n";
  out.append(remark);
  out += "\r\nkqmrt_res_Remark00_End\r\n";
}

// Buffered writer over a file descriptor; big writes keep the syscall count low.
class Sink {
 public:
  bool Open(const char* path) {
    // Only the pointer is kept, for the error messages, so the path string has to outlive the
    // sink. The argv strings used by main do.
    path_ = path;
    fd_ = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0) {
      std::fprintf(stderr, "pxdict_gen: cannot create %s: %s\n", path, std::strerror(errno));
      return false;
    }
    // The size is checked after an append, so the buffer may pass the limit by one entry. The
    // extra 64 KiB absorbs that without a reallocation.
    buffer_.reserve(kFlushAt + 64 * 1024);
    return true;
  }
  std::string& Buffer() { return buffer_; }
  // Below the limit this succeeds without writing. A false result therefore always means that a
  // write failed, and Flush has already reported it.
  bool MaybeFlush() { return buffer_.size() < kFlushAt || Flush(); }
  bool Flush() {
    const char* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0) {
      // write may take fewer bytes than asked, so the loop continues from where it stopped. An
      // interruption by a signal before anything was written is retried, not treated as an error.
      const ssize_t n = ::write(fd_, p, left);
      if (n < 0) {
        if (errno == EINTR) continue;
        std::fprintf(stderr, "pxdict_gen: write to %s failed: %s\n", path_, std::strerror(errno));
        return false;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    buffer_.clear();
    return true;
  }
  // Writes what is still buffered, so output below the flush limit reaches the file only here. The
  // descriptor is closed even when the flush fails, and success needs both steps, as some write
  // errors show up only at close.
  bool Close() {
    const bool ok = Flush();
    if (::close(fd_) != 0) {
      std::fprintf(stderr, "pxdict_gen: closing %s failed: %s\n", path_, std::strerror(errno));
      return false;
    }
    return ok;
  }

 private:
  static constexpr size_t kFlushAt = 8u << 20;
  const char* path_ = "";
  int fd_ = -1;
  std::string buffer_;
};

// The glossary as a dictionary: each term as ENG, its translation as CHI.
bool WriteGlossary(const char* path, const Terms& terms, const std::vector<std::string>& order) {
  Sink out;
  if (!out.Open(path)) return false;
  out.Buffer() += "Pemberlux String Dict Ver.0.19 2026-12-15 14:00:00\r\nBenchmark glossary\r\n\r\n\r\n";
  uint32_t number = 0;
  for (const std::string& term : order) {
    AppendEntry(out.Buffer(), number++, term, terms.at(term), {});
    if (!out.MaybeFlush()) return false;
  }
  out.Buffer() += "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  return out.Close();
}

void Usage() {
  std::fprintf(stderr,
               "usage: pxdict_gen --bytes N [--seed S] [--dup-rate R] [--eng-lines PATH]\n"
               "                  [--translated [--glossary-out PATH TERMS]] OUT\n"
               "  Writes a dictionary of at most N bytes to OUT (GBK, CR LF).\n"
               "  --dup-rate R   share of entries whose ENG repeats an earlier one (0.1)\n"
               "  --eng-lines P  also write every ENG text as one line of P\n"
               "  --translated   each CHI a translation of its ENG, a few with faults\n"
               "  --glossary-out P T  also write a glossary of T terms to P, which the\n"
               "                 translations follow\n");
}

bool ParseU64(const char* text, uint64_t& value) {
  char* end = nullptr;
  // strtoull reports overflow through errno alone and never clears it, so it is reset first. The
  // tests then refuse an overflow, a text without digits, trailing characters as in "10k", and a
  // first character of '-', which strtoull would accept and wrap to a large value. value is left
  // alone on failure.
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  if (errno != 0 || end == text || *end != '\0' || text[0] == '-') return false;
  value = v;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t maxBytes = 0;
  uint64_t seed = 1;
  double dupRate = 0.1;
  const char* outPath = nullptr;
  const char* engPath = nullptr;
  bool translated = false;
  const char* glossaryPath = nullptr;
  uint64_t termCount = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--bytes" && hasValue) {
      if (!ParseU64(argv[++i], maxBytes)) {
        std::fprintf(stderr, "pxdict_gen: bad --bytes value\n");
        return 2;
      }
    } else if (arg == "--seed" && hasValue) {
      if (!ParseU64(argv[++i], seed)) {
        std::fprintf(stderr, "pxdict_gen: bad --seed value\n");
        return 2;
      }
    } else if (arg == "--dup-rate" && hasValue) {
      char* end = nullptr;
      dupRate = std::strtod(argv[++i], &end);
      if (*end != '\0' || !(dupRate >= 0.0 && dupRate <= 1.0)) {
        std::fprintf(stderr, "pxdict_gen: --dup-rate must be within [0, 1]\n");
        return 2;
      }
    } else if (arg == "--eng-lines" && hasValue) {
      engPath = argv[++i];
    } else if (arg == "--translated") {
      translated = true;
    } else if (arg == "--glossary-out" && i + 2 < argc) {
      glossaryPath = argv[++i];
      if (!ParseU64(argv[++i], termCount) || termCount > 1000000) {
        std::fprintf(stderr, "pxdict_gen: bad --glossary-out term count\n");
        return 2;
      }
    } else if (arg == "-h" || arg == "--help") {
      Usage();
      return 0;
    } else if (!arg.empty() && arg[0] != '-' && outPath == nullptr) {
      outPath = argv[i];
    } else {
      Usage();
      return 2;
    }
  }
  if (outPath == nullptr || maxBytes == 0) {
    Usage();
    return 2;
  }
  if (glossaryPath != nullptr && !translated) {
    std::fprintf(stderr, "pxdict_gen: --glossary-out needs --translated\n");
    return 2;
  }

  std::string header = "Pemberlux String Dict Ver.0.19 2026-12-15 14:00:00\r\n";
  header += "Benchmark dictionary, seed " + std::to_string(seed) + "\r\n\r\n\r\n";
  constexpr std::string_view kTail = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  if (header.size() + kTail.size() > maxBytes) {
    std::fprintf(stderr, "pxdict_gen: --bytes %llu is too small for a header and a tail\n",
                 static_cast<unsigned long long>(maxBytes));
    return 2;
  }

  Sink dict;
  Sink engLines;
  if (!dict.Open(outPath)) return 1;
  if (engPath != nullptr && !engLines.Open(engPath)) return 1;

  Rng rng(seed);
  // The translations and their faults draw from a stream of their own.
  Rng translator(seed ^ 0x7472616E736C6174ull);
  Terms terms;
  if (glossaryPath != nullptr) {
    std::vector<std::string> order;
    MakeTerms(terms, order, translator, static_cast<uint32_t>(termCount));
    if (!WriteGlossary(glossaryPath, terms, order)) return 1;
  }
  // Each ENG text's translation, by the text without its end blanks: the
  // common labels come again and again, not only as the copies below.
  std::unordered_map<std::string, Translation> translationOf;
  // Every ENG made so far, so that duplicates can pick any earlier one.
  std::string engArena;
  std::vector<uint64_t> engEnds;
  std::string eng, chi, remark, entry;
  uint64_t written = header.size();
  uint64_t duplicates = 0;
  dict.Buffer() += header;

  for (uint32_t number = 0;; ++number) {
    uint32_t lines = 1;
    if (!engEnds.empty() && rng.Chance(dupRate)) {
      const size_t pick = rng.Below(static_cast<uint32_t>(engEnds.size()));
      const uint64_t begin = pick == 0 ? 0 : engEnds[pick - 1];
      eng.assign(engArena, begin, engEnds[pick] - begin);
      // Copy-paste slips: the same text with stray spaces around it.
      if (rng.Chance(0.2)) {
        if (rng.Chance(0.5)) eng.insert(size_t{0}, 1, ' ');
        if (rng.Chance(0.6)) eng += ' ';
      }
      for (size_t p = eng.find("\r\n"); p != std::string::npos; p = eng.find("\r\n", p + 2)) {
        ++lines;
      }
      ++duplicates;
    } else {
      lines = MakeEng(eng, rng);
    }
    char engEnd = '\0';
    for (size_t p = eng.size(); p > 0; --p) {
      if (eng[p - 1] != ' ') {
        engEnd = eng[p - 1];
        break;
      }
    }
    const bool untranslated = rng.Chance(0.07);
    if (untranslated) {
      chi.clear();  // not translated yet
    } else {
      // Chinese is denser: about half a byte per ENG byte, at least one hanzi.
      const size_t target = eng.size() < 4 ? 2 : eng.size() / 2;
      MakeChi(chi, rng, target, lines, engEnd);
    }
    if (translated) {
      // The random CHI above only keeps the main stream in step, so that
      // the ENG texts are the default dictionary's.
      const auto [at, fresh] = translationOf.try_emplace(std::string(Core(eng)));
      Translation& t = at->second;
      if (fresh) MakeTranslation(t, eng, terms, translator);
      const bool other = !t.other.empty() && translator.Chance(0.5);
      Dress(chi, other ? t.other : t.core, t.trimmed ? Core(eng) : eng);
      if (untranslated) chi.clear();  // its translation is kept for the copies
    }
    MakeRemark(remark, rng);

    entry.clear();
    AppendEntry(entry, number, eng, chi, remark);
    if (written + entry.size() + kTail.size() > maxBytes) break;
    dict.Buffer() += entry;
    written += entry.size();
    if (!dict.MaybeFlush()) return 1;

    engArena += eng;
    engEnds.push_back(engArena.size());
    if (engPath != nullptr) {
      std::string& out = engLines.Buffer();
      const size_t start = out.size();
      out += eng;
      // One line per text: the inner CR LF becomes the two bytes "\n".
      for (size_t i = start; i + 1 < out.size(); ++i) {
        if (out[i] == '\r' && out[i + 1] == '\n') {
          out[i] = '\\';
          out[i + 1] = 'n';
        }
      }
      out += '\n';
      if (!engLines.MaybeFlush()) return 1;
    }
  }
  dict.Buffer() += kTail;
  written += kTail.size();
  if (!dict.Close()) return 1;
  if (engPath != nullptr && !engLines.Close()) return 1;

  std::fprintf(stderr, "pxdict_gen: %s: %zu entries (%llu with a repeated ENG), %llu bytes\n", outPath, engEnds.size(),
               static_cast<unsigned long long>(duplicates), static_cast<unsigned long long>(written));
  return 0;
}
