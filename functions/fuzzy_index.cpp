#include "functions/fuzzy_index.h"

#include <algorithm>
#include <atomic>
#include <numeric>
#include <optional>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "functions/edit_distance.h"
#include "functions/gbk_chars.h"

namespace px {

namespace {

constexpr uint32_t kAsciiGrams = 128 * 128 * 128;
// Characters past which a query's distances are tried by diagonals first.
constexpr uint32_t kLongText = 1024;

bool Ascii(uint16_t a, uint16_t b, uint16_t c) { return (a | b | c) < 128; }
uint32_t AsciiKey(uint16_t a, uint16_t b, uint16_t c) { return (uint32_t{a} << 14) | (uint32_t{b} << 7) | c; }
uint64_t WideKey(uint16_t a, uint16_t b, uint16_t c) { return (uint64_t{a} << 32) | (uint64_t{b} << 16) | c; }

inline uint8_t BagByte(uint16_t c) { return static_cast<uint8_t>(c ^ (c >> 8)); }

// The text between two marks at each end (0, which no text holds).
void Pad(std::span<const uint16_t> text, std::vector<uint16_t>& padded) {
  padded.assign(2, 0);
  padded.insert(padded.end(), text.begin(), text.end());
  padded.push_back(0);
  padded.push_back(0);
}

}  // namespace

uint32_t FuzzyIndex::GramId(uint16_t a, uint16_t b, uint16_t c) const {
  if (Ascii(a, b, c)) return asciiIds_[AsciiKey(a, b, c)];
  auto at = wideIds_.find(WideKey(a, b, c));
  return at == wideIds_.end() ? kNoGram : at->second;
}

namespace {

uint32_t GbkCharCount(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  uint32_t count = 0;
  for (size_t i = 0; i < text.size(); ++i, ++count) i += GbkPairAt(bytes, text.size(), i) ? size_t{1} : size_t{0};
  return count;
}

// fn(part, begin, end) over `parts` ranges of [0, count), on as many
// threads; fewer when the system has no more to give.
template <typename Fn>
void InParts(uint32_t count, unsigned parts, Fn fn) {
  std::vector<std::thread> helpers;
  auto range = [&](unsigned part) {
    return std::pair<uint32_t, uint32_t>(static_cast<uint32_t>(uint64_t{count} * part / parts),
                                         static_cast<uint32_t>(uint64_t{count} * (part + 1) / parts));
  };
  unsigned started = 1;
  for (; started < parts; ++started) {
    try {
      helpers.emplace_back([&, started] { fn(started, range(started).first, range(started).second); });
    } catch (const std::system_error&) {
      break;
    }
  }
  fn(0, range(0).first, range(0).second);
  for (unsigned part = started; part < parts; ++part) fn(part, range(part).first, range(part).second);
  for (std::thread& helper : helpers) helper.join();
}

}  // namespace

FuzzyIndex::FuzzyIndex(std::span<const StringDictRes> entries, std::span<const uint32_t> members) {
  const auto count = static_cast<uint32_t>(members.size());
  // Few texts are not worth a thread each part.
  const unsigned parts = count < 4096 ? 1 : std::max(1u, std::thread::hardware_concurrency());
  auto engOf = [&](uint32_t member) { return std::string_view(entries[member].eng, entries[member].engLength); };

  // Ranks: by length in characters, then in the memory's order (a
  // counting sort, which keeps that order).
  std::vector<uint32_t> lengths(count);
  InParts(count, parts, [&](unsigned, uint32_t begin, uint32_t end) {
    for (uint32_t k = begin; k < end; ++k) lengths[k] = GbkCharCount(engOf(members[k]));
  });
  const uint32_t longest = count == 0 ? 0 : *std::max_element(lengths.begin(), lengths.end());
  lengthStart_.assign(static_cast<size_t>(longest) + 2, 0);
  for (uint32_t length : lengths) ++lengthStart_[length + 1];
  for (size_t length = 1; length < lengthStart_.size(); ++length) lengthStart_[length] += lengthStart_[length - 1];
  ranks_.resize(count);
  {
    std::vector<uint32_t> next(lengthStart_.begin(), lengthStart_.end() - 1);
    for (uint32_t k = 0; k < count; ++k) ranks_[next[lengths[k]]++] = members[k];
  }
  // A rank's length is that of its stretch of lengthStart_: no text is
  // read again.
  charBegin_.resize(static_cast<size_t>(count) + 1);
  uint64_t total = 0;
  for (uint32_t length = 0, r = 0; length <= longest; ++length)
    for (; r < lengthStart_[length + 1]; ++r, total += length) charBegin_[r] = static_cast<uint32_t>(total);
  charBegin_[count] = static_cast<uint32_t>(total);
  lengths = {};
  chars_ = std::make_unique_for_overwrite<uint16_t[]>(total);
  std::vector<uint8_t> wide(count);
  InParts(count, parts, [&](unsigned, uint32_t begin, uint32_t end) {
    for (uint32_t r = begin; r < end; ++r) {
      uint16_t* text = chars_.get() + charBegin_[r];
      const uint32_t length = WriteGbkChars(engOf(ranks_[r]), text);
      wide[r] = std::any_of(text, text + length, [](uint16_t c) { return c >= 128; });
    }
  });

  // The grams of three characters below 128 that occur are numbered in
  // the order of their keys (the texts marked on all threads, a table
  // looks them up); the others after them, in one pass over the few texts
  // that hold them. Ids only for the grams that occur keep the lists'
  // tables small beside a small dictionary.
  {
    std::vector<std::atomic<uint8_t>> occurs(kAsciiGrams);
    InParts(count, parts, [&](unsigned, uint32_t begin, uint32_t end) {
      std::vector<uint16_t> text;
      for (uint32_t r = begin; r < end; ++r) {
        Pad(CharsOf(r), text);
        // Read before written: a store would take the line from the
        // other threads even when the gram is marked already.
        for (size_t i = 0; i + 2 < text.size(); ++i)
          if (Ascii(text[i], text[i + 1], text[i + 2])) {
            std::atomic<uint8_t>& mark = occurs[AsciiKey(text[i], text[i + 1], text[i + 2])];
            if (mark.load(std::memory_order_relaxed) == 0) mark.store(1, std::memory_order_relaxed);
          }
      }
    });
    asciiIds_.assign(kAsciiGrams, kNoGram);
    for (uint32_t key = 0, next = 0; key < kAsciiGrams; ++key)
      if (occurs[key].load(std::memory_order_relaxed) != 0) asciiIds_[key] = next++;
  }
  uint32_t ids = 0;
  for (uint32_t id : asciiIds_) ids += id != kNoGram;
  std::vector<uint16_t> padded;
  for (uint32_t r = 0; r < count; ++r) {
    if (wide[r] == 0) continue;
    Pad(CharsOf(r), padded);
    for (size_t i = 0; i + 2 < padded.size(); ++i)
      if (!Ascii(padded[i], padded[i + 1], padded[i + 2]))
        if (wideIds_.try_emplace(WideKey(padded[i], padded[i + 1], padded[i + 2]), ids).second) ++ids;
  }
  wide = {};

  // Each part counts its lists, then fills its stretch of each one, so
  // that every list ascends without a sort.
  std::vector<std::vector<uint32_t>> cursors(parts, std::vector<uint32_t>(ids, 0));
  auto eachGram = [&](uint32_t begin, uint32_t end, auto visit) {
    std::vector<uint16_t> text;
    for (uint32_t r = begin; r < end; ++r) {
      Pad(CharsOf(r), text);
      for (size_t i = 0; i + 2 < text.size(); ++i) visit(r, GramId(text[i], text[i + 1], text[i + 2]));
    }
  };
  InParts(count, parts, [&](unsigned part, uint32_t begin, uint32_t end) {
    std::vector<uint32_t>& counts = cursors[part];
    eachGram(begin, end, [&](uint32_t, uint32_t id) { ++counts[id]; });
  });
  listBegin_.resize(static_cast<size_t>(ids) + 1);
  uint32_t sum = 0;
  for (uint32_t id = 0; id < ids; ++id) {
    listBegin_[id] = sum;
    for (unsigned part = 0; part < parts; ++part) {
      const uint32_t size = cursors[part][id];
      cursors[part][id] = sum;
      sum += size;
    }
  }
  listBegin_[ids] = sum;
  postings_ = std::make_unique_for_overwrite<uint32_t[]>(sum);
  InParts(count, parts, [&](unsigned part, uint32_t begin, uint32_t end) {
    std::vector<uint32_t>& cursor = cursors[part];
    eachGram(begin, end, [&](uint32_t r, uint32_t id) { postings_[cursor[id]++] = r; });
  });
}

size_t FuzzyIndex::Bytes() const {
  return ranks_.size() * 4 + charBegin_.size() * 4 + size_t{charBegin_.back()} * 2 + lengthStart_.size() * 4 +
         asciiIds_.size() * 4 + wideIds_.size() * 32 + listBegin_.size() * 4 + size_t{listBegin_.back()} * 4;
}

namespace {

// The lengths of text that can reach `similarity` with a query of m
// characters, [low, high].
struct LengthBand {
  uint32_t low, high;
};

LengthBand BandFor(uint32_t m, uint32_t similarity) {
  LengthBand band{m - MostDistanceFor(similarity, m), m};
  while (band.high + 1 - m <= MostDistanceFor(similarity, band.high + 1)) ++band.high;
  return band;
}

// The fewest grams that a text in `band` shares with the query when it
// reaches `similarity`.
int64_t GramsNeeded(uint32_t m, LengthBand band, uint32_t similarity) {
  int64_t least = INT64_MAX;
  for (uint32_t n = band.low; n <= band.high; ++n) {
    const uint32_t longer = std::max(m, n);
    least = std::min(least,
                     static_cast<int64_t>(longer) + 2 - 3 * static_cast<int64_t>(MostDistanceFor(similarity, longer)));
  }
  return least;
}

// The least distance of a text of n characters that shares at most
// `shared` grams with a query of m.
uint32_t LeastDistance(uint32_t m, uint32_t n, int64_t shared) {
  const int64_t longer = std::max(m, n);
  const int64_t byGrams = (longer + 2 - shared + 2) / 3;
  const int64_t byLength = m > n ? m - n : n - m;
  return static_cast<uint32_t>(std::max<int64_t>({0, byGrams, byLength}));
}

}  // namespace

FuzzyIndex::Match FuzzyIndex::Best(std::span<const uint16_t> query, Scratch& scratch,
                                   const std::function<bool(uint32_t entry)>& prefer) const {
  Match best;
  const auto m = static_cast<uint32_t>(query.size());
  if (m == 0 || ranks_.empty()) return best;
  // The masks are made for the first candidate that needs them: a long
  // query's take blocks * characters * 8 bytes, often for no candidate.
  std::optional<EditDistancePattern> pattern;
  const int64_t grams = static_cast<int64_t>(m) + 2;

  // The query's distinct grams with their counts, the rarest first; grams
  // that no text holds are shared by none and count as scanned already.
  Pad(query, scratch.padded_);
  std::vector<uint32_t>& ids = scratch.gramIds_;
  ids.clear();
  int64_t scanned = 0;
  for (size_t i = 0; i + 2 < scratch.padded_.size(); ++i) {
    const uint32_t id = GramId(scratch.padded_[i], scratch.padded_[i + 1], scratch.padded_[i + 2]);
    if (id == kNoGram)
      ++scanned;
    else
      ids.push_back(id);
  }
  std::sort(ids.begin(), ids.end());
  struct Gram {
    uint32_t id, count;
    uint64_t size;
  };
  std::vector<Gram> distinct;
  LengthBand band = BandFor(m, kThreshold);
  uint32_t rankLow = RankFrom(band.low), rankHigh = RankFrom(band.high + 1);
  for (size_t i = 0; i < ids.size();) {
    size_t j = i;
    while (j < ids.size() && ids[j] == ids[i]) ++j;
    const uint32_t* list = postings_.get();
    const uint32_t* first = std::lower_bound(list + listBegin_[ids[i]], list + listBegin_[ids[i] + 1], rankLow);
    const uint32_t* last = std::lower_bound(first, list + listBegin_[ids[i] + 1], rankHigh);
    distinct.push_back({ids[i], static_cast<uint32_t>(j - i), static_cast<uint64_t>(last - first)});
    i = j;
  }
  std::sort(distinct.begin(), distinct.end(), [](const Gram& x, const Gram& y) { return x.size < y.size; });

  std::vector<uint32_t>& counts = scratch.counts_;
  std::vector<uint32_t>& touched = scratch.touched_;
  touched.clear();
  bool bestPreferred = false, bestPreferredKnown = false;
  auto target = [&] { return best.entry == kNone ? kThreshold : best.similarity; };
  // Verifies the candidate at `rank` given that it shares at most `shared`
  // grams, keeping it when it beats the best so far.
  // The bag bound: characters of one text that the other lacks (counted
  // by a byte of each, which can only lower it) each take an edit.
  int32_t* bag = scratch.bag_;
  for (uint16_t c : query) ++bag[BagByte(c)];
  auto bagDistance = [&](std::span<const uint16_t> text) {
    uint32_t common = 0;
    for (uint16_t c : text) common += --bag[BagByte(c)] >= 0;
    for (uint16_t c : text) ++bag[BagByte(c)];
    return std::max(m, static_cast<uint32_t>(text.size())) - common;
  };
  auto verify = [&](uint32_t rank, int64_t shared) {
    const uint32_t entry = ranks_[rank];
    uint32_t goal = target();
    // After a best of the preferred tokens in the memory's order, a text
    // loses a tie: only a higher similarity counts, which spares most of
    // the texts that tie (thousands where the memory's texts are alike).
    if (best.entry != kNone && entry > best.entry) {
      if (!bestPreferredKnown) bestPreferred = prefer(best.entry), bestPreferredKnown = true;
      if (bestPreferred) {
        if (goal == 100) return;
        ++goal;
      }
    }
    const std::span<const uint16_t> text = CharsOf(rank);
    const auto n = static_cast<uint32_t>(text.size());
    if (Similarity(LeastDistance(m, n, shared), m, n) < goal) return;
    if (Similarity(bagDistance(text), m, n) < goal) return;
    const uint32_t limit = MostDistanceFor(goal, std::max(m, n));
    std::optional<uint32_t> distance;
    // A long text is likely close to its neighbour in most places: the
    // diagonals find that in far fewer steps than the masks take (a 2 MB
    // text changed in two places: milliseconds against a minute), and give
    // way to them past as many steps as the masks would take.
    if (m > kLongText) distance = DiagonalDistance(query, text, limit, uint64_t{(m + 63) / 64} * n);
    if (!distance) {
      if (!pattern) pattern.emplace(query);
      distance = pattern->Distance(text, limit);
    }
    const uint32_t similarity = Similarity(std::min(*distance, std::max(m, n)), m, n);
    if (similarity < goal) return;
    if (best.entry != kNone && similarity == best.similarity) {
      if (!bestPreferredKnown) bestPreferred = prefer(best.entry), bestPreferredKnown = true;
      if (bestPreferred && entry > best.entry) return;
      const bool preferred = prefer(entry);
      if (preferred == bestPreferred && entry > best.entry) return;
      if (!preferred && bestPreferred) return;
      best.entry = entry;
      bestPreferred = preferred;
      return;
    }
    best = {entry, similarity};
    bestPreferredKnown = false;
  };
  // The likeliest unverified candidates in the band, verified now so that
  // the best found so far narrows what is left to scan.
  auto verifyLikeliest = [&](size_t howMany) {
    std::vector<uint32_t>& order = scratch.order_;
    order.clear();
    for (uint32_t rank : touched)
      if ((counts[rank] & kVerified) == 0 && rank >= rankLow && rank < rankHigh) order.push_back(rank);
    const size_t take = std::min(howMany, order.size());
    std::partial_sort(
        order.begin(), order.begin() + static_cast<std::ptrdiff_t>(take), order.end(),
        [&](uint32_t x, uint32_t y) { return counts[x] > counts[y] || (counts[x] == counts[y] && x < y); });
    for (size_t k = 0; k < take; ++k) {
      verify(order[k], counts[order[k]] + (grams - scanned));
      counts[order[k]] |= kVerified;
    }
  };
  // The grams a text must share to reach the best so far; kept here, as
  // it takes a pass over the band (a million lengths for a long text).
  int64_t needed = GramsNeeded(m, band, kThreshold);
  auto narrow = [&] {
    band = BandFor(m, target());
    rankLow = RankFrom(band.low);
    rankHigh = RankFrom(band.high + 1);
    needed = GramsNeeded(m, band, target());
  };

  // Each text of the band in a gram's list, with the times it shares the
  // gram with the query.
  auto forEachSharing = [&](const Gram& gram, const auto& fn) {
    const uint32_t* list = postings_.get();
    const uint32_t* at = std::lower_bound(list + listBegin_[gram.id], list + listBegin_[gram.id + 1], rankLow);
    const uint32_t* end = std::lower_bound(at, list + listBegin_[gram.id + 1], rankHigh);
    while (at < end) {
      const uint32_t rank = *at;
      uint32_t run = 1;
      while (++at < end && *at == rank) ++run;
      fn(rank, std::min(run, gram.count));
    }
  };
  size_t next = 0;
  size_t checkpoint = 2;
  while (next < distinct.size() && scanned < grams - needed + 1) {
    const Gram& gram = distinct[next++];
    forEachSharing(gram, [&](uint32_t rank, uint32_t times) {
      if (counts[rank] == 0) touched.push_back(rank);
      counts[rank] += times;
    });
    scanned += gram.count;
    if (next == checkpoint) {
      verifyLikeliest(4);
      narrow();
      checkpoint *= 2;
    }
  }

  // Every text that can still reach the best has been seen. The lists
  // that are short beside the candidates only add to the counts of those
  // already seen: each one scanned lowers what a candidate may still share
  // unseen, and the bound then rules out most of them before their texts
  // (read from all over memory) are compared.
  while (next < distinct.size() && distinct[next].size <= 2 * touched.size()) {
    const Gram& gram = distinct[next++];
    forEachSharing(gram, [&](uint32_t rank, uint32_t times) {
      if (counts[rank] != 0) counts[rank] += times;
    });
    scanned += gram.count;
  }
  // The rest are verified by falling count, each bounded by what it may
  // still share.
  const int64_t unseen = grams - scanned;
  std::vector<uint32_t>& order = scratch.order_;
  order.clear();
  for (uint32_t rank : touched)
    if ((counts[rank] & kVerified) == 0 && rank >= rankLow && rank < rankHigh) order.push_back(rank);
  // By falling count, a counting sort: the counts are at most the query's
  // grams.
  {
    std::vector<uint32_t>& start = scratch.byCount_;
    start.assign(static_cast<size_t>(grams) + 2, 0);
    for (uint32_t rank : order) ++start[static_cast<size_t>(grams) - counts[rank] + 1];
    for (size_t c = 1; c < start.size(); ++c) start[c] += start[c - 1];
    std::vector<uint32_t>& sorted = scratch.gramIds_;
    sorted.resize(order.size());
    for (uint32_t rank : order) sorted[start[static_cast<size_t>(grams) - counts[rank]]++] = rank;
    order.swap(sorted);
  }
  int64_t boundAt = -1;
  for (uint32_t rank : order) {
    const int64_t shared = static_cast<int64_t>(counts[rank]) + unseen;
    if (shared != boundAt) {
      // Stop once no length in the band can reach the best with so few
      // grams.
      boundAt = shared;
      uint32_t reachable = 0;
      for (uint32_t n = band.low; n <= band.high; ++n)
        reachable = std::max(reachable, Similarity(LeastDistance(m, n, shared), m, n));
      if (reachable < target()) break;
    }
    verify(rank, shared);
  }
  for (uint32_t rank : touched) counts[rank] = 0;
  for (uint16_t c : query) --bag[BagByte(c)];
  return best;
}

}  // namespace px
