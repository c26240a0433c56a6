/*
 * Chooses the exchange format by a path's extension, and turns control pictures in a text back
 * into control bytes.
 */
#include "export/exchange_text.h"

#include <cstring>

namespace px {

std::optional<ExchangeFormat> ExchangeFormatOf(std::string_view path) {
  const size_t dot = path.rfind('.');
  // A slash after the last dot means the dot belongs to a directory: "a.po/list" has no extension.
  if (dot == std::string_view::npos || path.find_first_of("/\\", dot) != std::string_view::npos) return std::nullopt;
  std::string extension(path.substr(dot + 1));
  for (char& c : extension)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  if (extension == "po") return ExchangeFormat::kPo;
  if (extension == "xlf" || extension == "xliff") return ExchangeFormat::kXliff;
  if (extension == "tmx") return ExchangeFormat::kTmx;
  return std::nullopt;
}

void UndoControlPictures(std::string& text) {
  // Most texts hold none: only those with the lead byte are rewritten.
  const char* first = static_cast<const char*>(std::memchr(text.data(), '\xE2', text.size()));
  if (first == nullptr) return;
  // Rewritten in place: out never passes i, as three bytes become one.
  size_t out = static_cast<size_t>(first - text.data());
  for (size_t i = out; i < text.size();) {
    const auto b1 = static_cast<unsigned char>(text[i]);
    if (b1 == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x90) {
      const auto b3 = static_cast<unsigned char>(text[i + 2]);
      // The pictures U+2400 to U+241F are E2 90 80 to E2 90 9F, so E2 90 8D gives 0x0D. Other
      // characters that start with E2 are copied.
      if (b3 >= 0x80 && b3 <= 0x9F) {
        text[out++] = static_cast<char>(b3 - 0x80);
        i += 3;
        continue;
      }
    }
    text[out++] = text[i++];
  }
  text.resize(out);
}

}  // namespace px
