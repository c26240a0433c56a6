#include "functions/measure_filters.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "dict/huge_page_allocator.h"
#include "runner/kinds.h"

namespace px {
namespace {

constexpr InputSet kLocked = kAlwaysLocked | kDict02Edit | kDict02Browse;
constexpr const char* kBadThreshold = "指定的字节数不合法，只能输入半角的十进制数字。";

// The tables below fill these by position, and all four have the same type, so the compiler won't
// notice two swapped texts.
struct MeasureTexts {
  const char* question;
  const char* startLine;
  const char* header;
  const char* doneText;
};

constexpr MeasureTexts kSpacedEngTexts{
    "需要开始 整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 吗？",
    "开始 整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 ……\r\n",
    "功能号21：整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动。",
    "整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 完成！\r\n"
    "保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr MeasureTexts kLongEngTexts{
    "需要开始 整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 吗？",
    "开始 整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 ……\r\n",
    "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。",
    "整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 完成！\r\n"
    "保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr MeasureTexts kLongChiTexts{
    "需要开始 整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 吗？",
    "开始 整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 ……\r\n",
    "功能号23：整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。",
    "整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 完成！\r\n"
    "保存到文件：%s\r\n资源总数量：%d\r\n",
};

}  // namespace

std::optional<uint64_t> ParseByteCount(std::string_view text) {
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // Without this, an empty or all-blank text would skip the loop and be read as 0, which picks
  // every entry.
  if (text.empty()) return std::nullopt;
  uint64_t value = 0;
  for (const char c : text) {
    // Signs, inner blanks and full-width digits end here, so "+5" and "1 000" are both refused.
    if (c < '0' || c > '9') return std::nullopt;
    const uint64_t digit = static_cast<uint64_t>(c - '0');
    // Tests before multiplying, so nothing wraps. At 1844674407370955161 a next digit 5 gives
    // exactly UINT64_MAX, while 6 lowers the limit to 1844674407370955160 and the value is
    // clamped. Once clamped it stays so, but later characters are still checked.
    value = value > (UINT64_MAX - digit) / 10 ? UINT64_MAX : value * 10 + digit;
  }
  return value;
}

// Steps from blank to non-blank twice. "a b c" stops at 1, 2, 3 and 4 and passes; "a  b" has one
// run and fails; " a b" passes, as a leading run counts.
bool HasTwoBlankRuns(std::string_view eng) {
  size_t at = eng.find(' ');
  if (at == std::string_view::npos) return false;
  at = eng.find_first_not_of(' ', at);
  if (at == std::string_view::npos) return false;
  at = eng.find(' ', at);
  if (at == std::string_view::npos) return false;
  return eng.find_first_not_of(' ', at) != std::string_view::npos;
}

namespace {

// The threshold of functions 22 and 23 is checked before loading, so that
// a bad one costs no load, and is refused rather than taken for some count
// that would pick every entry or none without a word.
std::optional<std::string> CheckThreshold(Job& job) {
  // Tests whether a number was parsed, not its value, so "0" is accepted. An empty result means no
  // objection.
  if (ParseByteCount(job.ParamGbk())) return std::nullopt;
  return kBadThreshold;
}

bool SpacedEngRule(StringDictRes& res) { return HasTwoBlankRuns({res.eng, res.engLength}); }

KeepRule::Predicate LongEngRule(Job& job) {
  return [threshold = *ParseByteCount(job.ParamGbk())](uint32_t, StringDictRes& res) {
    return res.engLength >= threshold;
  };
}

KeepRule::Predicate LongChiRule(Job& job) {
  return [threshold = *ParseByteCount(job.ParamGbk())](uint32_t, StringDictRes& res) {
    return res.chiLength >= threshold;
  };
}

// Function 21 steps for written entries only, 22 and 23 for every entry
// examined; their outputs have no header line of the store's.
constexpr KeepRule kPicked{.headerLine = false, .keptWord = "挑出", .othersWord = "未挑出", .done = Counted::Read};
constexpr KeepRule kSpaced = [] {
  KeepRule rule = kPicked;
  rule.keep = SpacedEngRule;
  rule.step = StepRule::KeptBefore;
  return rule;
}();
constexpr KeepRule kLongEngRule = [] {
  KeepRule rule = kPicked;
  rule.prepare = LongEngRule;
  return rule;
}();
constexpr KeepRule kLongChiRule = [] {
  KeepRule rule = kPicked;
  rule.prepare = LongChiRule;
  return rule;
}();

constexpr JobSpec MeasureSpec(const MeasureTexts& texts, Check check = nullptr) {
  return {.locked = kLocked,
          .dict02 = check != nullptr ? Dict02Role::Parameter : Dict02Role::None,
          .check = check,
          .checkAt = CheckAt::BeforeLoad,
          .question = texts.question,
          .startLine = texts.startLine,
          .header = texts.header,
          .done = texts.doneText};
}

}  // namespace

const FunctionJob kSpacedEng{MeasureSpec(kSpacedEngTexts), KeepEach<kSpaced>};
const FunctionJob kLongEng{MeasureSpec(kLongEngTexts, CheckThreshold), KeepEach<kLongEngRule>};
const FunctionJob kLongChi{MeasureSpec(kLongChiTexts, CheckThreshold), KeepEach<kLongChiRule>};

}  // namespace px
