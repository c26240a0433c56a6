#include "runner/run_header.h"

#include <cstdio>

#include "dict/beijing_time.h"
#include "dict/format.h"
#include "dict/text_codec.h"

namespace px {

std::string RunHeader(std::string_view formatUtf8, std::chrono::system_clock::time_point now,
                      std::string_view paramGbk) {
  // The format is the program's own constant; GBK never produces '%' bytes,
  // so converting it first leaves its conversions intact.
  std::string format = Utf8ToGbk(formatUtf8);
  StampTime t = BeijingTime(now);
  std::string param(paramGbk);
  return Format(format.c_str(), kFileVersion, t.year, t.month, t.day, t.hour, t.minute, t.second, param.c_str());
}

std::string RunHeaderUtf8(std::string_view formatUtf8, std::chrono::system_clock::time_point now) {
  const std::string format(formatUtf8);
  StampTime t = BeijingTime(now);
  return Format(format.c_str(), kFileVersion, t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace px
