#include "functions/game_pair_check.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "dict/byte_rules.h"
#include "dict/format.h"
#include "dict/text_codec.h"

namespace px {
namespace {

// The words of the reasons, in GBK as the output file holds them.
struct Words {
  std::string printfs = Utf8ToGbk("占位符不一致：");
  std::string braces = Utf8ToGbk("花括号占位符不一致：");
  std::string tags = Utf8ToGbk("标签不一致：");
  std::string escapes = Utf8ToGbk("转义不一致：");
  std::string controls = Utf8ToGbk("控制字符不一致：");
  std::string numbers = Utf8ToGbk("数字不一致：");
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
  std::string widthOpen = Utf8ToGbk("CHI显示宽度是ENG的");
  std::string widthClose = Utf8ToGbk("倍");
};

const Words& Gbk() {
  static const Words words;
  return words;
}

constexpr size_t kListed = 12;
constexpr size_t kLinearSlots = 8;

void AppendMore(std::string& out, size_t count) {
  if (count <= kListed) return;
  out += Gbk().moreOpen;
  out += std::to_string(count);
  out += Gbk().moreClose;
}

// The key an escape or a control code is counted by: \x1b and \x1B are the
// same byte.
std::string_view CodeKey(uint16_t code) {
  static const std::array<std::array<char, 2>, 512> keys = [] {
    std::array<std::array<char, 2>, 512> k{};
    for (size_t c = 0; c < k.size(); ++c) k[c] = {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    return k;
  }();
  return {keys[code].data(), 2};
}

std::string_view TextOf(std::string_view text, const GameToken& t) { return text.substr(t.begin, t.end - t.begin); }

// The arguments that a text's printf conversions take, one at a time: a
// conversion's '*' arguments come before its own.
class ArgumentCursor {
 public:
  struct Argument {
    uint32_t position;  // 0 for a plain conversion
    std::string_view name, type;
  };
  explicit ArgumentCursor(std::string_view text) : tokens_(text) {}
  bool Next(Argument& a) {
    for (;;) {
      if (next_ >= 0 && next_ <= token_.stars) {
        if (next_ < token_.stars) {
          a = {token_.starPosition[next_], {}, "*"};
        } else {
          a = {token_.position, token_.name, token_.key};
        }
        ++next_;
        return true;
      }
      if (!tokens_.Next(token_)) return false;
      next_ = token_.kind == TokenKind::Printf ? 0 : -1;
    }
  }

 private:
  GameTokenizer tokens_;
  GameToken token_;
  int next_ = -1;
};

}  // namespace

void KeyTally::Clear() {
  slots_.clear();
  copies_.clear();
  // A map grown for one huge text would make every later clear slow.
  if (index_.bucket_count() > 1024) {
    std::unordered_map<std::string_view, uint32_t>().swap(index_);
  } else {
    index_.clear();
  }
}

KeyTally::Slot& KeyTally::At(std::string_view key, bool copy) {
  if (slots_.size() <= kLinearSlots) {
    for (Slot& slot : slots_)
      if (SameKey(slot.key, key)) return slot;
    return Add(key, copy);
  }
  if (const auto at = index_.find(key); at != index_.end()) return slots_[at->second];
  return Add(key, copy);
}

KeyTally::Slot& KeyTally::Add(std::string_view key, bool copy) {
  slots_.push_back({copy ? copies_.emplace_back(key) : key, {0, 0}, {0, 0}, {}, 0, false, false, true});
  const auto added = static_cast<uint32_t>(slots_.size() - 1);
  if (slots_.size() == kLinearSlots + 1) {
    for (uint32_t k = 0; k < slots_.size(); ++k) index_.emplace(slots_[k].key, k);
  } else if (slots_.size() > kLinearSlots + 1) {
    index_.emplace(slots_.back().key, added);
  }
  return slots_.back();
}

bool KeyTally::Balanced() const {
  return std::all_of(slots_.begin(), slots_.end(), [](const Slot& s) { return !s.counts || s.count[0] == s.count[1]; });
}

// What a token is counted by: escapes and control codes by their code (\x1b
// and \x1B are the same byte), numbers by their ASCII spelling, the rest by
// their key.
KeyTally::Slot& GamePairCheck::SlotOf(const GameToken& t, bool add) {
  KeyTally& tally = TallyOf(t.kind);
  switch (t.kind) {
    case TokenKind::Escape:
    case TokenKind::Control:
      return tally.At(CodeKey(t.code));
    case TokenKind::Number:
      return tally.At(NumberKey(t, spelled_), add && t.wide);
    default:
      return tally.At(t.key);
  }
}

// A tag the same as the one before it (GameToken::repeated) takes that
// one's slot, found again only when it is another tag; the slot stays in
// place, for a repeated tag adds none. `last` must have seen every tag of
// the walk.
KeyTally::Slot& GamePairCheck::TagSlot(const GameToken& t, KeyTally::Slot*& last, bool add) {
  if (!t.repeated || last == nullptr) last = &SlotOf(t, add);
  return *last;
}

void GamePairCheck::Reset(std::string_view eng, std::string_view chi) {
  eng_ = eng;
  chi_ = chi;
  kinds_ = 0;
  for (unsigned kind = 0; kind < kTokenKindCount; ++kind)
    if ((tallied_ >> kind) & 1u) tallies_[kind].Clear();
  tallied_ = 0;
  breaks_[0] = breaks_[1] = 0;
  positional_ = false;
  // Most texts hold no mark at all (one or two kinds where they do): those
  // are never walked, and every check of a kind that neither holds costs
  // nothing.
  for (int side = 0; side < 2; ++side)
    if (HasGameMarks(Side(side))) Walk(side);
  if (Has(TokenKind::Tag)) DecideTags();
}

void GamePairCheck::Walk(int side) {
  GameTokenizer tokens(Side(side));
  GameToken t;
  KeyTally::Slot* lastTag = nullptr;
  while (tokens.Next(t)) {
    const unsigned kind = static_cast<unsigned>(t.kind);
    kinds_ |= static_cast<uint8_t>(1u << kind);
    if (t.kind == TokenKind::Break) {
      ++breaks_[side];
      continue;
    }
    tallied_ |= static_cast<uint8_t>(1u << kind);
    KeyTally::Slot& slot = t.kind == TokenKind::Tag ? TagSlot(t, lastTag, true) : SlotOf(t, true);
    ++slot.count[side];
    if (t.kind == TokenKind::Tag && slot.open == 0) {
      slot.name = t.name;
      slot.open = t.open;
      slot.bare = t.bare;
      slot.closing = t.closing;
    } else if (t.kind == TokenKind::Printf) {
      positional_ = positional_ || t.position != 0 || !t.name.empty();
      for (uint8_t k = 0; k < t.stars; ++k) positional_ = positional_ || t.starPosition[k] != 0;
    }
  }
}

// A bare <word> or [word] counts only where ENG closes it, so a bracketed
// word that the translation translated is no tag. Decided once per key.
void GamePairCheck::DecideTags() {
  closedInEng_.clear();
  std::vector<KeyTally::Slot>& slots = TallyOf(TokenKind::Tag).Slots();
  for (const KeyTally::Slot& slot : slots)
    if (slot.closing && slot.count[0] > 0) closedInEng_.insert(static_cast<char>(slot.open) + std::string(slot.name));
  for (KeyTally::Slot& slot : slots)
    slot.counts = !slot.bare || closedInEng_.count(static_cast<char>(slot.open) + std::string(slot.name)) != 0;
}

// "ENG有 a b，CHI有 c" from the tokens as written, each side in its order.
void GamePairCheck::AppendSides(std::string& out, std::string_view title, TokenKind kind) {
  out += title;
  for (int side = 0; side < 2; ++side) {
    GameTokenizer tokens(Side(side));
    GameToken t;
    size_t count = 0;
    while (tokens.Next(t)) {
      if (t.kind != kind) continue;
      if (count == 0) out += side == 0 ? Gbk().engHas : Gbk().chiHas;
      if (count < kListed) {
        if (count > 0) out += ' ';
        if (kind == TokenKind::Control) {
          char hex[2];
          PutHexByte(hex, static_cast<unsigned char>(t.code));
          out += "0x";
          out.append(hex, 2);  // not as an escape, so the reason is never read as one
        } else {
          out += TextOf(Side(side), t);
        }
      }
      ++count;
    }
    if (count == 0) out += side == 0 ? Gbk().engNone : Gbk().chiNone;
    AppendMore(out, count);
  }
  out += "\r\n";
}

// Plain conversions only: the i-th of ENG and the i-th of CHI must take the
// same type. A positional or named one on either side: %n$ stands for the
// n-th argument, the i-th plain conversion for the i-th, so both become sets
// of (argument, type).
bool GamePairCheck::SamePrintfs() {
  if (!Has(TokenKind::Printf)) return true;
  if (positional_) return SamePrintfArguments();
  return SamePrintfsInStep();
}

// Both sides walked side by side, in no memory.
bool GamePairCheck::SamePrintfsInStep() {
  ArgumentCursor e(eng_), c(chi_);
  ArgumentCursor::Argument a, b;
  for (;;) {
    const bool more = e.Next(a), moreChi = c.Next(b);
    if (more != moreChi) return false;
    if (!more) return true;
    if (a.type != b.type) return false;
  }
}

bool GamePairCheck::SamePrintfArguments() {
  for (int side = 0; side < 2; ++side) {
    // A set: %1$d a thousand times is one argument, in one node.
    std::set<Argument>& args = arguments_[side];
    args.clear();
    ArgumentCursor cursor(Side(side));
    ArgumentCursor::Argument a;
    uint32_t plain = 0;
    while (cursor.Next(a)) args.insert({a.position != 0 || !a.name.empty() ? a.position : ++plain, a.name, a.type});
  }
  return arguments_[0] == arguments_[1];
}

bool GamePairCheck::Printfs(std::string& out) {
  if (SamePrintfs()) return false;
  AppendSides(out, Gbk().printfs, TokenKind::Printf);
  return true;
}

// The automatic {} are taken in order but all look alike, so their count is
// what must match; a named or numbered one (or an escaped brace) need only
// be there.
bool GamePairCheck::SameBraces() {
  if (!Has(TokenKind::Brace)) return true;
  const std::vector<KeyTally::Slot>& slots = TallyOf(TokenKind::Brace).Slots();
  return std::all_of(slots.begin(), slots.end(), [](const KeyTally::Slot& slot) {
    return slot.key == "{" ? slot.count[0] == slot.count[1] : (slot.count[0] > 0) == (slot.count[1] > 0);
  });
}

bool GamePairCheck::Braces(std::string& out) {
  if (SameBraces()) return false;
  AppendSides(out, Gbk().braces, TokenKind::Brace);
  return true;
}

// Tags must match one for one.
bool GamePairCheck::SameTags() { return !Has(TokenKind::Tag) || TallyOf(TokenKind::Tag).Balanced(); }

// The reason names the tokens of ENG that CHI lacks and those it added,
// each side in its order: the first ones of a key are matched, the rest
// are left.
bool GamePairCheck::Tags(std::string& out) {
  if (SameTags()) return false;
  out += Gbk().tags;
  AppendLeftOver(out, TokenKind::Tag, true);
  out += "\r\n";
  return true;
}

// `counts`: a token is left over beyond the other side's count of its key;
// else (presence) when the other side lacks its key, listed once.
// How many are left over is known from the tally, so a side walks only
// until it has listed what it lists: not at all when nothing is left (the
// ENG of equal tags with one added in CHI).
void GamePairCheck::AppendLeftOver(std::string& out, TokenKind kind, bool counts) {
  bool listedAny = false;
  for (int side = 0; side < 2; ++side) {
    uint64_t over = 0;
    for (const KeyTally::Slot& slot : TallyOf(kind).Slots()) {
      if (!slot.counts) continue;
      if (counts && slot.count[side] > slot.count[1 - side]) over += slot.count[side] - slot.count[1 - side];
      if (!counts && slot.count[side] > 0 && slot.count[1 - side] == 0) ++over;
    }
    if (over == 0) continue;
    GameTokenizer tokens(Side(side));
    GameToken t;
    KeyTally::Slot* lastTag = nullptr;
    size_t left = 0;
    while (left < std::min<uint64_t>(over, kListed) && tokens.Next(t)) {
      if (t.kind != kind) continue;
      KeyTally::Slot& slot = kind == TokenKind::Tag ? TagSlot(t, lastTag) : SlotOf(t);
      if (!slot.counts) continue;
      const uint32_t seen = ++slot.seen[side];
      const bool isOver = counts ? seen > slot.count[1 - side] : slot.count[1 - side] == 0 && seen == 1;
      if (!isOver) continue;
      if (left == 0) {
        if (listedAny) out += Gbk().comma;
        out += side == 0 ? Gbk().missing : Gbk().extra;
      } else {
        out += ' ';
      }
      out += TextOf(Side(side), t);
      ++left;
    }
    AppendMore(out, over);
    listedAny = true;
  }
}

bool GamePairCheck::LineBreaks(std::string& out) {
  if (!Has(TokenKind::Break)) return false;
  bool failed = false;
  if (breaks_[0] != breaks_[1]) {
    out += Gbk().breakCount;
    out += std::to_string(breaks_[0]);
    out += Gbk().breakCountChi;
    out += std::to_string(breaks_[1]);
    out += "\r\n";
    failed = true;
  }
  const bool engEnds = EndsWithBreak(eng_), chiEnds = EndsWithBreak(chi_);
  if (engEnds != chiEnds) {
    out += engEnds ? Gbk().endBreakEng : Gbk().endBreakChi;
    out += "\r\n";
    failed = true;
  }
  return failed;
}

bool GamePairCheck::EndBlanks(std::string& out) {
  bool failed = false;
  const bool engLeads = LeadingBlank(eng_), chiLeads = LeadingBlank(chi_);
  if (engLeads != chiLeads) {
    out += engLeads ? Gbk().leadBlankEng : Gbk().leadBlankChi;
    out += "\r\n";
    failed = true;
  }
  const bool engTrails = TrailingBlank(eng_), chiTrails = TrailingBlank(chi_);
  if (engTrails != chiTrails) {
    out += engTrails ? Gbk().trailBlankEng : Gbk().trailBlankChi;
    out += "\r\n";
    failed = true;
  }
  return failed;
}

bool GamePairCheck::SameEscapes() { return !Has(TokenKind::Escape) || TallyOf(TokenKind::Escape).Balanced(); }

bool GamePairCheck::Escapes(std::string& out) {
  if (SameEscapes()) return false;
  AppendSides(out, Gbk().escapes, TokenKind::Escape);
  return true;
}

bool GamePairCheck::Controls(std::string& out) {
  if (!Has(TokenKind::Control) || TallyOf(TokenKind::Control).Balanced()) return false;
  AppendSides(out, Gbk().controls, TokenKind::Control);
  return true;
}

// A number of ENG that CHI lacks, or one that CHI added ("Level 10" as
// "等级 100"); how often each occurs does not matter.
bool GamePairCheck::Numbers(std::string& out) {
  if (!Has(TokenKind::Number)) return false;
  const std::vector<KeyTally::Slot>& slots = TallyOf(TokenKind::Number).Slots();
  const bool same = std::all_of(slots.begin(), slots.end(),
                                [](const KeyTally::Slot& s) { return (s.count[0] > 0) == (s.count[1] > 0); });
  if (same) return false;
  out += Gbk().numbers;
  AppendLeftOver(out, TokenKind::Number, false);
  out += "\r\n";
  return true;
}

// A cheap "will it fit": CHI more than 1.5 times as wide as ENG, and at
// least 10 columns wider.
bool GamePairCheck::Width(std::string& out) {
  const uint64_t eng = DisplayWidth(eng_), chi = DisplayWidth(chi_);
  if (eng == 0 || 2 * chi <= 3 * eng || chi < eng + 10) return false;
  const uint64_t tenths = (chi * 10 + eng / 2) / eng;
  out += Gbk().widthOpen;
  out += std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
  out += Gbk().widthClose;
  out += "\r\n";
  return true;
}

// One walk of each text marks the tokens of every failed check: those whose
// key the sides hold a different number of times, or all of a kind whose
// keys only differ in order. Tokens come in order, so the spans do too. How
// many a side has is known from the tallies, so its walk stops at the last.
void GamePairCheck::DifferingTokens(uint32_t failed, std::vector<TokenSpan>& eng, std::vector<TokenSpan>& chi) {
  eng.clear();
  chi.clear();
  unsigned marked = 0, everyOne = 0;  // bits by TokenKind
  uint64_t marks[2] = {0, 0};
  for (const GameCheckRow& row : kGameCheckRows) {
    if (!row.marks || (failed & (1u << static_cast<unsigned>(row.check))) == 0) continue;
    const unsigned kind = static_cast<unsigned>(row.marked);
    marked |= 1u << kind;
    // A break has one key: when the counts differ every break differs.
    if (row.marked == TokenKind::Break) {
      everyOne |= 1u << kind;
      marks[0] += breaks_[0];
      marks[1] += breaks_[1];
      continue;
    }
    const KeyTally& tally = TallyOf(row.marked);
    const bool every = tally.Balanced();
    if (every) everyOne |= 1u << kind;
    for (const KeyTally::Slot& slot : tally.Slots())
      if (slot.counts && (every || slot.count[0] != slot.count[1]))
        for (int side = 0; side < 2; ++side) marks[side] += slot.count[side];
  }
  std::vector<TokenSpan>* spans[2] = {&eng, &chi};
  for (int side = 0; side < 2; ++side) {
    GameTokenizer tokens(Side(side));
    GameToken t;
    KeyTally::Slot* lastTag = nullptr;
    while (spans[side]->size() < marks[side] && tokens.Next(t)) {
      const unsigned bit = 1u << static_cast<unsigned>(t.kind);
      if ((marked & bit) == 0) continue;
      if ((everyOne & bit) == 0 || t.kind == TokenKind::Tag) {
        const KeyTally::Slot& slot = t.kind == TokenKind::Tag ? TagSlot(t, lastTag) : SlotOf(t);
        if (!slot.counts || ((everyOne & bit) == 0 && slot.count[0] == slot.count[1])) continue;
      }
      spans[side]->push_back({t.begin, t.end});
    }
  }
}

const std::array<GameCheckRow, kGameCheckCount> kGameCheckRows = {{
    {GameCheck::Printf, "  占位符（%%s、%%d 等）不一致：%d\r\n", &GamePairCheck::Printfs, "占位符", true,
     TokenKind::Printf},
    {GameCheck::Braces, "  花括号占位符（{0} 等）不一致：%d\r\n", &GamePairCheck::Braces, "花括号占位符", true,
     TokenKind::Brace},
    {GameCheck::Tags, "  标签（<b>、[b] 等）不一致：%d\r\n", &GamePairCheck::Tags, "标签", true, TokenKind::Tag},
    {GameCheck::LineBreaks, "  换行不一致：%d\r\n", &GamePairCheck::LineBreaks, "换行", true, TokenKind::Break},
    {GameCheck::EndBlanks, "  首尾空白不一致：%d\r\n", &GamePairCheck::EndBlanks, "首尾空白", false, TokenKind::Break},
    {GameCheck::Escapes, "  转义（\\n、\\xNN 等）不一致：%d\r\n", &GamePairCheck::Escapes, "转义", true,
     TokenKind::Escape},
    {GameCheck::Controls, "  控制字符（0x01－0x1F）不一致：%d\r\n", &GamePairCheck::Controls, "控制字符", true,
     TokenKind::Control},
    {GameCheck::Numbers, "  数字不一致：%d\r\n", &GamePairCheck::Numbers, "数字", true, TokenKind::Number},
    {GameCheck::Width, "  CHI显示宽度过宽：%d\r\n", &GamePairCheck::Width, "显示宽度", false, TokenKind::Break},
}};

std::string GameCheckReasons(GameCheck check, std::string_view eng, std::string_view chi) {
  GamePairCheck pair;
  pair.Reset(eng, chi);
  std::string reasons;
  (pair.*kGameCheckRows[static_cast<size_t>(check)].member)(reasons);
  return reasons;
}

bool SameGameTokens(std::string_view a, std::string_view b) {
  GamePairCheck pair;
  pair.Reset(a, b);
  return pair.SamePrintfs() && pair.SameBraces() && pair.SameTags() && pair.SameEscapes();
}

}  // namespace px
