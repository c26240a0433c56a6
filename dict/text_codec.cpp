#include "dict/text_codec.h"

#include <cerrno>
#include <iconv.h>

namespace px {
namespace {

class Iconv {
 public:
  Iconv(const char* to, const char* from) : cd_(::iconv_open(to, from)) {}
  ~Iconv() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
  }
  Iconv(const Iconv&) = delete;
  Iconv& operator=(const Iconv&) = delete;

  // Converts `in`; an input sequence that cannot be converted becomes '?'
  // and the converter skips `skip(in)` bytes of it.
  template <typename Skip>
  std::string Run(std::string_view in, Skip skip) {
    std::string out;
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return std::string(in);
    out.reserve(in.size() * 2 + 8);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char chunk[256];
    while (srcLeft > 0) {
      char* dst = chunk;
      size_t dstLeft = sizeof chunk;
      size_t r = ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
      out.append(chunk, static_cast<size_t>(dst - chunk));
      if (r != static_cast<size_t>(-1)) break;
      if (errno == E2BIG) continue;
      // EILSEQ or EINVAL: replace one character.
      size_t n = skip(std::string_view(src, srcLeft));
      out.push_back('?');
      src += n;
      srcLeft -= n;
      ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    }
    return out;
  }

  // Converts a whole input; false when any of it cannot be converted.
  bool Exactly(std::string_view in, char* out, size_t outSize) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return false;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char* dst = out;
    size_t dstLeft = outSize;
    return ::iconv(cd_, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) && srcLeft == 0;
  }

 private:
  iconv_t cd_;
};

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
  Iconv iconv{"GBK", "UTF-16LE"};
};

std::string Utf8ToGbk(std::string_view utf8) {
  Iconv converter("GBK", "UTF-8");
  return converter.Run(utf8, Utf8CharLength);
}

GbkCodeUnitTest::GbkCodeUnitTest() : converter_(std::make_unique<Converter>()) {}
GbkCodeUnitTest::~GbkCodeUnitTest() = default;

bool GbkCodeUnitTest::Ask(char16_t unit) {
  const char in[2] = {static_cast<char>(unit & 0xFF), static_cast<char>(unit >> 8)};
  char out[8];
  // glibc's GBK has no replacement character of its own: what it cannot
  // convert it refuses, which is the platform's "default character" case.
  const bool yes = converter_->iconv.Exactly(std::string_view(in, 2), out, sizeof out);
  known_[unit] = yes ? kYes : kNo;
  return yes;
}

}  // namespace px
