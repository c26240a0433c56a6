#pragma once
// The header block that opens every dictionary file a function writes.

#include <chrono>
#include <string>
#include <string_view>

namespace px {

// `formatUtf8` is the function's header format: "Pemberlux String Dict %s
// %04d-%02d-%02d %02d:%02d:%02d\r\n" followed by its title lines and ending
// in "\r\n\r\n\r\n"; a title line may hold one more %s for `paramGbk`.
// The title lines reach the file as GBK bytes.
std::string RunHeader(std::string_view formatUtf8, std::chrono::system_clock::time_point now,
                      std::string_view paramGbk = {});
// The same header with its title lines kept in UTF-8, for files whose texts
// are UTF-8.
std::string RunHeaderUtf8(std::string_view formatUtf8, std::chrono::system_clock::time_point now);

}  // namespace px
