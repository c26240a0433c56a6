#pragma once
// What the exchange formats (PO, XLIFF, TMX) share: which one a path names,
// one unit as a reader finds it, and the form of a dictionary's control
// bytes. The files are UTF-8. A control byte that a format cannot hold as
// it is (any byte below 0x20 but tab, line feed and, where the format keeps
// it, carriage return) is written as its Unicode control picture, U+2400
// plus the byte: GBK has none of these characters, so a dictionary text
// never holds one of its own, and each comes back as its byte.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace px {

enum class ExchangeFormat { kPo, kXliff, kTmx };

// By the path's extension (.po, .xlf or .xliff, .tmx; ASCII letters in any
// case), or nothing.
std::optional<ExchangeFormat> ExchangeFormatOf(std::string_view path);

// One unit of a file, its texts as UTF-8 with the control pictures undone
// (UndoControlPictures).
struct ExchangeUnit {
  std::string id;
  std::string source;
  std::string target;
  std::string note;
  // Where it starts in the file, for messages ("第12行" and the like).
  uint64_t line = 0;
};

// Where a reader hands each unit. False stops the reading.
class ExchangeSink {
 public:
  virtual ~ExchangeSink() = default;
  virtual bool Unit(ExchangeUnit& unit) = 0;
};

enum class ExchangeRead { kDone, kStopped, kBad };

// Whether the byte goes into a file as its control picture; `keepsCr` for
// a place where the format holds a carriage return in a form of its own.
inline bool IsPicturedControl(unsigned char byte, bool keepsCr) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && !(keepsCr && byte == '\r');
}

// U+2400 + byte, in UTF-8.
inline void AppendControlPicture(std::string& out, unsigned char byte) {
  out += '\xE2';
  out += '\x90';
  out += static_cast<char>(0x80 + byte);
}

// Turns every control picture U+2400..U+241F back into its byte, in place.
void UndoControlPictures(std::string& text);

}  // namespace px
