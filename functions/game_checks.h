#pragma once
// Function 44: what a translation changed that can crash a game or garble
// its screen (placeholders, tags, line breaks, blanks at the ends, escapes,
// control codes). The entries where CHI differs from ENG in any of them are
// written with the reasons in Remark00.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct FunctionJob;

// The checks, in the order their reasons are written.
enum class GameCheck : uint8_t { Printf, Braces, Tags, LineBreaks, EndBlanks, Escapes, Controls };
inline constexpr size_t kGameCheckCount = 7;

// The reason lines of one check (GBK, each ending in CR LF), empty when ENG
// and CHI agree in what it looks at. Both texts are read as GBK: a
// double-byte character is skipped whole, so its trail byte is never taken
// for '%', '{', '<', '[' or '\'.
std::string GameCheckReasons(GameCheck check, std::string_view eng, std::string_view chi);

// Function 44: writes the entries with a non-empty CHI that fail a check,
// their Remark00 replaced by the reasons, the entry's number in dictionary 01
// and the remark it had.
extern const FunctionJob kGameChecks;

}  // namespace px
