#include "dict/text_codec.h"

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
    if (m == 0) out.push_back('?');
    else out.append(reinterpret_cast<const char*>(bytes), m);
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
