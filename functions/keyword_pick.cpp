#include "functions/keyword_pick.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/keyword_matcher.h"
#include "dict/two_threads.h"
#include "runner/kinds.h"

namespace px {
namespace {

constexpr const char* kEngQuestion =
    "需要开始 整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 吗？";
constexpr const char* kEngStartLine = "开始 整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 ……\r\n";
constexpr const char* kEngHeader =
    "功能号13：整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动。\r\n"
    "功能号13就是将 字典02 中ENG部分的字符串作为关键字，在字典01的ENG部分中查找关键字，"
    "如果找到，则将此组资源输出到指定的文件中。源文件不做任何改动。";
constexpr const char* kEngDone =
    "整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 完成！\r\n保存到文件：%s\r\n"
    "资源总数量：%d\r\n";

constexpr const char* kSectionQuestion =
    "需要开始 根据字典02中的内容，对字典01中的内容做专门挑拣输出，源文件不做改动 吗？";
constexpr const char* kSectionStartLine = "开始 整理资源 ……\r\n";
constexpr const char* kSectionPickedLine = "完成，处理后剩余的资源数量：%d\r\n";
constexpr const char* kSectionHeader = "功能号14：整理资源，根据字典02中的内容，对字典01中的内容做专门挑拣输出。";
constexpr const char* kSectionDone = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n\r\n";

std::vector<std::string_view> Keywords(const PXCStringDict& dict, TextSection section) {
  std::vector<std::string_view> keywords;
  keywords.reserve(dict.Count());
  for (const StringDictRes& res : dict.View()) keywords.push_back(TextOf(res, section));
  return keywords;
}

// Marks in `holds` the entries of dictionary 01 whose `section` holds a
// keyword of `matcher`, the two halves side by side; an entry marked already
// is not searched again.
void MarkHolders(const KeywordMatcher& matcher, const PXCStringDict& dict01, TextSection section,
                 BigVector<char>& holds) {
  if (matcher.Empty()) return;
  InTwoHalves(dict01.Count(), [&](uint32_t begin, uint32_t end) {
    matcher.ForEachText(
        begin, end, [&](uint32_t i) { return holds[i] ? std::string_view() : TextOf(dict01[i], section); },
        [&](uint32_t i, bool found) { holds[i] = holds[i] || found; });
  });
}

// The run's budget for the matchers, shared by the bytes of each section's
// keywords. (Both are at most a few hundred megabytes, so the products fit.)
std::array<size_t, 3> BudgetShares(const PXCStringDict& dict02, size_t budget) {
  std::array<size_t, 3> bytes = {};
  for (const StringDictRes& res : dict02.View())
    for (TextSection section : kSections) bytes[static_cast<size_t>(section)] += TextOf(res, section).size();
  const size_t all = std::max<size_t>(1, bytes[0] + bytes[1] + bytes[2]);
  for (size_t& share : bytes) share = budget * share / all;
  return bytes;
}

// The entries whose ENG holds a keyword, found before the pass. An empty
// keyword is contained in every text, so one of them picks every entry;
// otherwise each ENG is scanned once for all keywords together.
KeepRule::Predicate HoldsEngKeyword(Job& job) {
  const std::vector<std::string_view> keywords = Keywords(job.Dict02(), TextSection::Eng);
  const bool pickAll = std::any_of(keywords.begin(), keywords.end(), [](std::string_view k) { return k.empty(); });
  auto holds = std::make_shared<BigVector<char>>(job.Dict01().Count(), pickAll ? 1 : 0);
  if (!pickAll)
    MarkHolders(KeywordMatcher(keywords, KeywordMemoryBudget(job.Dict01(), job.Dict02())), job.Dict01(),
                TextSection::Eng, *holds);
  return [holds](uint32_t i, StringDictRes&) { return (*holds)[i] != 0; };
}

// Each section is searched only for the same section's keywords, and an
// empty keyword picks nothing, so an entry is picked when any of its three
// texts holds any non-empty keyword of its section. One section at a time:
// a later one skips the entries that an earlier one picked.
KeepRule::Predicate HoldsSectionKeyword(Job& job) {
  const PXCStringDict& dict02 = job.Dict02();
  const std::array<size_t, 3> shares = BudgetShares(dict02, KeywordMemoryBudget(job.Dict01(), dict02));
  auto holds = std::make_shared<BigVector<char>>(job.Dict01().Count(), 0);
  for (TextSection section : kSections)
    MarkHolders(KeywordMatcher(Keywords(dict02, section), shares[static_cast<size_t>(section)]), job.Dict01(), section,
                *holds);
  return [holds](uint32_t i, StringDictRes&) { return (*holds)[i] != 0; };
}

// Picked entries go out unchanged and in their order, renumbered.
constexpr KeepRule kEngPicked{
    .prepare = HoldsEngKeyword, .keptWord = "挑出", .othersWord = "未挑出", .done = Counted::Read};
constexpr KeepRule kSectionPicked{.prepare = HoldsSectionKeyword,
                                  .step = StepRule::EveryAfter,
                                  .keptWord = "挑出",
                                  .othersWord = "未挑出",
                                  .tallyLine = kSectionPickedLine};

}  // namespace

const FunctionJob kPickByEngKeywords{// Button 1002 stays enabled during this run.
                                     {.locked = kAlwaysLocked | kDict02Edit,
                                      .dict02 = Dict02Role::Dictionary,
                                      // The count line names dictionary 02's count, the keywords.
                                      .countDict02 = true,
                                      .question = kEngQuestion,
                                      .startLine = kEngStartLine,
                                      .header = kEngHeader,
                                      .done = kEngDone},
                                     KeepEach<kEngPicked>};

const FunctionJob kPickBySectionKeywords{// Edit 1003 and button 1002 stay enabled during this run.
                                         {.dict02 = Dict02Role::Dictionary,
                                          .countLine = text::kCountLine01,
                                          .question = kSectionQuestion,
                                          .startLine = kSectionStartLine,
                                          .header = kSectionHeader,
                                          .savingLine = true,
                                          .done = kSectionDone},
                                         KeepEach<kSectionPicked>};

}  // namespace px
