/*
 * Builds the closing count line of a run, putting separators between tallies and one full stop at
 * the end.
 */
#include "runner/summary.h"

namespace px {

std::string SummaryLine(std::initializer_list<Tally> tallies) {
  std::string line = "结果：";
  bool first = true;
  for (const Tally& t : tallies) {
    if (!first) line += "，";
    first = false;
    line.append(t.what).append(" ").append(std::to_string(t.n)).append(" ").append(t.unit);
  }
  return line + "。\r\n";
}

}  // namespace px
