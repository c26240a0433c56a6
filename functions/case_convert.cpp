#include "functions/case_convert.h"

#include "functions/text_transform.h"
#include "runner/run_frame.h"

namespace px {
namespace {

constexpr TransformTexts kLowerTexts{
    "需要开始 整理资源，把ENG部分的资源 转换成小写字母 吗？",
    "开始 整理资源，把ENG部分的资源 转换成小写字母 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号07：整理资源，把ENG部分的资源 转换成小写字母。\r\n\r\n\r\n",
    "整理资源，把ENG部分的资源 转换成小写字母 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr TransformTexts kUpperTexts{
    "需要开始 整理资源，把ENG部分的资源 转换成大写字母 吗？",
    "开始 整理资源，把ENG部分的资源 转换成大写字母 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号08：整理资源，把ENG部分的资源 转换成大写字母。\r\n\r\n\r\n",
    "整理资源，把ENG部分的资源 转换成大写字母。 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

// Only the 26 ASCII letters move, whatever the byte's place: a trail byte of
// a double-byte character that is a letter changes as well.
template <unsigned char From, unsigned char To>
StringDictRes ShiftLetters(StringDictRes& res) {
  auto* eng = reinterpret_cast<unsigned char*>(res.eng);
  for (uint32_t i = 0; i < res.engLength; ++i) {
    const unsigned char c = eng[i];
    if (c >= From && c <= From + 25) eng[i] = static_cast<unsigned char>(c - From + To);
  }
  return res;
}

uint32_t RunCaseConvert(JobContext* context, InputSet locked, const TransformTexts& texts,
                        StringDictRes (*convert)(StringDictRes&)) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, locked);
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  frame.ShowCount(source->Count());
  ConfirmAndRewrite(frame, *source, texts, [convert](StringDictRes& res, TextScratch&) { return convert(res); });
  return 1;
}

}  // namespace

uint32_t RunLowerCaseEng(JobContext* context) {
  return RunCaseConvert(context, kAlwaysLocked, kLowerTexts, ShiftLetters<'A', 'a'>);
}

// Function 08 keeps both inputs of dictionary 02 disabled too.
uint32_t RunUpperCaseEng(JobContext* context) {
  return RunCaseConvert(context, kAlwaysLocked | kDict02Edit | kDict02Browse, kUpperTexts, ShiftLetters<'a', 'A'>);
}

}  // namespace px
