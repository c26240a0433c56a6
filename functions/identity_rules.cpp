#include "functions/identity_rules.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "runner/job.h"

namespace px {
namespace {

namespace clear_same {
constexpr const char* kQuestion = "需要开始 整理资源，整理 ENG 和 CHI 完全相同的资源 吗？";
constexpr const char* kStartLine = "开始 整理资源，整理 ENG 和 CHI 完全相同的资源 ……\r\n";
constexpr const char* kHeader = "功能号03：整理资源，整理 ENG 和 CHI 完全相同的资源";
constexpr const char* kDoneText =
    "整理资源，整理 ENG 和 CHI 完全相同的资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
}  // namespace clear_same

namespace fill_empty {
constexpr const char* kQuestion = "需要开始 整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。 吗？";
constexpr const char* kStartLine = "开始 整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同 ……\r\n";
constexpr const char* kHeader = "功能号09：整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。";
constexpr const char* kDoneText =
    "整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
}  // namespace fill_empty

namespace drop_untranslated {
constexpr const char* kQuestion =
    "需要开始 整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的 吗？";
constexpr const char* kStartLine = "开始 输出新资源 ……\r\n";
constexpr const char* kTallyLine = "功能号20已完成，处理的资源数量：%d\r\n";
constexpr const char* kHeader =
    "功能号20：整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的。";
constexpr const char* kDoneText = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n资源的数量：%d\r\n";
}  // namespace drop_untranslated

}  // namespace

bool EngEqualsChi(const StringDictRes& res) {
  return res.engLength == res.chiLength && (res.engLength == 0 || std::memcmp(res.eng, res.chi, res.engLength) == 0);
}

namespace {

std::optional<Produce> ClearSameChi(Job& job) {
  PXCStringDict& source = job.Dict01();
  uint64_t cleared = 0;
  for (uint32_t i = 0; i < source.Count(); ++i) {
    StringDictRes& res = source[i];
    // An entry with both texts empty is equal too, but nothing changes.
    if (EngEqualsChi(res) && res.chiLength != 0) ++cleared;
    if (EngEqualsChi(res)) res.chiLength = 0;
    job.Progress().Step(i, NextWindow::FromCurrent);
  }
  job.Progress().Finish();
  Produce produce(
      [&job, &source](OutputFile& out) {
        out.Write(job.Header());
        return SaveEntries(out, source.Count(), AllEntries(source.View()), {.breakAfter = true});
      },
      source.Count());
  produce.summary = [&source, cleared] { return ChangedSummary(source.Count(), cleared); };
  return produce;
}

std::optional<Produce> FillEmptyChi(Job& job) {
  PXCStringDict& source = job.Dict01();
  uint64_t filled = 0;
  for (uint32_t i = 0; i < source.Count(); ++i) {
    StringDictRes& res = source[i];
    // The entry's CHI simply shares its ENG bytes: both stay in place and
    // are only read from here on, so no copy is needed.
    if (res.chiLength == 0) {
      res.chi = res.eng;
      res.chiLength = res.engLength;
      if (res.engLength != 0) ++filled;
    }
    job.Progress().Step(i, NextWindow::FromCurrent);
  }
  job.Progress().Finish();
  Produce produce = job.WriteAll(source, source.Count());
  produce.summary = [&source, filled] { return ChangedSummary(source.Count(), filled); };
  return produce;
}

std::optional<Produce> DropUntranslated(Job& job) {
  const PXCStringDict& source = job.Dict01();
  BigVector<uint32_t> kept;
  for (uint32_t i = 0; i < source.Count(); ++i) {
    const StringDictRes& res = source[i];
    if (res.engLength == 0 || res.chiLength == 0 || EngEqualsChi(res)) continue;
    kept.push_back(i);
    // Only kept entries move the bar; a new window spans the entries after
    // this one.
    job.Progress().Step(i, NextWindow::AfterCurrent);
  }
  job.Progress().Finish();
  job.Log(Format(drop_untranslated::kTallyLine, static_cast<int>(source.Count())));
  const auto written = static_cast<uint32_t>(kept.size());
  return job.WriteEntries(std::move(kept), written);
}

}  // namespace

const FunctionJob kClearSameChi{{.question = clear_same::kQuestion,
                                 .startLine = clear_same::kStartLine,
                                 .header = clear_same::kHeader,
                                 .savingLine = true,
                                 .done = clear_same::kDoneText},
                                ClearSameChi};

const FunctionJob kFillEmptyChi{{.question = fill_empty::kQuestion,
                                 .startLine = fill_empty::kStartLine,
                                 .header = fill_empty::kHeader,
                                 .done = fill_empty::kDoneText},
                                FillEmptyChi};

const FunctionJob kDropUntranslated{{.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
                                     .loadFailed01 = text::kLoadFailed,
                                     .question = drop_untranslated::kQuestion,
                                     .startLine = drop_untranslated::kStartLine,
                                     .header = drop_untranslated::kHeader,
                                     .savingLine = true,
                                     .done = drop_untranslated::kDoneText},
                                    DropUntranslated};

}  // namespace px
