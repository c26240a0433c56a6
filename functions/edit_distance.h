#pragma once
// Levenshtein distance between character sequences (see gbk_chars.h),
// bit-parallel: Myers' algorithm in Hyyro's form with blocks of 64 rows, so
// a pattern of m characters costs ceil(m / 64) word steps per character of
// the text it is compared with. The pattern's bit masks are built once and
// serve every text it is compared with.

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace px {

class EditDistancePattern {
 public:
  explicit EditDistancePattern(std::span<const uint16_t> pattern);

  // The distance to `text`, or a number above `limit` as soon as the
  // distance is known to exceed it.
  uint32_t Distance(std::span<const uint16_t> text, uint32_t limit) const;

  uint32_t Length() const { return length_; }

 private:
  // The masks of one character (blocks_ words), or null when the pattern
  // lacks it.
  const uint64_t* MasksOf(uint16_t c) const;

  uint32_t length_;
  uint32_t blocks_;
  // Index + 1 into masks_ of each single-byte character, 0 for none.
  uint32_t byteSlot_[256] = {};
  // Double-byte characters with their slots, in ascending order.
  std::vector<std::pair<uint16_t, uint32_t>> wideSlots_;
  std::vector<uint64_t> masks_;
};

// The same distance by furthest reaching diagonals (Ukkonen; Landau and
// Vishkin): about d * d + m + n steps for a distance d, where the masks take
// ceil(m / 64) * n, so two long texts that differ in a few places cost
// little. The distance, or a number above `limit` once it exceeds it; none
// once more than `budget` steps have gone without an answer.
std::optional<uint32_t> DiagonalDistance(std::span<const uint16_t> a, std::span<const uint16_t> b, uint32_t limit,
                                         uint64_t budget);

}  // namespace px
