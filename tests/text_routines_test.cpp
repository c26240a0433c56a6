// The shared text routines: trimming half-width spaces and reading hex digits.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dict/text_routines.h"

namespace px {
namespace {

using namespace std::string_literals;

TEST(TrimBlanks, TrimsHalfWidthSpacesInPlace) {
  struct Case {
    std::string text;
    std::string trimmed;
    size_t skipped;           // leading spaces the result starts after
    std::string bufferAfter;  // the whole buffer: trailing spaces become zeros
  };
  const Case cases[] = {
      {"", "", 0, ""},
      {"   ", "", 0, "\0\0\0"s},
      {"  a ", "a", 2, "  a\0"s},
      {" x", "x", 1, " x"},
      {"word", "word", 0, "word"},
      {"a b", "a b", 0, "a b"},
      {"\tword", "\tword", 0, "\tword"},  // a tab stays, before or after spaces
      {" \t a\t ", "\t a\t", 1, " \t a\t\0"s},
      {"\r\n a \r\n", "\r\n a \r\n", 0, "\r\n a \r\n"},
      // The GBK full-width space is two other bytes and stays.
      {"\xA1\xA1"
       "x\xA1\xA1 ",
       "\xA1\xA1"
       "x\xA1\xA1",
       0,
       "\xA1\xA1"
       "x\xA1\xA1\0"s},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("[" + c.text + "]");
    std::vector<char> buffer(c.text.begin(), c.text.end());
    buffer.push_back('\0');
    uint32_t length = 12345;
    char* start = TrimBlanks(buffer.data(), &length);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start - buffer.data(), static_cast<std::ptrdiff_t>(c.skipped));
    EXPECT_EQ(length, c.trimmed.size());
    EXPECT_EQ(std::string(start), c.trimmed);
    EXPECT_EQ(std::string(buffer.data(), c.text.size()), c.bufferAfter);
  }
}

TEST(TrimBlanks, AbsentTextOrLengthResult) {
  uint32_t length = 77;
  EXPECT_EQ(TrimBlanks(nullptr, &length), nullptr);
  EXPECT_EQ(length, 77u);
  char text[] = "  ab  ";
  EXPECT_EQ(TrimBlanks(text, nullptr), text + 2);
  EXPECT_STREQ(text + 2, "ab");
}

TEST(HexToValue, ReadsUpToEightLeadingHexDigits) {
  struct Case {
    const char* text;
    uint32_t value;
  };
  const Case cases[] = {
      {"7E", 126},
      {"7e", 126},
      {"", 0},
      {"1G", 1},
      {"123456789", 0x12345678},  // a ninth digit is ignored
      {"FFFFFFFF", 0xFFFFFFFFu},
      {"fFfFfFfF0", 0xFFFFFFFFu},
      {"00000000A", 0},
      {"0x1F", 0},  // no prefix: the 0, then x ends the reading
      {"x1F", 0},
      {" 1F", 0},
      {"abcdef", 0xABCDEF},
      {"ABCDEF", 0xABCDEF},
      {"09", 9},
      // Bytes next to the digit ranges end the reading.
      {"9:", 9},
      {"1/", 1},
      {"A@", 10},
      {"@A", 0},
      {"F`", 15},
      {"fg", 15},
      {"G", 0},
      {"\xB0\xA1", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(HexToValue(c.text), c.value) << "[" << c.text << "]";
}

}  // namespace
}  // namespace px
