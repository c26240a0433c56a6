#pragma once
// The glossary of function 44: dictionary 02's ENG is a term, its CHI the
// translations it requires, separated by '|'. An ENG that holds a term as
// whole words (ASCII letter case ignored) needs one of them in its CHI.

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "dict/keyword_matcher.h"
#include "dict/string_dict.h"

namespace px {

class Glossary {
 public:
  Glossary(const PXCStringDict& terms, size_t memoryBytes);
  Glossary(const Glossary&) = delete;
  Glossary& operator=(const Glossary&) = delete;

  size_t TermCount() const { return terms_.size(); }
  // Entries of dictionary 02 that give no term: an empty ENG, or no
  // translation in CHI.
  uint32_t Unusable() const { return unusable_; }

  // What one thread's checks work in; several threads may check at once,
  // each with its own.
  struct Scratch {
    std::string lowered;  // the texts of the last Scan in lower case, one after another
    std::vector<std::string_view> texts;
    std::unique_ptr<bool[]> mayHold;                   // by text: some term occurs in it as bytes
    size_t room = 0;                                   // of mayHold
    std::vector<std::pair<uint32_t, uint32_t>> words;  // where each word of a text starts and ends
    std::vector<uint32_t> found;
    KeywordMatcher::Memo memo;
  };
  // Readies the checks of several ENG texts: each is put in lower case, and
  // all are searched at once for any term, which most texts hold none of
  // (the matcher walks texts side by side, so that their memory reads
  // overlap).
  void Scan(std::span<const std::string_view> engs, Scratch& scratch) const;
  // For the k-th text of the last Scan, appends "术语不一致：<term> 应译为
  // <translations>" (GBK) for each term that it holds and `chi` does not
  // translate; true when it did.
  bool Check(size_t k, std::string_view chi, std::string& out, Scratch& scratch) const;

 private:
  struct Term {
    std::string_view written;  // the term as dictionary 02 writes it
    std::string translations;  // its CHI, joined by '|' when several entries give it
    std::vector<std::string_view> each;
  };
  std::deque<std::string> lowered_;  // the terms in lower case, what is matched; they never move
  std::vector<Term> terms_;
  std::unordered_map<std::string_view, uint32_t> byLowered_;
  size_t maxWords_ = 1;
  // Bit w - 1: some term has w words (the last bit: 64 or more); a run of
  // words is looked up only where some term has as many.
  uint64_t wordCounts_ = 0;
  uint32_t unusable_ = 0;
  // The whole ENG is searched for any term first: most texts hold none.
  std::unique_ptr<KeywordMatcher> matcher_;
};

}  // namespace px
