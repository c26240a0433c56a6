#pragma once
// The text of one workbook cell: one line of a UTF-8 dictionary text, with
// XML's five entities, doubled backslashes, and the "\x%02X" form for the
// UTF-8 bytes of characters that GBK lacks and for the control characters
// other than tab, which an XML document cannot hold.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "dict/text_codec.h"

namespace px {

// A spreadsheet cell holds at most 32767 characters; lines are kept well
// below that.
inline constexpr uint32_t kMaxCellCodeUnits = 25999;

// The most bytes one input byte can grow to: a lone malformed byte decodes
// to U+FFFD and is written as "\xEF\xBF\xBD".
inline constexpr size_t kCellBytesPerInputByte = 12;

// The first bytes of [p, end) that are not UTF-8 (a malformed sequence, as
// DecodeUtf8 takes it), or none. Texts are checked before any is written,
// since the writer would put U+FFFD in their place.
struct Utf8Fault {
  const char* at;
  uint32_t length;
};
bool FindNonUtf8(const char* p, const char* end, Utf8Fault* fault);

// Where the line that starts at p ends: at the first CR or LF, or at end.
inline const char* LineEnd(const char* p, const char* end) {
  // Eight bytes at a time while none of them is CR or LF.
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHighs = 0x8080808080808080ull;
  auto hasZeroByte = [](uint64_t v) { return ((v - kOnes) & ~v & kHighs) != 0; };
  while (end - p >= 8) {
    uint64_t word;
    std::memcpy(&word, p, 8);
    if (hasZeroByte(word ^ (kOnes * '\r')) || hasZeroByte(word ^ (kOnes * '\n'))) break;
    p += 8;
  }
  while (p < end && *p != '\r' && *p != '\n') ++p;
  return p;
}

// The UTF-16 code units of [p, lineEnd): a character outside the Basic
// Multilingual Plane counts two. Stops counting once past `limit`.
uint32_t CountCodeUnits(const char* p, const char* lineEnd, uint32_t limit);

class CellTextWriter {
 public:
  // Writes the cell text of [p, lineEnd) to out, which has room for
  // kCellBytesPerInputByte bytes per input byte; returns the bytes written.
  size_t Write(const char* p, const char* lineEnd, char* out);

 private:
  GbkCodeUnitTest gbk_;
};

}  // namespace px
