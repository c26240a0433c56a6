#pragma once
// Function 01: keep the entries whose ENG reads like an English phrase.

#include <cstdint>
#include <string_view>

namespace px {

struct FunctionJob;

// True when `eng` holds a run of at least three ASCII letters and at least
// one blank (0x20). Bytes are taken one by one: a GBK trail byte in a letter
// range counts as a letter, a lead byte ends a run.
bool LooksEnglish(std::string_view eng);

extern const FunctionJob kNonEnglish;

}  // namespace px
