#pragma once
// Byte rules that several functions share: the double-byte characters of GBK
// and Big5 as a left-to-right scan sees them, and the escape form of a byte.
// Texts are bytes; every test compares unsigned values.

#include <cstddef>
#include <cstdint>

namespace px {

// Whether text[pos] and text[pos + 1] form one GBK character: a lead byte
// 0x81..0xFE and a trail byte 0x40..0xFE other than 0x7F. A lead byte that
// ends the text is a single byte. Trail bytes in the ASCII range belong to
// the character before them, so a scan that finds a pair moves past both.
inline bool GbkPairAt(const unsigned char* text, size_t length, size_t pos) {
  if (pos + 1 >= length) return false;
  const unsigned lead = text[pos], trail = text[pos + 1];
  return lead >= 0x81 && lead <= 0xFE && trail >= 0x40 && trail <= 0xFE && trail != 0x7F;
}

// The same for Big5: a lead byte 0xA1..0xFE and a trail byte 0x40..0x7E or
// 0xA1..0xFE.
inline bool Big5PairAt(const unsigned char* text, size_t length, size_t pos) {
  if (pos + 1 >= length) return false;
  const unsigned lead = text[pos], trail = text[pos + 1];
  return lead >= 0xA1 && lead <= 0xFE && ((trail >= 0x40 && trail <= 0x7E) || (trail >= 0xA1 && trail <= 0xFE));
}

inline constexpr char kUpperHexDigits[] = "0123456789ABCDEF";

// The value of a hexadecimal digit of either case, or -1.
inline int HexDigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

inline bool IsUpperHexDigit(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

// Two upper-case hexadecimal digits of a byte, as "%02X" writes them.
inline char* PutHexByte(char* out, unsigned char b) {
  *out++ = kUpperHexDigits[b >> 4];
  *out++ = kUpperHexDigits[b & 0x0F];
  return out;
}

// The escape form: a backslash, a lower-case x and the byte's two upper-case
// hexadecimal digits ("\x%02X").
inline constexpr size_t kEscapeLength = 4;
inline char* PutEscape(char* out, unsigned char b) {
  *out++ = '\\';
  *out++ = 'x';
  return PutHexByte(out, b);
}

}  // namespace px
