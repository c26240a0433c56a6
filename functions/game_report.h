#pragma once
// The HTML report of function 44: one self-contained UTF-8 page (no
// network) with a row per flagged entry, its number, ENG and CHI with the
// differing tokens marked, and its problems; a filter per check, a search
// box and the counts per check at the top.

#include <cstdint>
#include <span>
#include <string_view>

#include "dict/output_file.h"
#include "dict/string_dict.h"

namespace px {

// The checks by bit, in the report's order: the pair checks (GameCheck),
// then these two.
inline constexpr unsigned kGlossaryBit = 9;
inline constexpr unsigned kConsistencyBit = 10;
inline constexpr unsigned kReportChecks = 11;

struct ReportRow {
  uint32_t number;         // in dictionary 01
  uint32_t reasonsLength;  // the first bytes of the written Remark00
  uint32_t checks;         // bits as above
};

// `flagged[i]` goes with `rows[i]`. False when a write failed.
bool WriteGameReport(OutputFile& out, std::span<const StringDictRes> flagged, std::span<const ReportRow> rows);

}  // namespace px
