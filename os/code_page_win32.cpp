// Character conversion through the Windows code pages, held to glibc's rules:
// no best-fit mappings, no invalid sequences, and nothing of the
// user-defined areas, which Windows maps to private-use characters while
// glibc's GBK and Big5 lack them.

#include <windows.h>

#include <cstring>
#include <string>

#include "os/code_page.h"

namespace px::os {
namespace {

UINT CodePageOf(Encoding encoding) {
  switch (encoding) {
    case Encoding::Gbk:
      return 936;
    case Encoding::Big5:
      return 950;
    case Encoding::Utf8:
      return CP_UTF8;
    case Encoding::Utf16Le:
      break;
  }
  return 0;
}

bool IsPrivateUse(const std::wstring& text) {
  for (wchar_t c : text)
    if (c >= 0xE000 && c <= 0xF8FF) return true;
  return false;
}

bool IsDoubleByte(Encoding encoding) { return encoding == Encoding::Gbk || encoding == Encoding::Big5; }

// Bytes to UTF-16; false for anything invalid.
bool ToWide(Encoding from, const unsigned char* in, size_t length, std::wstring* out) {
  if (from == Encoding::Utf16Le) {
    if (length % 2 != 0) return false;
    out->resize(length / 2);
    for (size_t i = 0; i < out->size(); ++i) (*out)[i] = static_cast<wchar_t>(in[2 * i] | (in[2 * i + 1] << 8));
    return true;
  }
  const UINT cp = CodePageOf(from);
  const char* src = reinterpret_cast<const char*>(in);
  const int n = ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, src, static_cast<int>(length), nullptr, 0);
  if (n <= 0) return false;
  out->resize(static_cast<size_t>(n));
  return ::MultiByteToWideChar(cp, MB_ERR_INVALID_CHARS, src, static_cast<int>(length), out->data(), n) == n;
}

// UTF-16 to bytes; false for anything the target lacks or only nearly has.
bool FromWide(Encoding to, const std::wstring& wide, std::string* out) {
  if (to == Encoding::Utf16Le) {
    out->clear();
    for (wchar_t c : wide) {
      out->push_back(static_cast<char>(c & 0xFF));
      out->push_back(static_cast<char>((c >> 8) & 0xFF));
    }
    return true;
  }
  const UINT cp = CodePageOf(to);
  const int wn = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  // UTF-8 takes neither a default character nor best-fit flags.
  const DWORD flags = to == Encoding::Utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  BOOL* used = to == Encoding::Utf8 ? nullptr : &usedDefault;
  const int n = ::WideCharToMultiByte(cp, flags, wide.data(), wn, nullptr, 0, nullptr, used);
  if (n <= 0 || usedDefault) return false;
  out->resize(static_cast<size_t>(n));
  return ::WideCharToMultiByte(cp, flags, wide.data(), wn, out->data(), n, nullptr, used) == n && !usedDefault;
}

}  // namespace

class CharConverter::Impl {
 public:
  Impl(Encoding from, Encoding to) : from_(from), to_(to) {}

  size_t Convert(const unsigned char* in, size_t length, unsigned char* out) {
    if (length == 0) return 0;
    std::wstring wide;
    if (!ToWide(from_, in, length, &wide)) return 0;
    // Both sides of a double-byte code page must hold the character as it
    // is, and not in a user-defined area.
    if ((IsDoubleByte(from_) || IsDoubleByte(to_)) && IsPrivateUse(wide)) return 0;
    if (IsDoubleByte(from_)) {
      // Windows decodes some invalid pairs to a default character; only a
      // sequence that comes back unchanged was a character.
      std::string back;
      if (!FromWide(from_, wide, &back) || back.size() != length || std::memcmp(back.data(), in, length) != 0) return 0;
    }
    std::string bytes;
    if (!FromWide(to_, wide, &bytes) || bytes.empty() || bytes.size() > kMaxOut) return 0;
    if (IsDoubleByte(to_)) {
      std::wstring back;
      if (!ToWide(to_, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &back) || back != wide)
        return 0;
    }
    std::memcpy(out, bytes.data(), bytes.size());
    return bytes.size();
  }

 private:
  Encoding from_;
  Encoding to_;
};

CharConverter::CharConverter(Encoding from, Encoding to) : impl_(std::make_unique<Impl>(from, to)) {}
CharConverter::~CharConverter() = default;

size_t CharConverter::Convert(const unsigned char* in, size_t length, unsigned char* out) {
  return impl_->Convert(in, length, out);
}

}  // namespace px::os
