#pragma once
// Conversion of one character between encodings, strictly: a character
// that the target lacks, a near-equivalent ("best fit") mapping, an invalid
// or incomplete sequence all fail. Every conversion of the core between code
// pages is built on this, so both systems agree byte for byte: what glibc's
// GBK lacks (the user-defined areas, which Windows maps to private-use
// characters) is missing on Windows too.

#include <cstddef>
#include <memory>

namespace px::os {

enum class Encoding { Utf8, Utf16Le, Gbk, Big5 };

class CharConverter {
 public:
  CharConverter(Encoding from, Encoding to);
  ~CharConverter();
  CharConverter(const CharConverter&) = delete;
  CharConverter& operator=(const CharConverter&) = delete;

  static constexpr size_t kMaxOut = 8;
  // Converts the `length` bytes at `in`, which must make whole characters,
  // into `out` (room for kMaxOut bytes). The bytes written, or 0 when any of
  // the input does not convert.
  size_t Convert(const unsigned char* in, size_t length, unsigned char* out);

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace px::os
