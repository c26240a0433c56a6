#pragma once
// Every conversion between code pages goes through this module: UI text
// (UTF-8) to GBK bytes, the whole-dictionary conversions between GBK and
// UTF-8, and the UTF-8 decoding and GBK test of the spreadsheet export.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace px {

// Characters that GBK lacks become '?'.
std::string Utf8ToGbk(std::string_view utf8);

// One character decoded from UTF-8 and the bytes it took.
struct Utf8Char {
  char32_t codePoint;
  uint32_t length;
};

inline constexpr char32_t kReplacementChar = 0xFFFD;

// The common case of Chinese text: a whole three-byte form at p whose lead
// byte puts no limit on the second byte, so that it is well formed.
inline bool IsPlainThreeByte(const unsigned char* p, const unsigned char* end) {
  return end - p >= 3 && p[0] >= 0xE1 && p[0] <= 0xEF && p[0] != 0xED && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80;
}

inline char32_t PlainThreeByteValue(const unsigned char* p) {
  return static_cast<char32_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
}

// Decodes the character at p (p < end) leniently, as the platform's decoder
// without a strict flag does: a malformed sequence (its longest start that
// could still have become a character, or a single byte) becomes U+FFFD.
// Overlong forms, surrogates and values above U+10FFFF are malformed, so
// every result is a scalar value.
inline Utf8Char DecodeUtf8(const unsigned char* p, const unsigned char* end) {
  const unsigned char b = *p;
  if (b < 0x80) return {b, 1};
  if (IsPlainThreeByte(p, end)) return {PlainThreeByteValue(p), 3};
  uint32_t need;
  char32_t cp;
  unsigned char lo = 0x80, hi = 0xBF;  // the range of the second byte
  if (b >= 0xC2 && b <= 0xDF) {
    need = 1;
    cp = b & 0x1F;
  } else if (b >= 0xE0 && b <= 0xEF) {
    need = 2;
    cp = b & 0x0F;
    if (b == 0xE0) lo = 0xA0;
    if (b == 0xED) hi = 0x9F;
  } else if (b >= 0xF0 && b <= 0xF4) {
    need = 3;
    cp = b & 0x07;
    if (b == 0xF0) lo = 0x90;
    if (b == 0xF4) hi = 0x8F;
  } else {
    return {kReplacementChar, 1};
  }
  uint32_t taken = 1;
  for (; taken <= need; ++taken) {
    if (p + taken >= end) return {kReplacementChar, taken};
    const unsigned char c = p[taken];
    if (taken == 1 ? (c < lo || c > hi) : (c & 0xC0) != 0x80) return {kReplacementChar, taken};
    cp = (cp << 6) | (c & 0x3F);
  }
  return {cp, taken};
}

// The UTF-8 bytes of a scalar value; returns how many (1 to 4).
inline size_t EncodeUtf8(char32_t cp, unsigned char* out) {
  if (cp < 0x80) {
    out[0] = static_cast<unsigned char>(cp);
    return 1;
  }
  if (cp < 0x800) {
    out[0] = static_cast<unsigned char>(0xC0 | (cp >> 6));
    out[1] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 2;
  }
  if (cp < 0x10000) {
    out[0] = static_cast<unsigned char>(0xE0 | (cp >> 12));
    out[1] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
    out[2] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    return 3;
  }
  out[0] = static_cast<unsigned char>(0xF0 | (cp >> 18));
  out[1] = static_cast<unsigned char>(0x80 | ((cp >> 12) & 0x3F));
  out[2] = static_cast<unsigned char>(0x80 | ((cp >> 6) & 0x3F));
  out[3] = static_cast<unsigned char>(0x80 | (cp & 0x3F));
  return 4;
}

// Whether GBK (code page 936) holds one UTF-16 code unit, strictly: no
// near-equivalent mappings. A half of a surrogate pair never is. Each value
// goes through the converter once; the answer is kept for the object's life.
class GbkCodeUnitTest {
 public:
  GbkCodeUnitTest();
  ~GbkCodeUnitTest();
  GbkCodeUnitTest(const GbkCodeUnitTest&) = delete;
  GbkCodeUnitTest& operator=(const GbkCodeUnitTest&) = delete;

  bool Representable(char16_t unit) {
    const uint8_t known = known_[unit];
    return known != 0 ? known == kYes : Ask(unit);
  }

 private:
  static constexpr uint8_t kYes = 1;
  static constexpr uint8_t kNo = 2;
  bool Ask(char16_t unit);

  class Converter;
  std::unique_ptr<Converter> converter_;
  std::array<uint8_t, 0x10000> known_{};
};

// --- Whole dictionary texts between GBK and UTF-8 ---------------------------
// Strict both ways: nothing is replaced or dropped. A text either converts
// whole or names the first bytes that stand in the way. The code page's
// answers come from the platform's code pages, asked once per character and
// kept.

// Why a text does not convert.
enum class CodecFaultKind {
  kNotSource,    // the bytes are not valid in the source encoding
  kNotInTarget,  // a valid character that the target encoding lacks
};

struct CodecFault {
  size_t at;      // offset of the first bytes that stand in the way
  size_t length;  // how many bytes they are (1 to 4)
  CodecFaultKind kind;
};

// One step of a conversion: the input bytes taken and the bytes written.
struct CodecStep {
  size_t taken;
  size_t written;
};

// GBK (code page 936, the euro sign at 0x80 included) to UTF-8.
class GbkToUtf8 {
 public:
  // The most output bytes per input byte (0x80 becomes three bytes).
  static constexpr size_t kGrowth = 3;

  GbkToUtf8();
  ~GbkToUtf8();
  GbkToUtf8(const GbkToUtf8&) = delete;
  GbkToUtf8& operator=(const GbkToUtf8&) = delete;

  // The first bytes of text that are not GBK, or none.
  bool FindFault(std::string_view text, CodecFault* fault);
  // Converts whole characters of text that begin within its first maxTaken
  // bytes into out (room for kGrowth bytes per byte taken). The text must
  // convert (FindFault found nothing).
  CodecStep Convert(std::string_view text, size_t maxTaken, char* out);

  class Cache;  // the code page's answers, in the source only

 private:
  std::unique_ptr<Cache> cache_;
};

// UTF-8 to GBK (code page 936, the euro sign at 0x80 included).
class Utf8ToGbkStrict {
 public:
  // GBK never takes more bytes than UTF-8 for the same character.
  static constexpr size_t kGrowth = 1;

  Utf8ToGbkStrict();
  ~Utf8ToGbkStrict();
  Utf8ToGbkStrict(const Utf8ToGbkStrict&) = delete;
  Utf8ToGbkStrict& operator=(const Utf8ToGbkStrict&) = delete;

  bool FindFault(std::string_view text, CodecFault* fault);
  CodecStep Convert(std::string_view text, size_t maxTaken, char* out);

  class Cache;  // the code page's answers, in the source only

 private:
  std::unique_ptr<Cache> cache_;
};

}  // namespace px
