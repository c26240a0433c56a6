#pragma once
// Functions 21, 22 and 23: pick entries by a measure of one section and write
// the picked ones after the RunHeader, without a header line of their own.

#include <cstdint>
#include <optional>
#include <string_view>

namespace px {

struct FunctionJob;

// Edit 1003's byte count for functions 22 and 23: decimal digits, with
// blanks (spaces, tabs) before and after them and nothing else. A count
// past UINT64_MAX is kept as UINT64_MAX: either is above any entry's length.
// Nothing for any other text.
std::optional<uint64_t> ParseByteCount(std::string_view text);

// True when `eng` holds two separate runs of blanks (0x20) and some byte
// follows the second.
bool HasTwoBlankRuns(std::string_view eng);

// Function 21: ENG with two separate runs of blanks.
extern const FunctionJob kSpacedEng;
// Function 22: ENG at least as many bytes long as edit 1003 says.
extern const FunctionJob kLongEng;
// Function 23: CHI at least as many bytes long as edit 1003 says.
extern const FunctionJob kLongChi;

}  // namespace px
