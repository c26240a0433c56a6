#pragma once
// Function 46: puts reviewed entries (dictionary 02: the output of 44 or
// 45, edited, or any entries) back into the whole dictionary (dictionary
// 01). An entry of dictionary 02 names its place by the line "原编号：" and
// the number in its Remark00, or else by its ENG.

#include <cstdint>
#include <optional>
#include <string_view>

namespace px {

struct FunctionJob;

// What the "原编号：" line of a remark (GBK) says: nothing when the remark
// has no line that begins with it; otherwise the number, or nullopt inside
// when the rest of the line is not a decimal number below 2^32.
struct RemarkNumber {
  bool present = false;
  std::optional<uint32_t> number;
};
RemarkNumber FindRemarkNumber(std::string_view remark);

extern const FunctionJob kMergeBack;

}  // namespace px
