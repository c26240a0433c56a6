// Character conversion through iconv (glibc).

#include <iconv.h>

#include "os/code_page.h"

namespace px::os {
namespace {

const char* IconvName(Encoding encoding) {
  switch (encoding) {
    case Encoding::Utf8:
      return "UTF-8";
    case Encoding::Utf16Le:
      return "UTF-16LE";
    case Encoding::Gbk:
      return "GBK";
    case Encoding::Big5:
      return "BIG5";
  }
  // Reached only by a value outside the enumeration.
  return "UTF-8";
}

}  // namespace

class CharConverter::Impl {
 public:
  // iconv_open takes the target first, the reverse of this constructor. A failed open is not
  // reported here; it makes each later Convert return 0.
  Impl(Encoding from, Encoding to) : cd_(::iconv_open(IconvName(to), IconvName(from))) {}
  ~Impl() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) ::iconv_close(cd_);
  }
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  size_t Convert(const unsigned char* in, size_t length, unsigned char* out) {
    if (cd_ == reinterpret_cast<iconv_t>(-1) || length == 0) return 0;
    ::iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    // iconv's signature wants a non-const pointer, but it only advances it and leaves the input
    // bytes alone.
    char* src = const_cast<char*>(reinterpret_cast<const char*>(in));
    size_t srcLeft = length;
    char* dst = reinterpret_cast<char*>(out);
    size_t dstLeft = kMaxOut;
    // An invalid or incomplete sequence, or too little room, gives -1. `out` may hold some bytes
    // by then, so callers must go by the 0.
    if (::iconv(cd_, &src, &srcLeft, &dst, &dstLeft) == static_cast<size_t>(-1) || srcLeft != 0) return 0;
    // A stateless target needs no closing sequence, but ask all the same.
    if (::iconv(cd_, nullptr, nullptr, &dst, &dstLeft) == static_cast<size_t>(-1)) return 0;
    // A three-byte result leaves 5 of the 8 bytes, hence 3.
    return kMaxOut - dstLeft;
  }

 private:
  // Carries conversion state between calls, so two threads must not use one converter at once.
  iconv_t cd_;
};

CharConverter::CharConverter(Encoding from, Encoding to) : impl_(std::make_unique<Impl>(from, to)) {}
CharConverter::~CharConverter() = default;

size_t CharConverter::Convert(const unsigned char* in, size_t length, unsigned char* out) {
  return impl_->Convert(in, length, out);
}

}  // namespace px::os
