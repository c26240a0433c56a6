/*
 * Two filters over dictionary 01 that share one shape: a prepare function reads the job once and
 * returns a predicate, and the predicate says for an entry whether it stays. The remark filter
 * does its searching up front, marking matches against dictionary 02 on two threads, so its
 * predicate only looks up a mark. The valid character filter resolves the section name up front
 * and scans the text when the predicate is called. The two FunctionJob constants at the end bind
 * each rule to its texts through KeepEach.
 */
#include "functions/remark_valid_filters.h"

#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/keyword_matcher.h"
#include "dict/text_routines.h"
#include "dict/two_threads.h"
#include "runner/kinds.h"

namespace px {
namespace {

constexpr const char* kStartLine = "开始 整理资源 ……\r\n";
constexpr const char* kDoneText = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n\r\n";

namespace remark_filter {
constexpr const char* kQuestion =
    "需要开始 整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，"
    "输出剩余的到新资源，源文件不做改动 吗？";
constexpr const char* kTallyLine = "去除相同资源 完成，处理后剩余的资源数量：%d\r\n";
constexpr const char* kHeader =
    "功能号24：整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，"
    "输出剩余的到新资源，源文件不做改动。";
}  // namespace remark_filter

namespace valid_filter {
constexpr const char* kBadSection = "用户指定的标记不合法，不是“ENG、CHI、Remark00”之一。";
constexpr const char* kQuestion =
    "需要开始 功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，"
    "输出剩余的到新资源，源文件不做改动 吗？";
constexpr const char* kTallyLine = "数据处理完成，处理后剩余的资源数量：%d\r\n";
constexpr const char* kHeader =
    "功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，"
    "输出剩余的到新资源，源文件不做改动。";
}  // namespace valid_filter

// Marks the entries whose Remark00 holds a key, on two threads (the matcher
// is only read).
void FindRemarkMatches(std::span<const StringDictRes> entries, const KeywordMatcher& matcher, BigVector<char>& drop) {
  // The halves cover separate index ranges and each mark is a char of its own, so the threads
  // never write the same element and need no lock. Both are done on return, which keeps the
  // captured references valid.
  InTwoHalves(static_cast<uint32_t>(entries.size()), [&](uint32_t begin, uint32_t end) {
    matcher.ForEachText(
        begin, end, [&](uint32_t i) { return std::string_view(entries[i].remark00, entries[i].remark00Length); },
        [&](uint32_t i, bool found) { drop[i] = found ? 1 : 0; });
  });
}

}  // namespace

bool HasValidChar(std::string_view text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n; ++i) {
    // Plain char may be signed; without the cast a byte such as 0x81 could be negative and fail
    // the comparison below.
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    // Bytes B0 A1 pass, while B0 31 or a lone B0 at the end do not. Stepping one byte after a
    // failed pair loses nothing: its second byte is below 0x40, so it is neither a letter nor a
    // lead byte.
    if (c >= 0x81 && i + 1 < n && static_cast<unsigned char>(text[i + 1]) >= 0x40) return true;
  }
  return false;
}

namespace {

KeepRule::Predicate HoldsNoKey(Job& job) {
  const PXCStringDict& source = job.Dict01();
  const PXCStringDict& keys = job.Dict02();
  const uint32_t count = source.Count();
  // An empty key occurs in every remark, so it drops every entry; the other
  // keys go into one automaton that answers "does any key occur" in a
  // single pass over a remark, the same answer as trying them in turn.
  bool emptyKey = false;
  std::vector<std::string_view> remarks;
  remarks.reserve(keys.Count());
  for (const StringDictRes& key : keys.View()) {
    if (key.remark00Length == 0) emptyKey = true;
    // These are views into dictionary 02's texts, not copies.
    remarks.emplace_back(key.remark00, key.remark00Length);
  }
  // The marks must outlive this call, so the returned predicate shares their ownership. With an
  // empty key they all start at 1 and the search is skipped.
  auto dropped = std::make_shared<BigVector<char>>(count, emptyKey ? 1 : 0);
  BigVector<char>& drop = *dropped;
  if (!emptyKey) {
    const KeywordMatcher matcher(remarks, KeywordMemoryBudget(source, keys));
    FindRemarkMatches(source.View(), matcher, drop);
  }
  // For the key "ab", the remarks "xaby" and "xa" get the marks 1 and 0: the first entry goes, the
  // second stays.
  return [dropped](uint32_t i, StringDictRes&) { return (*dropped)[i] == 0; };
}

// Member pointers let the section be chosen once and applied to every entry. Both must name the
// same section, since the length bounds the read of the text.
struct Section {
  char* StringDictRes::*text;
  uint32_t StringDictRes::*length;
};

// The section that edit 1003 names, in any letter case.
std::optional<Section> NamedSection(const std::string& name) {
  if (EqualIgnoringAsciiCase(name, "ENG")) return Section{&StringDictRes::eng, &StringDictRes::engLength};
  if (EqualIgnoringAsciiCase(name, "CHI")) return Section{&StringDictRes::chi, &StringDictRes::chiLength};
  if (EqualIgnoringAsciiCase(name, "Remark00"))
    return Section{&StringDictRes::remark00, &StringDictRes::remark00Length};
  return std::nullopt;
}

// Returns the message to show for a bad name, or nullopt when the name is accepted.
std::optional<std::string> CheckSection(Job& job) {
  if (NamedSection(job.Dict02Text())) return std::nullopt;
  return valid_filter::kBadSection;
}

KeepRule::Predicate HoldsValidChar(Job& job) {
  // The dereference relies on CheckSection having accepted the same text. An entry whose section
  // is empty has no byte to scan, so it is dropped.
  return [section = *NamedSection(job.Dict02Text())](uint32_t, StringDictRes& res) {
    return HasValidChar({res.*section.text, res.*section.length});
  };
}

constexpr KeepRule kNoKey{.prepare = HoldsNoKey, .step = StepRule::EveryAfter, .tallyLine = remark_filter::kTallyLine};
constexpr KeepRule kValid{.prepare = HoldsValidChar, .tallyLine = valid_filter::kTallyLine};

}  // namespace

const FunctionJob kRemarkFilter{{.dict02 = Dict02Role::Dictionary,
                                 .countLine = text::kCountLine01,
                                 .question = remark_filter::kQuestion,
                                 .startLine = kStartLine,
                                 .header = remark_filter::kHeader,
                                 .savingLine = true,
                                 .done = kDoneText},
                                KeepEach<kNoKey>};

// Dictionary 02's field is a parameter here, read as the section name, whereas the remark filter
// above needs it loaded as a dictionary.
const FunctionJob kValidCharFilter{{.dict02 = Dict02Role::Parameter,
                                    .check = CheckSection,
                                    .countLine = text::kCountLine01,
                                    .question = valid_filter::kQuestion,
                                    .startLine = kStartLine,
                                    .header = valid_filter::kHeader,
                                    .savingLine = true,
                                    .done = kDoneText},
                                   KeepEach<kValid>};

}  // namespace px
