#pragma once
// Function 45: the next version of a game's dictionary (dictionary 01)
// translated from a translation memory (dictionary 02): a CHI it has is
// kept, an ENG the memory holds takes its CHI, and a similar one of 75 % or
// more takes the CHI of the most similar, unless their placeholders, tags
// or escapes differ. Every fuzzy match is listed in a review file beside
// the output.

#include <string_view>

namespace px {

struct FunctionJob;

// Whether two ENG texts hold the same placeholders, tags and escapes, as
// function 44 compares them (its printf, brace, tag and escape checks find
// nothing between them).
bool TokensAgree(std::string_view a, std::string_view b);

extern const FunctionJob kFuzzyUpdate;

}  // namespace px
