#pragma once
// Functions 21, 22 and 23: pick entries by a measure of one section and write
// the picked ones after the RunHeader, without a header line of their own.

#include <cstdint>
#include <string_view>

namespace px {

struct JobContext;

// The C library's decimal conversion to a 32-bit long: leading white space
// (0x09-0x0D, 0x20), an optional sign, digits up to the first other byte;
// no digits give 0, and values beyond the range stop at its ends.
int32_t DecimalToLong(std::string_view text);

// True when `eng` holds two separate runs of blanks (0x20) and some byte
// follows the second.
bool HasTwoBlankRuns(std::string_view eng);

// Function 21: ENG with two separate runs of blanks.
uint32_t RunSpacedEng(JobContext* context);
// Function 22: ENG at least as many bytes long as edit 1003 says.
uint32_t RunLongEng(JobContext* context);
// Function 23: CHI at least as many bytes long as edit 1003 says.
uint32_t RunLongChi(JobContext* context);

}  // namespace px
