#pragma once

#include <string>

namespace px {

// printf into a std::string; formats are the program's own constants.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace px
