// Character conversion gives the same answers on every system: these
// expectations hold for glibc's iconv and for the Windows code pages.

#include <gtest/gtest.h>

#include <string>

#include "dict/text_codec.h"
#include "os/code_page.h"

namespace px {
namespace {

using os::CharConverter;
using os::Encoding;

// The converted bytes, or "missing".
std::string Convert(Encoding from, Encoding to, const std::string& in) {
  // A new converter for each call, so no case can be affected by the bytes of the one before.
  CharConverter converter(from, to);
  unsigned char out[CharConverter::kMaxOut];
  // Convert is not told the size of out, so the buffer must have room for kMaxOut bytes. A result
  // of 0 means that no character was converted.
  const size_t n = converter.Convert(reinterpret_cast<const unsigned char*>(in.data()), in.size(), out);
  return n == 0 ? "missing" : std::string(reinterpret_cast<const char*>(out), n);
}

struct Case {
  const char* what;
  std::string in;
  std::string out;
};

// The cases cover both ends of the lead and trail byte ranges, and input cut off after a lead
// byte.
TEST(CodePage, GbkToUtf8) {
  const Case cases[] = {
      {"euro sign, the one single byte above ASCII", "\x80", "€"},
      {"ideographic space", "\xA1\xA1", "\xE3\x80\x80"},
      {"zhong", "\xD6\xD0", "中"},
      {"first pair of the extension", "\x81\x40", "丂"},
      {"user-defined area AAA1-AFFE", "\xAA\xA1", "missing"},
      {"user-defined area A140-A7A0", "\xA1\x40", "missing"},
      {"user-defined area F8A1-FEFE", "\xF8\xA1", "missing"},
      {"trail byte 7F", "\x81\x7F", "missing"},
      {"ASCII trail byte", "\x81\x20", "missing"},
      {"lone lead byte", "\x81", "missing"},
      {"byte FF", "\xFF", "missing"},
      {"byte FF as a trail", "\x81\xFF", "missing"},
      {"A2E3, the euro of GB18030", "\xA2\xE3", "missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(Encoding::Gbk, Encoding::Utf8, c.in), c.out) << c.what;
}

// A character that GBK lacks gives no bytes here, neither a lookalike nor a question mark; the
// replacing conversion is tested separately below.
TEST(CodePage, Utf8ToGbk) {
  const Case cases[] = {
      {"euro sign", "€", "\x80"},
      {"zhong", "中", "\xD6\xD0"},
      {"middle dot", "·", "\xA1\xA4"},
      {"o with diaeresis", "ö", "missing"},
      {"o with double acute (Windows would fit it to o)", "ő", "missing"},
      {"private use U+E000", "\xEE\x80\x80", "missing"},
      {"emoji", "\xF0\x9F\x98\x80", "missing"},
      {"half of a surrogate pair", "\xED\xA0\x80", "missing"},
  };
  for (const Case& c : cases) EXPECT_EQ(Convert(Encoding::Utf8, Encoding::Gbk, c.in), c.out) << c.what;
}

TEST(CodePage, Utf16ToGbkAndBig5) {
  // The low byte comes first: 2D 4E is 0x2D + 0x4E00 = 0x4E2D.
  EXPECT_EQ(Convert(Encoding::Utf16Le, Encoding::Gbk, "\x2D\x4E"), "\xD6\xD0");   // U+4E2D
  EXPECT_EQ(Convert(Encoding::Utf16Le, Encoding::Gbk, "\x00\xE0"), "missing");    // U+E000
  EXPECT_EQ(Convert(Encoding::Utf16Le, Encoding::Big5, "\x2D\x4E"), "\xA4\xA4");  // U+4E2D
  EXPECT_EQ(Convert(Encoding::Big5, Encoding::Utf8, "\xA4\xA4"), "中");
  EXPECT_EQ(Convert(Encoding::Big5, Encoding::Utf8, "\xFA\x40"), "missing");  // user-defined
}

TEST(CodePage, Utf8ToGbkTextReplacesWhatGbkLacks) {
  // The expected text is split before "b" because b is a hex digit and would otherwise become part
  // of the \x80 escape.
  EXPECT_EQ(Utf8ToGbk("a中ö€b"),
            "a\xD6\xD0?\x80"
            "b");
  // One question mark stands for the whole four-byte character, not one for each byte.
  EXPECT_EQ(Utf8ToGbk("\xF0\x9F\x98\x80!"), "?!");
  EXPECT_EQ(Utf8ToGbk("\xE4\xB8"), "?");  // an incomplete character at the end
}

}  // namespace
}  // namespace px
