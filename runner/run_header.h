#pragma once
// The header block that opens every dictionary file a function writes.

#include <chrono>
#include <string>
#include <string_view>

namespace px {

// "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d" with the version
// and the time, CR LF, the function's title lines `titleUtf8` (a title may
// hold one %s for `paramGbk`), and the blank lines that end the header. The
// title lines reach the file as GBK bytes.
std::string RunHeader(std::string_view titleUtf8, std::chrono::system_clock::time_point now,
                      std::string_view paramGbk = {});
// The same header with its title lines kept in UTF-8, for files whose texts
// are UTF-8.
std::string RunHeaderUtf8(std::string_view titleUtf8, std::chrono::system_clock::time_point now);

}  // namespace px
