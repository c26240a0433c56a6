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

}  // namespace px
