#include "dict/text_codec.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "os/code_page.h"

namespace px {
namespace {

size_t Utf8CharLength(std::string_view s) {
  unsigned char c = static_cast<unsigned char>(s[0]);
  size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  if (n > s.size()) n = s.size();
  for (size_t i = 1; i < n; ++i)
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) return i;
  return n;
}

}  // namespace

class GbkCodeUnitTest::Converter {
 public:
  os::CharConverter converter{os::Encoding::Utf16Le, os::Encoding::Gbk};
};

std::string Utf8ToGbk(std::string_view utf8) {
  // One character at a time, so that both systems replace exactly the same
  // characters; ASCII is the same in both.
  os::CharConverter converter(os::Encoding::Utf8, os::Encoding::Gbk);
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
      ++i;
      continue;
    }
    const size_t n = Utf8CharLength(utf8.substr(i));
    unsigned char bytes[os::CharConverter::kMaxOut];
    const size_t m = converter.Convert(reinterpret_cast<const unsigned char*>(utf8.data() + i), n, bytes);
    if (m == 0)
      out.push_back('?');
    else
      out.append(reinterpret_cast<const char*>(bytes), m);
    i += n;
  }
  return out;
}

GbkCodeUnitTest::GbkCodeUnitTest() : converter_(std::make_unique<Converter>()) {}
GbkCodeUnitTest::~GbkCodeUnitTest() = default;

bool GbkCodeUnitTest::Ask(char16_t unit) {
  const unsigned char in[2] = {static_cast<unsigned char>(unit & 0xFF), static_cast<unsigned char>(unit >> 8)};
  unsigned char out[os::CharConverter::kMaxOut];
  // Strict: what GBK lacks, or has only a near-equivalent for, is refused
  // (the platform's "default character" case).
  const bool yes = converter_->converter.Convert(in, 2, out) != 0;
  known_[unit] = yes ? kYes : kNo;
  return yes;
}

}  // namespace px

// --- Whole dictionary texts between GBK and UTF-8 ---------------------------

namespace px {
namespace {

// One character's answer, kept: 0 not asked yet, kNoChar when it does not
// convert, else its length (1 to 3) in the top byte and its bytes below,
// the first in the lowest byte. A character of GBK takes at most three
// bytes in UTF-8 (it is in the Basic Multilingual Plane), one of UTF-8 at
// most two in GBK; an answer longer than that counts as none.
constexpr uint32_t kNoChar = 0xFF000000u;

uint32_t Packed(const unsigned char* bytes, size_t length, size_t most) {
  if (length == 0 || length > most) return kNoChar;
  uint32_t v = static_cast<uint32_t>(length) << 24;
  for (size_t i = 0; i < length; ++i) v |= static_cast<uint32_t>(bytes[i]) << (8 * i);
  return v;
}

// Puts a kept character's bytes at out: always kWidth bytes (the most a
// character takes in this direction), moving on by its own length. Fixed
// stores beat a loop per byte; the room of the conversion holds them (see
// the walks).
template <size_t kWidth>
char* PutPacked(char* out, uint32_t packed) {
  for (size_t i = 0; i < kWidth; ++i) out[i] = static_cast<char>((packed >> (8 * i)) & 0xFF);
  return out + (packed >> 24);
}

// How many of the eight bytes of `word` (in memory order) come before its
// first byte with the high bit set; `high` is word & 0x80..80, not zero.
size_t AsciiBefore(uint64_t word, uint64_t high) {
  if constexpr (std::endian::native == std::endian::little) {
    return static_cast<size_t>(std::countr_zero(high)) / 8;
  } else {
    size_t n = 0;
    while (((word >> (56 - 8 * n)) & 0x80) == 0) ++n;
    return n;
  }
}

// Copies the ASCII bytes from p on (up to end) to out; returns how many.
// Most dictionary text is ASCII, so it goes eight bytes at a time. A word
// is stored whole even when only its first bytes are ASCII: the output has
// room for at least as many bytes as the input that is left, and the bytes
// past the ASCII ones are written over next.
size_t CopyAscii(const unsigned char* p, const unsigned char* end, char* out, bool write) {
  const unsigned char* const start = p;
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (write) std::memcpy(out + (p - start), p, 8);
    const uint64_t high = word & 0x8080808080808080ull;
    if (high != 0) return static_cast<size_t>(p - start) + AsciiBefore(word, high);
    p += 8;
  }
  // Fewer than eight left: four to seven of them as two words of four that
  // may overlap, when they are all ASCII.
  const auto left = static_cast<size_t>(end - p);
  if (left >= 4) {
    uint32_t head, tail;
    std::memcpy(&head, p, 4);
    std::memcpy(&tail, p + left - 4, 4);
    if (((head | tail) & 0x80808080u) == 0) {
      if (write) {
        std::memcpy(out + (p - start), &head, 4);
        std::memcpy(out + (p - start) + left - 4, &tail, 4);
      }
      return static_cast<size_t>(end - start);
    }
  }
  while (p < end && *p < 0x80) {
    if (write) out[p - start] = static_cast<char>(*p);
    ++p;
  }
  return static_cast<size_t>(p - start);
}

}  // namespace

class GbkToUtf8::Cache {
 public:
  // Pairs by lead and trail byte; the single bytes 0x80 and 0xFF by value.
  uint32_t Pair(unsigned char lead, unsigned char trail) {
    uint32_t& known = pairs_[(static_cast<size_t>(lead) << 8) | trail];
    if (known == 0) {
      const unsigned char in[2] = {lead, trail};
      unsigned char out[os::CharConverter::kMaxOut];
      known = Packed(out, converter_.Convert(in, 2, out), 3);
    }
    return known;
  }
  uint32_t Single(unsigned char b) {
    uint32_t& known = singles_[b];
    if (known == 0) {
      unsigned char out[os::CharConverter::kMaxOut];
      known = Packed(out, converter_.Convert(&b, 1, out), 3);
    }
    return known;
  }

 private:
  os::CharConverter converter_{os::Encoding::Gbk, os::Encoding::Utf8};
  std::array<uint32_t, 0x10000> pairs_{};
  std::array<uint32_t, 0x100> singles_{};
};

class Utf8ToGbkStrict::Cache {
 public:
  // Characters of the Basic Multilingual Plane are kept; GBK holds nothing
  // beyond it, and such characters are asked each time.
  uint32_t Char(const unsigned char* bytes, size_t length, char32_t codePoint) {
    return codePoint > 0xFFFF ? Ask(bytes, length) : Bmp(bytes, length, codePoint);
  }
  uint32_t Bmp(const unsigned char* bytes, size_t length, char32_t codePoint) {
    uint32_t& known = bmp_[codePoint];
    if (known == 0) known = Ask(bytes, length);
    return known;
  }

 private:
  uint32_t Ask(const unsigned char* bytes, size_t length) {
    unsigned char out[os::CharConverter::kMaxOut];
    return Packed(out, converter_.Convert(bytes, length, out), 2);
  }

  os::CharConverter converter_{os::Encoding::Utf8, os::Encoding::Gbk};
  std::array<uint32_t, 0x10000> bmp_{};
};

namespace {

// The walk shared by finding faults and converting: `write` false only
// checks. Stops at the first fault, or at the first character that begins
// at or after maxTaken.
template <bool kWrite>
CodecStep GbkWalk(GbkToUtf8::Cache& cache, std::string_view text, size_t maxTaken, char* out, CodecFault* fault) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* const stop = begin + std::min(maxTaken, text.size());
  const auto* p = begin;
  char* o = out;
  // Each character writes at most three bytes per byte it takes, so o
  // stays within three times p's offset, and three bytes stored at o (see
  // PutPacked) fall within the room of the character at p.
  while (p < stop) {
    const unsigned char b = *p;
    if (b < 0x80) {
      const size_t ascii = CopyAscii(p, stop, o, kWrite);
      p += ascii;
      if (kWrite) o += ascii;
      continue;
    }
    // A lead byte takes the next byte with it whatever that is, so a fault
    // names both; 0x80 (the euro sign) and 0xFF stand alone.
    const bool lead = b >= 0x81 && b <= 0xFE;
    uint32_t packed = kNoChar;
    size_t length = 1;
    if (!lead) {
      packed = cache.Single(b);
    } else if (p + 1 < end) {
      length = 2;
      packed = cache.Pair(b, p[1]);
    }
    if (packed == kNoChar) {
      if (fault != nullptr) *fault = {static_cast<size_t>(p - begin), length, CodecFaultKind::kNotSource};
      break;
    }
    if (kWrite) o = PutPacked<3>(o, packed);
    p += length;
  }
  return {static_cast<size_t>(p - begin), static_cast<size_t>(o - out)};
}

bool IsReplacementByte(const unsigned char* p, size_t length) {
  return length == 3 && p[0] == 0xEF && p[1] == 0xBF && p[2] == 0xBD;
}

template <bool kWrite>
CodecStep Utf8Walk(Utf8ToGbkStrict::Cache& cache, std::string_view text, size_t maxTaken, char* out,
                   CodecFault* fault) {
  const auto* const begin = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = begin + text.size();
  const auto* const stop = begin + std::min(maxTaken, text.size());
  const auto* p = begin;
  char* o = out;
  // No character writes more bytes than it takes, so o stays within p's
  // offset, and two bytes stored at o (see PutPacked) fall within the room
  // of a character of two bytes or more.
  while (p < stop) {
    if (*p < 0x80) {
      const size_t ascii = CopyAscii(p, stop, o, kWrite);
      p += ascii;
      if (kWrite) o += ascii;
      continue;
    }
    // Chinese text is mostly a run of plain three-byte characters: each
    // goes straight to its kept answer.
    while (p < stop && IsPlainThreeByte(p, end)) {
      const uint32_t packed = cache.Bmp(p, 3, PlainThreeByteValue(p));
      if (packed == kNoChar) break;  // named below
      if (kWrite) o = PutPacked<2>(o, packed);
      p += 3;
    }
    if (p >= stop || *p < 0x80) continue;
    const Utf8Char c = DecodeUtf8(p, end);
    // The lenient decoder turns a malformed sequence into U+FFFD; only the
    // character's own three bytes are that character.
    if (c.codePoint == kReplacementChar && !IsReplacementByte(p, c.length)) {
      if (fault != nullptr) *fault = {static_cast<size_t>(p - begin), c.length, CodecFaultKind::kNotSource};
      break;
    }
    const uint32_t packed = cache.Char(p, c.length, c.codePoint);
    if (packed == kNoChar) {
      if (fault != nullptr) *fault = {static_cast<size_t>(p - begin), c.length, CodecFaultKind::kNotInTarget};
      break;
    }
    if (kWrite) o = PutPacked<2>(o, packed);
    p += c.length;
  }
  return {static_cast<size_t>(p - begin), static_cast<size_t>(o - out)};
}

}  // namespace

GbkToUtf8::GbkToUtf8() : cache_(std::make_unique<Cache>()) {}
GbkToUtf8::~GbkToUtf8() = default;

bool GbkToUtf8::FindFault(std::string_view text, CodecFault* fault) {
  return GbkWalk<false>(*cache_, text, text.size(), nullptr, fault).taken < text.size();
}

CodecStep GbkToUtf8::Convert(std::string_view text, size_t maxTaken, char* out) {
  return GbkWalk<true>(*cache_, text, maxTaken, out, nullptr);
}

Utf8ToGbkStrict::Utf8ToGbkStrict() : cache_(std::make_unique<Cache>()) {}
Utf8ToGbkStrict::~Utf8ToGbkStrict() = default;

bool Utf8ToGbkStrict::FindFault(std::string_view text, CodecFault* fault) {
  return Utf8Walk<false>(*cache_, text, text.size(), nullptr, fault).taken < text.size();
}

CodecStep Utf8ToGbkStrict::Convert(std::string_view text, size_t maxTaken, char* out) {
  return Utf8Walk<true>(*cache_, text, maxTaken, out, nullptr);
}

}  // namespace px
