#pragma once
// Functions 03, 09 and 20: entries whose CHI is empty or a copy of their ENG,
// that is, entries that were never translated.

#include <cstdint>

namespace px {

struct JobContext;
struct StringDictRes;

// Same length and same bytes; nothing trimmed or folded.
bool EngEqualsChi(const StringDictRes& res);

// Function 03: empties every CHI identical to its ENG and writes all entries.
uint32_t RunClearSameChi(JobContext* context);
// Function 09: fills every empty CHI with its ENG and writes all entries.
uint32_t RunFillEmptyChi(JobContext* context);
// Function 20: drops the entries with an empty ENG or CHI, or a CHI equal to
// ENG, and writes the rest.
uint32_t RunDropUntranslated(JobContext* context);

}  // namespace px
