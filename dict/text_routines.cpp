/*
 * Byte-level helpers that keep no state between calls: they trim blanks inside the caller's
 * buffer, read hexadecimal digits, compare texts with ASCII case folded and spell bytes out for
 * messages.
 */
#include "dict/text_routines.h"

#include <cstring>

#include "dict/byte_rules.h"

namespace px {

char* TrimBlanks(char* text, uint32_t* length) {
  if (text == nullptr) return nullptr;
  size_t n = std::strlen(text);
  while (n >= 1 && text[n - 1] == ' ') {
    text[n - 1] = '\0';
    --n;
  }
  if (n == 0) {
    if (length != nullptr) *length = 0;
    return text;
  }
  // A byte that is not a blank is left here, so this loop stops before the terminator. " ab " ends
  // as "ab" with length 2.
  while (*text == ' ') {
    ++text;
    --n;
  }
  if (length != nullptr) *length = static_cast<uint32_t>(n);
  return text;
}

uint32_t HexToValue(const char* text) {
  uint32_t value = 0;
  if (text == nullptr) return 0;
  // Eight digits fill the 32 bits exactly, so value cannot overflow; a ninth digit stays unread.
  // "1Fg" gives 31.
  for (int i = 0; i < 8; ++i) {
    const int digit = HexDigitValue(static_cast<unsigned char>(text[i]));
    if (digit < 0) break;
    value = value * 16 + static_cast<uint32_t>(digit);
  }
  return value;
}

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]);
    unsigned char y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

std::string HexBytes(std::string_view bytes) {
  std::string out;
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    if (!out.empty()) out += ' ';
    out += kUpperHexDigits[b >> 4];
    out += kUpperHexDigits[b & 0x0F];
  }
  return out;
}

}  // namespace px
