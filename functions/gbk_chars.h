#pragma once
// A text as the characters that a similarity counts: an ASCII or other
// single byte is one character, a GBK double-byte character (lead and trail
// byte together) is one too, held as lead * 256 + trail. Zero never occurs:
// dictionary texts hold no zero byte.

#include <cstdint>
#include <string_view>
#include <vector>

#include "dict/byte_rules.h"

namespace px {

// Writes the characters of `text` to `out`, which has room for one per
// byte; returns how many.
inline uint32_t WriteGbkChars(std::string_view text, uint16_t* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  const size_t length = text.size();
  uint32_t count = 0;
  for (size_t i = 0; i < length; ++i) {
    if (GbkPairAt(bytes, length, i)) {
      out[count++] = static_cast<uint16_t>(bytes[i] << 8 | bytes[i + 1]);
      ++i;
    } else {
      out[count++] = bytes[i];
    }
  }
  return count;
}

// Appends the characters of `text` to `out`; returns how many.
inline uint32_t AppendGbkChars(std::string_view text, std::vector<uint16_t>& out) {
  const size_t before = out.size();
  out.resize(before + text.size());
  const uint32_t count = WriteGbkChars(text, out.data() + before);
  out.resize(before + count);
  return count;
}

// Similarity in percent, rounded down: 100 * (1 - d / max(m, n)).
inline uint32_t Similarity(uint32_t distance, uint32_t m, uint32_t n) {
  const uint64_t longer = m > n ? m : n;
  if (longer == 0) return 100;
  return static_cast<uint32_t>(100 * (longer - distance) / longer);
}

// The largest distance that still reaches `similarity` for texts whose
// longer one has `longer` characters.
inline uint32_t MostDistanceFor(uint32_t similarity, uint32_t longer) {
  return static_cast<uint32_t>(static_cast<uint64_t>(longer) * (100 - similarity) / 100);
}

}  // namespace px
