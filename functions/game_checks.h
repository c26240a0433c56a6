#pragma once
// Function 44: what a translation changed that can crash a game or garble
// its screen (placeholders, tags, line breaks, blanks at the ends, escapes,
// control codes, numbers, width), and with a glossary as dictionary 02 the
// terms it did not keep; entries whose ENG is the same and whose CHI
// differs. The flagged entries are written with the reasons in Remark00,
// and an HTML report beside them.

namespace px {

struct FunctionJob;

// Function 44: writes the entries with a non-empty CHI that fail a check,
// their Remark00 replaced by the reasons, the entry's number in dictionary 01
// and the remark it had; and PATH.html, the same entries to look at.
extern const FunctionJob kGameChecks;

}  // namespace px
