#pragma once

#include <string>

namespace px {

// printf into a std::string; formats are the program's own constants.
// Checked as GNU printf formats: that is what vsnprintf is on MinGW too
// (its ANSI stdio, which C++ turns on), not Microsoft's.
std::string Format(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));

}  // namespace px
