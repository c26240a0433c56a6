#pragma once
// Function 44: what a translation changed that can crash a game or garble
// its screen (placeholders, tags, line breaks, blanks at the ends, escapes,
// control codes, numbers, width), and with a glossary as dictionary 02 the
// terms it did not keep; entries whose ENG is the same and whose CHI
// differs. The flagged entries are written with the reasons in Remark00,
// and an HTML report beside them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

struct FunctionJob;

// The checks of one pair of texts, in the order their reasons are written.
enum class GameCheck : uint8_t { Printf, Braces, Tags, LineBreaks, EndBlanks, Escapes, Controls, Numbers, Width };
inline constexpr size_t kGameCheckCount = 9;

// The reason lines of one check (GBK, each ending in CR LF), empty when ENG
// and CHI agree in what it looks at. Both texts are read as GBK.
std::string GameCheckReasons(GameCheck check, std::string_view eng, std::string_view chi);

// Whether two texts hold the same placeholders (positional ones by the
// argument they name), tags and escapes: what a game parses, in the sense
// of the checks above.
bool SameGameTokens(std::string_view a, std::string_view b);

// Function 44: writes the entries with a non-empty CHI that fail a check,
// their Remark00 replaced by the reasons, the entry's number in dictionary 01
// and the remark it had; and PATH.html, the same entries to look at.
extern const FunctionJob kGameChecks;

}  // namespace px
