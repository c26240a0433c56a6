#include "functions/keyword_pick.h"

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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

using Section = std::string_view (*)(const StringDictRes&);
std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }
std::string_view ChiOf(const StringDictRes& res) { return {res.chi, res.chiLength}; }
std::string_view RemarkOf(const StringDictRes& res) { return {res.remark00, res.remark00Length}; }

std::vector<std::string_view> Keywords(const PXCStringDict& dict, Section section) {
  std::vector<std::string_view> keywords;
  keywords.reserve(dict.Count());
  for (const StringDictRes& res : dict.View()) keywords.push_back(section(res));
  return keywords;
}

// The entries whose ENG holds a keyword, found before the pass. An empty
// keyword is contained in every text, so one of them picks every entry;
// otherwise each ENG is scanned once for all keywords together.
KeepRule::Predicate HoldsEngKeyword(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  const uint32_t count = dict01.Count();
  const std::vector<std::string_view> keywords = Keywords(job.Dict02(), EngOf);
  bool pickAll = false;
  for (std::string_view keyword : keywords) pickAll = pickAll || keyword.empty();
  auto holds = std::make_shared<BigVector<char>>(count, 1);
  if (!pickAll) {
    const KeywordMatcher matcher(keywords, KeywordMemoryBudget(dict01, job.Dict02()));
    InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      matcher.ForEachText(
          begin, end, [&](uint32_t i) { return EngOf(dict01[i]); },
          [&](uint32_t i, bool found) { (*holds)[i] = found; });
    });
  }
  return [holds](uint32_t i, StringDictRes&) { return (*holds)[i] != 0; };
}

KeepRule::Predicate HoldsSectionKeyword(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  const PXCStringDict& dict02 = job.Dict02();
  const uint32_t count = dict01.Count();
  // Each section is searched only for the same section's keywords, and an
  // empty keyword picks nothing, so an entry is picked when any of its three
  // texts holds any non-empty keyword of its section.
  // The three matchers share the run's budget by their keywords' bytes.
  const size_t budget = KeywordMemoryBudget(dict01, dict02);
  size_t sectionBytes[3] = {};
  for (const StringDictRes& res : dict02.View()) {
    sectionBytes[0] += res.engLength;
    sectionBytes[1] += res.chiLength;
    sectionBytes[2] += res.remark00Length;
  }
  const size_t allBytes = std::max<size_t>(1, sectionBytes[0] + sectionBytes[1] + sectionBytes[2]);
  // (Both are at most a few hundred megabytes, so the product fits.)
  auto shareOf = [&](int section) { return budget * sectionBytes[section] / allBytes; };
  const KeywordMatcher engMatcher(Keywords(dict02, EngOf), shareOf(0));
  const KeywordMatcher chiMatcher(Keywords(dict02, ChiOf), shareOf(1));
  const KeywordMatcher remarkMatcher(Keywords(dict02, RemarkOf), shareOf(2));
  // One section at a time, each text walked side by side with others; a
  // later section skips the entries that an earlier one picked.
  auto picked = std::make_shared<BigVector<char>>(count, 0);
  BigVector<char>& holds = *picked;
  InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
    auto mark = [&](uint32_t i, bool found) { holds[i] = holds[i] || found; };
    const std::pair<const KeywordMatcher*, Section> sections[] = {
        {&engMatcher, EngOf}, {&chiMatcher, ChiOf}, {&remarkMatcher, RemarkOf}};
    for (const auto& [matcher, section] : sections) {
      if (matcher->Empty()) continue;
      matcher->ForEachText(
          begin, end, [&, section = section](uint32_t i) { return holds[i] ? std::string_view() : section(dict01[i]); },
          mark);
    }
  });
  return [picked](uint32_t i, StringDictRes&) { return (*picked)[i] != 0; };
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
