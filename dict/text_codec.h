#pragma once
// Code-page conversion at the edges only: UI text (UTF-8) to GBK bytes.

#include <string>
#include <string_view>

namespace px {

// Characters that GBK lacks become '?'.
std::string Utf8ToGbk(std::string_view utf8);

}  // namespace px
