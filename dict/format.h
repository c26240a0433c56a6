#pragma once

#include <string>

namespace px {

// printf into a std::string; formats are the program's own constants.
// On MinGW they are checked as GNU printf formats: that is what vsnprintf
// is there too (its ANSI stdio, which C++ turns on), not Microsoft's. Clang
// knows only plain printf, which is the same thing elsewhere.
#if defined(__MINGW32__) && !defined(__clang__)
#define PX_FORMAT_CHECK gnu_printf
#else
#define PX_FORMAT_CHECK printf
#endif
std::string Format(const char* format, ...) __attribute__((format(PX_FORMAT_CHECK, 1, 2)));

}  // namespace px
