#include "functions/identity_rules.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "runner/kinds.h"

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

// An entry with both texts empty is equal too, but nothing changes.
StringDictRes ClearSameChi(StringDictRes& res, TextScratch&) {
  if (EngEqualsChi(res)) res.chiLength = 0;
  return res;
}

// The entry's CHI simply shares its ENG bytes: both stay in place and are
// only read from here on, so no copy is needed.
StringDictRes FillEmptyChi(StringDictRes& res, TextScratch&) {
  if (res.chiLength != 0) return res;
  res.chi = res.eng;
  res.chiLength = res.engLength;
  return res;
}

bool IsTranslated(StringDictRes& res) { return res.engLength != 0 && res.chiLength != 0 && !EngEqualsChi(res); }

constexpr RewriteRule kClearSame{.rewrite = ClearSameChi, .at = RewriteRule::At::Pass, .breakAfter = true};
constexpr RewriteRule kFillEmpty{.rewrite = FillEmptyChi, .at = RewriteRule::At::Pass, .headerLine = true};
// Only kept entries move the bar; a new window spans the entries after
// each.
constexpr KeepRule kTranslated{.keep = IsTranslated,
                               .step = StepRule::KeptAfter,
                               .tallyLine = drop_untranslated::kTallyLine,
                               .tallied = Counted::Read};

}  // namespace

const FunctionJob kClearSameChi{{.question = clear_same::kQuestion,
                                 .startLine = clear_same::kStartLine,
                                 .header = clear_same::kHeader,
                                 .savingLine = true,
                                 .done = clear_same::kDoneText},
                                RewriteEach<kClearSame>};

const FunctionJob kFillEmptyChi{{.question = fill_empty::kQuestion,
                                 .startLine = fill_empty::kStartLine,
                                 .header = fill_empty::kHeader,
                                 .done = fill_empty::kDoneText},
                                RewriteEach<kFillEmpty>};

const FunctionJob kDropUntranslated{{.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
                                     .loadFailed01 = text::kLoadFailed,
                                     .question = drop_untranslated::kQuestion,
                                     .startLine = drop_untranslated::kStartLine,
                                     .header = drop_untranslated::kHeader,
                                     .savingLine = true,
                                     .done = drop_untranslated::kDoneText},
                                    KeepEach<kTranslated>};

}  // namespace px
