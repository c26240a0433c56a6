#pragma once
// The most similar ENG of a translation memory for a text: the memory's
// texts as an inverted index of character 3-grams, the texts padded with
// two marks at each end so that every pair of similarity 75 or more shares
// grams (a pair at distance d shares at least max(m, n) + 2 - 3d of them).
// The texts are ordered by length, so that the lengths a similarity allows
// are one range of each list. A search counts shared grams over the rarest
// lists first, verifies the likeliest candidates by edit distance, and
// scans only as many lists as the best similarity found so far requires:
// a text that shares fewer grams than that bound with the query cannot
// reach it, and one that shares enough must appear in one of those lists.
// The answer is that of an exhaustive search.

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "dict/string_dict.h"

namespace px {

class FuzzyIndex {
 public:
  static constexpr uint32_t kNone = UINT32_MAX;
  // The least similarity that counts as a match.
  static constexpr uint32_t kThreshold = 75;

  // Indexes the ENG texts of entries[members[k]]; members ascend, and
  // their order is the memory's order that ties fall back on.
  FuzzyIndex(std::span<const StringDictRes> entries, std::span<const uint32_t> members);

  struct Match {
    uint32_t entry = kNone;  // index into the entries, kNone for no match
    uint32_t similarity = 0;
  };

  // A search's working memory; one per thread.
  class Scratch {
   public:
    explicit Scratch(const FuzzyIndex& index) : counts_(index.ranks_.size(), 0) {}

   private:
    friend class FuzzyIndex;
    std::vector<uint32_t> counts_;  // shared grams by rank, kVerified set once verified
    std::vector<uint32_t> touched_;
    std::vector<uint16_t> padded_;
    std::vector<uint32_t> gramIds_;
    std::vector<uint32_t> order_;
    std::vector<uint32_t> byCount_;
    // The query's characters by a byte of each, for the bag bound.
    int32_t bag_[256] = {};
  };

  // The best match of `query` (its characters, see gbk_chars.h) of
  // similarity kThreshold or more: the highest similarity; among equals an
  // entry that prefer(entry) accepts, then the first in the memory's order.
  // An empty query has none (only an empty text is like it, and that is
  // equal: the exact lookup's case).
  Match Best(std::span<const uint16_t> query, Scratch& scratch,
             const std::function<bool(uint32_t entry)>& prefer) const;

  // Bytes the index holds, for the benchmark's account of its cost.
  size_t Bytes() const;

 private:
  static constexpr uint32_t kNoGram = UINT32_MAX;
  static constexpr uint32_t kVerified = 0x80000000u;

  uint32_t GramId(uint16_t a, uint16_t b, uint16_t c) const;
  std::span<const uint16_t> CharsOf(uint32_t rank) const {
    return {chars_.get() + charBegin_[rank], charBegin_[rank + 1] - charBegin_[rank]};
  }
  // The first rank of a text of `length` characters or more.
  uint32_t RankFrom(uint32_t length) const {
    return length < lengthStart_.size() ? lengthStart_[length] : static_cast<uint32_t>(ranks_.size());
  }

  std::vector<uint32_t> ranks_;      // entry index of each rank
  std::vector<uint32_t> charBegin_;  // by rank, one more at the end
  // Left uninitialised until the threads that fill them, so that no one
  // thread first clears hundreds of megabytes (chars_ of charBegin_.back(),
  // postings_ of listBegin_.back()).
  std::unique_ptr<uint16_t[]> chars_;
  std::vector<uint32_t> lengthStart_;  // first rank of each length, one more at the end
  // Gram ids: by key for the grams of three characters below 128, hashed
  // for the others.
  std::vector<uint32_t> asciiIds_;
  std::unordered_map<uint64_t, uint32_t> wideIds_;
  // By gram id, one more at the end. A dictionary holds at most
  // kMaxDictFileSize bytes, so its grams (a character or two marks each)
  // number fewer than 2^32.
  std::vector<uint32_t> listBegin_;
  std::unique_ptr<uint32_t[]> postings_;  // ranks, ascending in each list, repeated for a gram that recurs
};

}  // namespace px
