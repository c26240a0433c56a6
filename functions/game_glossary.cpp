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

// The words of a text, as Check finds them: runs of word bytes, never
// inside a double-byte character. A word byte is ASCII, never a lead byte.
template <typename Each>
void ForEachWord(std::string_view text, const Each& each) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const auto n = static_cast<uint32_t>(text.size());
  for (uint32_t i = 0; i < n;) {
    if (GbkPairAt(s, n, i)) {
      i += 2;
    } else if (!IsWordByte(s[i])) {
      ++i;
    } else {
      const uint32_t start = i;
      while (i < n && IsWordByte(s[i])) ++i;
      each(start, i);
    }
  }
}

size_t WordCount(std::string_view lowered) {
  size_t words = 0;
  ForEachWord(lowered, [&](uint32_t, uint32_t) { ++words; });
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
    const size_t words = WordCount(key);
    maxWords_ = std::max(maxWords_, words);
    wordCounts_ |= uint64_t{1} << (std::min<size_t>(words, 64) - 1);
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
  std::vector<std::pair<uint32_t, uint32_t>>& words = scratch.words;
  std::vector<uint32_t>& found = scratch.found;
  // Lower case leaves every double-byte character as it was, so the words
  // fall where they fell in the text itself.
  words.clear();
  ForEachWord(lower, [&](uint32_t start, uint32_t end) { words.emplace_back(start, end); });
  found.clear();
  // Each run of as many words as some term has, from each word on: the
  // terms are whole words.
  for (size_t first = 0; first < words.size(); ++first)
    for (size_t w = 1; w <= maxWords_ && first + w <= words.size(); ++w) {
      if (!(wordCounts_ >> (std::min<size_t>(w, 64) - 1) & 1)) continue;
      const uint32_t from = words[first].first, to = words[first + w - 1].second;
      const auto at = byLowered_.find(lower.substr(from, to - from));
      if (at != byLowered_.end() && std::find(found.begin(), found.end(), at->second) == found.end())
        found.push_back(at->second);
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
