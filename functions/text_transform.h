#pragma once
// What the text transforms share: every entry of dictionary 01 is written,
// in source order and numbered from 0, with one of its texts rewritten; no
// entry is dropped.

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "dict/string_dict.h"

namespace px {

class RunFrame;

// The load-failure text of every transform.
inline constexpr const char* kTransformLoadFailed = "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！";

struct TransformTexts {
  const char* question;    // the confirmation
  const char* startLine;   // logged when the entries are about to be handled
  const char* header;      // the RunHeader format
  const char* done;        // completion: the output path and the entry count
  bool logSaving = false;  // "正在保存…" once the entries are handled
};

// A buffer reused from entry to entry for one rewritten text.
class TextScratch {
 public:
  // Room for n bytes.
  char* Room(size_t n) {
    if (bytes_.size() < n) bytes_.resize(n < 2 * bytes_.size() ? 2 * bytes_.size() : n);
    return bytes_.data();
  }

 private:
  std::vector<char> bytes_;
};

// Returns the entry as it is to be written. It may change the source
// entry's texts in place or point a text of the result into `scratch`,
// which stays untouched until the next entry.
using EntryRewrite = std::function<StringDictRes(StringDictRes& res, TextScratch& scratch)>;

// From the confirmation to the report: asks, chooses the output, then writes
// the RunHeader (with `headerParamGbk` for its title line's %s, if any), every
// entry as `rewrite` gives it and the end marker through one buffered file
// while the progress bar runs, and reports.
void ConfirmAndRewrite(RunFrame& frame, PXCStringDict& source, const TransformTexts& texts,
                       const EntryRewrite& rewrite, std::string_view headerParamGbk = {});

}  // namespace px
