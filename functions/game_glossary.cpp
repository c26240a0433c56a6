#include "functions/game_glossary.h"

#include <algorithm>

#include "dict/byte_rules.h"
#include "dict/text_codec.h"

namespace px {
namespace {

bool IsWordByte(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

// Appends `text` with its ASCII letters in lower case; a double-byte
// character stays as it is, its trail byte included.
void AppendLower(std::string_view text, std::string& out) {
  const size_t start = out.size();
  out.append(text);
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size();) {
    if (GbkPairAt(s, text.size(), i)) {
      i += 2;
      continue;
    }
    if (s[i] >= 'A' && s[i] <= 'Z') out[start + i] = static_cast<char>(s[i] | 0x20);
    ++i;
  }
}

size_t WordCount(std::string_view lowered) {
  size_t words = 0;
  for (size_t i = 0; i < lowered.size(); ++i)
    if (IsWordByte(static_cast<unsigned char>(lowered[i])) &&
        (i == 0 || !IsWordByte(static_cast<unsigned char>(lowered[i - 1]))))
      ++words;
  return std::max<size_t>(words, 1);
}

}  // namespace

Glossary::Glossary(const PXCStringDict& terms, size_t memoryBytes) {
  std::string lowered;
  for (const StringDictRes& res : terms.View()) {
    const std::string_view eng(res.eng, res.engLength), chi(res.chi, res.chiLength);
    std::vector<std::string_view> each;
    for (size_t from = 0; from <= chi.size();) {
      const size_t bar = std::min(chi.find('|', from), chi.size());
      if (bar > from) each.push_back(chi.substr(from, bar - from));
      from = bar + 1;
    }
    if (eng.empty() || each.empty()) {
      ++unusable_;
      continue;
    }
    lowered.clear();
    AppendLower(eng, lowered);
    const auto at = byLowered_.find(lowered);
    if (at != byLowered_.end()) {
      // The same term again (perhaps in other letter case): its translations join the first's.
      Term& term = terms_[at->second];
      term.translations += '|';
      term.translations += chi;
      term.each.insert(term.each.end(), each.begin(), each.end());
      continue;
    }
    const std::string_view key = lowered_.emplace_back(lowered);
    byLowered_.emplace(key, static_cast<uint32_t>(terms_.size()));
    terms_.push_back({eng, std::string(chi), std::move(each)});
    maxWords_ = std::max(maxWords_, WordCount(key));
  }
  std::vector<std::string_view> keys(lowered_.begin(), lowered_.end());
  matcher_ = std::make_unique<KeywordMatcher>(keys, memoryBytes);
}

void Glossary::Scan(std::span<const std::string_view> engs, Scratch& scratch) const {
  std::string& lowered = scratch.lowered;
  lowered.clear();
  for (const std::string_view eng : engs) AppendLower(eng, lowered);
  scratch.texts.clear();
  for (size_t k = 0, at = 0; k < engs.size(); at += engs[k].size(), ++k)
    scratch.texts.emplace_back(lowered.data() + at, engs[k].size());
  if (scratch.room < engs.size()) {
    scratch.mayHold = std::make_unique<bool[]>(engs.size());
    scratch.room = engs.size();
  }
  if (terms_.empty()) {
    std::fill_n(scratch.mayHold.get(), engs.size(), false);
    return;
  }
  matcher_->ContainsAnyOfEach(scratch.texts, {scratch.mayHold.get(), engs.size()}, scratch.memo);
}

bool Glossary::Check(size_t k, std::string_view chi, std::string& out, Scratch& scratch) const {
  if (!scratch.mayHold[k]) return false;
  const std::string_view lower = scratch.texts[k];
  std::vector<char>& trail = scratch.trail;
  std::vector<uint32_t>& found = scratch.found;
  const auto* s = reinterpret_cast<const unsigned char*>(lower.data());
  const size_t n = lower.size();
  // Lower case leaves every double-byte character as it was, so the pairs
  // fall where they fell in the text itself.
  trail.assign(n, 0);
  for (size_t i = 0; i < n;) {
    if (GbkPairAt(s, n, i)) {
      trail[i + 1] = 1;
      i += 2;
    } else {
      ++i;
    }
  }
  auto word = [&](size_t i) { return i < n && IsWordByte(s[i]) && trail[i] == 0; };
  found.clear();
  // Each start of a word, with the ends of the next few words: the terms
  // are whole words, and none has more than maxWords_.
  for (size_t i = 0; i < n; i = GbkPairAt(s, n, i) ? i + 2 : i + 1) {
    if (!word(i) || (i > 0 && word(i - 1))) continue;
    size_t j = i, words = 0;
    while (j < n && words < maxWords_) {
      while (j < n && word(j)) ++j;
      ++words;
      const auto at = byLowered_.find(lower.substr(i, j - i));
      if (at != byLowered_.end() && std::find(found.begin(), found.end(), at->second) == found.end())
        found.push_back(at->second);
      while (j < n && !word(j)) j = GbkPairAt(s, n, j) ? j + 2 : j + 1;
    }
  }
  static const std::string kOpen = Utf8ToGbk("术语不一致："), kShould = Utf8ToGbk(" 应译为 ");
  bool failed = false;
  for (const uint32_t t : found) {
    const Term& term = terms_[t];
    if (std::any_of(term.each.begin(), term.each.end(), [&](std::string_view tr) { return OccursIn(chi, tr); }))
      continue;
    out += kOpen;
    out += term.written;
    out += kShould;
    out += term.translations;
    out += "\r\n";
    failed = true;
  }
  return failed;
}

}  // namespace px
