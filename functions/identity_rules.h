#pragma once
// Functions 03, 09 and 20: entries whose CHI is empty or a copy of their ENG,
// that is, entries that were never translated.

namespace px {

struct FunctionJob;
struct StringDictRes;

// Same length and same bytes; nothing trimmed or folded.
bool EngEqualsChi(const StringDictRes& res);

// Function 03: empties every CHI identical to its ENG and writes all entries.
extern const FunctionJob kClearSameChi;
// Function 09: fills every empty CHI with its ENG and writes all entries.
extern const FunctionJob kFillEmptyChi;
// Function 20: drops the entries with an empty ENG or CHI, or a CHI equal to
// ENG, and writes the rest.
extern const FunctionJob kDropUntranslated;

}  // namespace px
