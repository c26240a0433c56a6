/*
 * Joins the tallies into one sentence, opening and closing brackets where aside parts begin and
 * end.
 */
#include "runner/summary.h"

namespace px {

std::string SummaryLine(std::initializer_list<Tally> tallies) {
  std::string line = "结果：";
  bool first = true;
  bool inBrackets = false;
  for (const Tally& t : tallies) {
    if (!first) line += t.aside && !inBrackets ? "（" : !t.aside && inBrackets ? "），" : "，";
    // A leading aside has no tally to attach to, so it opens no bracket.
    inBrackets = t.aside && !first;
    first = false;
    line.append(t.what).append(" ").append(std::to_string(t.n)).append(" ").append(t.unit);
  }
  if (inBrackets) line += "）";
  return line + "。\r\n";
}

}  // namespace px
