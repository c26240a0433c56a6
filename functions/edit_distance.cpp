#include "functions/edit_distance.h"

#include <algorithm>

namespace px {

EditDistancePattern::EditDistancePattern(std::span<const uint16_t> pattern)
    : length_(static_cast<uint32_t>(pattern.size())), blocks_((length_ + 63) / 64) {
  uint32_t slots = 0;
  auto slotOf = [&](uint16_t c) -> uint32_t {
    if (c < 256) {
      if (byteSlot_[c] == 0) byteSlot_[c] = ++slots;
      return byteSlot_[c] - 1;
    }
    auto at = std::lower_bound(wideSlots_.begin(), wideSlots_.end(), std::pair<uint16_t, uint32_t>(c, 0));
    if (at == wideSlots_.end() || at->first != c) at = wideSlots_.insert(at, {c, slots++});
    return at->second;
  };
  std::vector<uint32_t> slotAt(length_);
  for (uint32_t i = 0; i < length_; ++i) slotAt[i] = slotOf(pattern[i]);
  masks_.assign(static_cast<size_t>(slots) * blocks_, 0);
  for (uint32_t i = 0; i < length_; ++i)
    masks_[static_cast<size_t>(slotAt[i]) * blocks_ + i / 64] |= uint64_t{1} << (i % 64);
}

const uint64_t* EditDistancePattern::MasksOf(uint16_t c) const {
  if (c < 256) return byteSlot_[c] == 0 ? nullptr : &masks_[static_cast<size_t>(byteSlot_[c] - 1) * blocks_];
  auto at = std::lower_bound(wideSlots_.begin(), wideSlots_.end(), std::pair<uint16_t, uint32_t>(c, 0));
  if (at == wideSlots_.end() || at->first != c) return nullptr;
  return &masks_[static_cast<size_t>(at->second) * blocks_];
}

namespace {

// One block of 64 rows for one text character: the vertical deltas (Pv, Mv)
// move to the next column; hin is the horizontal delta entering the block's
// top (+1, 0 or -1) and the result the one leaving its row `outBit`.
inline int StepBlock(uint64_t& pv, uint64_t& mv, uint64_t eq, int hin, uint64_t outBit) {
  const uint64_t hinNeg = hin < 0 ? uint64_t{1} : uint64_t{0};
  const uint64_t xv = eq | mv;
  eq |= hinNeg;
  const uint64_t xh = (((eq & pv) + pv) ^ pv) | eq;
  uint64_t ph = mv | ~(xh | pv);
  uint64_t mh = pv & xh;
  const int hout = ((ph & outBit) != 0 ? 1 : 0) - ((mh & outBit) != 0 ? 1 : 0);
  ph = (ph << 1) | (hin > 0 ? 1 : 0);
  mh = (mh << 1) | hinNeg;
  pv = mh | ~(xv | ph);
  mv = ph & xv;
  return hout;
}

}  // namespace

uint32_t EditDistancePattern::Distance(std::span<const uint16_t> text, uint32_t limit) const {
  const auto n = static_cast<uint32_t>(text.size());
  if (length_ == 0) return n;
  const uint32_t gap = n > length_ ? n - length_ : length_ - n;
  if (gap > limit) return limit + 1;
  // Rows above the pattern's last in its last block hold nothing; carries
  // and shifts only move upwards, so they never disturb the rows below.
  const uint64_t lastBit = uint64_t{1} << ((length_ - 1) % 64);
  int64_t score = length_;
  if (blocks_ == 1) {
    uint64_t pv = ~uint64_t{0}, mv = 0;
    for (uint32_t j = 0; j < n; ++j) {
      const uint64_t* masks = MasksOf(text[j]);
      score += StepBlock(pv, mv, masks != nullptr ? masks[0] : 0, 1, lastBit);
      // The last row can fall by at most one per column left.
      if (score - static_cast<int64_t>(n - j - 1) > static_cast<int64_t>(limit)) return limit + 1;
    }
    return static_cast<uint32_t>(score);
  }
  std::vector<uint64_t> pv(blocks_, ~uint64_t{0}), mv(blocks_, 0);
  constexpr uint64_t kTopBit = uint64_t{1} << 63;
  for (uint32_t j = 0; j < n; ++j) {
    const uint64_t* masks = MasksOf(text[j]);
    int carry = 1;
    for (uint32_t b = 0; b < blocks_; ++b)
      carry = StepBlock(pv[b], mv[b], masks != nullptr ? masks[b] : 0, carry, b + 1 == blocks_ ? lastBit : kTopBit);
    score += carry;
    if (score - static_cast<int64_t>(n - j - 1) > static_cast<int64_t>(limit)) return limit + 1;
  }
  return static_cast<uint32_t>(score);
}

std::optional<uint32_t> DiagonalDistance(std::span<const uint16_t> a, std::span<const uint16_t> b, uint32_t limit,
                                         uint64_t budget) {
  // Diagonal k holds the cells (i, i + k); furthest[k] is the last row of
  // it that the cost so far reaches. Lengths are below 2^31 (a dictionary
  // holds fewer bytes).
  const auto m = static_cast<int64_t>(a.size()), n = static_cast<int64_t>(b.size());
  const int64_t goal = n - m;
  if ((goal < 0 ? -goal : goal) > limit) return limit + 1;
  constexpr int64_t kUnreached = INT64_MIN / 4;
  const int64_t offset = int64_t{limit} + 1;
  std::vector<int64_t> furthest(static_cast<size_t>(2 * offset + 1), kUnreached), before = furthest;
  uint64_t spent = 0;
  auto slide = [&](int64_t i, int64_t k) {
    const int64_t start = i;
    while (i < m && i + k < n && a[static_cast<size_t>(i)] == b[static_cast<size_t>(i + k)]) ++i;
    spent += static_cast<uint64_t>(i - start);
    return i;
  };
  furthest[static_cast<size_t>(offset)] = slide(0, 0);
  if (goal == 0 && furthest[static_cast<size_t>(offset)] == m) return 0;
  for (int64_t d = 1; d <= limit; ++d) {
    furthest.swap(before);
    const int64_t low = std::max(-d, -m), high = std::min(d, n);
    for (int64_t k = low; k <= high; ++k) {
      const auto at = static_cast<size_t>(k + offset);
      // A substitution or a deletion moves a row down, an insertion keeps
      // it; a move past the end is cut to the end, which costs no more.
      int64_t i = std::max({before[at] + 1, before[at + 1] + 1, before[at - 1]});
      i = std::min({i, m, n - k});
      furthest[at] = slide(i, k);
    }
    if (furthest[static_cast<size_t>(goal + offset)] >= m) return static_cast<uint32_t>(d);
    spent += static_cast<uint64_t>(high - low + 1);
    if (spent > budget) return std::nullopt;
  }
  return limit + 1;
}

}  // namespace px
