#include "workbook/cell_text.h"

#include <cstring>

namespace px {
namespace {

char* Put(char* out, const char* text, size_t length) {
  std::memcpy(out, text, length);
  return out + length;
}

char* PutEscaped(char* out, const unsigned char* bytes, size_t length) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (size_t i = 0; i < length; ++i) {
    *out++ = '\\';
    *out++ = 'x';
    *out++ = kHex[bytes[i] >> 4];
    *out++ = kHex[bytes[i] & 0x0F];
  }
  return out;
}

}  // namespace

bool FindNonUtf8(const char* p, const char* end, Utf8Fault* fault) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const auto* e = reinterpret_cast<const unsigned char*>(end);
  while (s < e) {
    // English texts are mostly ASCII: eight such bytes at a time.
    if (e - s >= 8) {
      uint64_t word;
      std::memcpy(&word, s, 8);
      if ((word & 0x8080808080808080ull) == 0) {
        s += 8;
        continue;
      }
    }
    if (*s < 0x80) {
      ++s;
      continue;
    }
    const Utf8Char c = DecodeUtf8(s, e);
    // U+FFFD itself is a character; anything else decoded as it is not.
    if (c.codePoint == kReplacementChar && !(c.length == 3 && s[0] == 0xEF && s[1] == 0xBF && s[2] == 0xBD)) {
      *fault = {reinterpret_cast<const char*>(s), c.length};
      return true;
    }
    s += c.length;
  }
  return false;
}

uint32_t CountCodeUnits(const char* p, const char* lineEnd, uint32_t limit) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const auto* end = reinterpret_cast<const unsigned char*>(lineEnd);
  uint32_t units = 0;
  while (s < end && units <= limit) {
    if (*s < 0x80) {
      ++s;
      ++units;
      continue;
    }
    const Utf8Char c = DecodeUtf8(s, end);
    s += c.length;
    units += c.codePoint > 0xFFFF ? 2 : 1;
  }
  return units;
}

size_t CellTextWriter::Write(const char* p, const char* lineEnd, char* out) {
  const auto* s = reinterpret_cast<const unsigned char*>(p);
  const auto* end = reinterpret_cast<const unsigned char*>(lineEnd);
  char* const start = out;
  while (s < end) {
    const unsigned char b = *s;
    if (b < 0x80) {
      ++s;
      switch (b) {
        case '"':
          out = Put(out, "&quot;", 6);
          break;
        case '&':
          out = Put(out, "&amp;", 5);
          break;
        case '\'':
          out = Put(out, "&apos;", 6);
          break;
        case '<':
          out = Put(out, "&lt;", 4);
          break;
        case '>':
          out = Put(out, "&gt;", 4);
          break;
        case '\\':
          out = Put(out, "\\\\", 2);
          break;
        default:
          // Every ASCII character is in GBK; the test is asked all the same
          // so that one rule decides. Tab is the one control character
          // that XML holds and the cells show as it is.
          if ((b >= 0x20 || b == '\t') && gbk_.Representable(b)) {
            *out++ = static_cast<char>(b);
          } else {
            out = PutEscaped(out, &b, 1);
          }
      }
      continue;
    }
    const Utf8Char c = DecodeUtf8(s, end);
    if (c.codePoint <= 0xFFFF && gbk_.Representable(static_cast<char16_t>(c.codePoint))) {
      // Representable, so not U+FFFD: the input bytes are the character's
      // own UTF-8 form, two or three of them.
      out[0] = static_cast<char>(s[0]);
      out[1] = static_cast<char>(s[1]);
      if (c.length == 3) out[2] = static_cast<char>(s[2]);
      out += c.length;
    } else {
      // A character beyond U+FFFF is two code units, neither of which GBK
      // holds nor has a UTF-8 form alone: its four bytes are escaped once,
      // so the character can be restored.
      unsigned char bytes[4];
      out = PutEscaped(out, bytes, EncodeUtf8(c.codePoint, bytes));
    }
    s += c.length;
  }
  return static_cast<size_t>(out - start);
}

}  // namespace px
