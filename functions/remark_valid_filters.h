#pragma once
// Functions 24 and 25: drop entries by their remark, or by a section without
// a valid character, and write the rest.

#include <cstdint>
#include <string_view>

namespace px {

struct FunctionJob;

// A valid character: an ASCII letter, or a byte of 0x81 or above followed by
// a byte of 0x40 or above (the end of the text counts as a zero byte).
bool HasValidChar(std::string_view text);

// Function 24: drops the entries whose Remark00 holds a Remark00 of
// dictionary 02.
extern const FunctionJob kRemarkFilter;
// Function 25: drops the entries whose section named in edit 1003 holds no
// valid character.
extern const FunctionJob kValidCharFilter;

}  // namespace px
