#pragma once
// The line of counts that every run adds after its completion text: what it
// read, kept, dropped or changed, so that a translator sees at once whether
// anything went missing.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace px {

struct Tally {
  std::string_view what;  // "读入", "保留", ...
  uint64_t n;
  std::string_view unit = "条";
  // A part of the tally before it, in brackets after that one:
  // "写出 9 条（字典01 5 条，字典02 4 条）".
  bool aside = false;
};

// "结果：读入 4000 条，保留 3900 条，删除 100 条。" and CR LF.
std::string SummaryLine(std::initializer_list<Tally> tallies);

// For a run that writes every entry: "结果：写出 N 条，修改 K 条。"
inline std::string ChangedSummary(uint64_t written, uint64_t changed) {
  return SummaryLine({{"写出", written}, {"修改", changed}});
}

}  // namespace px
