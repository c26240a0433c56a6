#pragma once
// Functions 13 and 14: the entries of dictionary 01 that hold a keyword taken
// from dictionary 02, written unchanged to a new dictionary.

namespace px {

struct FunctionJob;

// Function 13: keywords from the ENG texts of dictionary 02, searched in
// dictionary 01's ENG texts.
extern const FunctionJob kPickByEngKeywords;
// Function 14: each section searched for the same section's keywords.
extern const FunctionJob kPickBySectionKeywords;

}  // namespace px
