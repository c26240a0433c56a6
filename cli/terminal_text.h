#pragma once

#include <string>
#include <string_view>

namespace px::cli {

// CR LF and lone CR become LF: how a terminal shows a log or message text.
std::string ToTerminalText(std::string_view text);

}  // namespace px::cli
