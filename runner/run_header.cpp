#include "runner/run_header.h"

#include <cstdio>

#include "dict/beijing_time.h"
#include "dict/format.h"
#include "dict/text_codec.h"

namespace px {
namespace {

// The one spelling of the header's first line.
std::string FirstLine(std::chrono::system_clock::time_point now) {
  const StampTime t = BeijingTime(now);
  return Format("Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n", kFileVersion, t.year, t.month, t.day,
                t.hour, t.minute, t.second);
}

constexpr std::string_view kAfterTitle = "\r\n\r\n\r\n";

}  // namespace

std::string RunHeader(std::string_view titleUtf8, std::chrono::system_clock::time_point now,
                      std::string_view paramGbk) {
  // The title is the program's own constant; GBK never produces '%' bytes,
  // so converting it first leaves its conversion intact.
  const std::string title = Utf8ToGbk(titleUtf8);
  const std::string param(paramGbk);
  return FirstLine(now) + Format(title.c_str(), param.c_str()) + std::string(kAfterTitle);
}

std::string RunHeaderUtf8(std::string_view titleUtf8, std::chrono::system_clock::time_point now) {
  return FirstLine(now) + std::string(titleUtf8) + std::string(kAfterTitle);
}

}  // namespace px
