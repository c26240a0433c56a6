/*
 * Tallies multi-byte characters over the entries' texts with a strict decoder; the first malformed
 * text ends the scan with false, otherwise the total is weighed against the threshold.
 */
#include "dict/encoding_guess.h"

#include "dict/dict_format.h"

namespace px {

int64_t Utf8Characters(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  int64_t characters = 0;
  while (p < end) {
    const unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    // The trail bytes and the range of the first one, by lead byte.
    size_t trail = 0;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      trail = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      trail = 2;
      // Narrowing the second byte's range bars overlong forms and surrogates: E0 80 80 would spell
      // U+0000, and ED A0 80 would spell U+D800.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      trail = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return -1;
    }
    // The length test must come first, or p[1] could lie past the end: two bytes left with trail 2
    // gives 2 <= 2, so -1.
    if (static_cast<size_t>(end - p) <= trail || p[1] < low || p[1] > high) return -1;
    for (size_t k = 2; k <= trail; ++k)
      if (p[k] < 0x80 || p[k] > 0xBF) return -1;
    p += trail + 1;
    ++characters;
  }
  return characters;
}

bool LooksUtf8(std::span<const StringDictRes> entries) {
  int64_t characters = 0;
  for (const StringDictRes& res : entries) {
    for (TextSection section : kSections) {
      const int64_t found = Utf8Characters(TextOf(res, section));
      if (found < 0) return false;
      characters += found;
    }
  }
  return characters >= kUtf8Evidence;
}

}  // namespace px
