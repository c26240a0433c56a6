#pragma once
// Small text routines shared by the functions.

#include <cstdint>
#include <string>
#include <string_view>

namespace px {

// Trims half-width spaces (0x20 only) in place: trailing ones become zero
// bytes, leading ones are skipped. Returns the trimmed start (nullptr for
// nullptr, leaving *length untouched) and stores its length when asked.
char* TrimBlanks(char* text, uint32_t* length);

// Up to eight hexadecimal digits from the start of text; stops at the first
// other byte. No prefix is recognised.
uint32_t HexToValue(const char* text);

// Byte by byte, ASCII letters without regard to case; other bytes as they
// are. Paths and section names are compared this way.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);

// The bytes as upper-case hexadecimal pairs separated by blanks ("B9 FA"),
// as messages show a text that could not be read.
std::string HexBytes(std::string_view bytes);

}  // namespace px
