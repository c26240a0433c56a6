#include "functions/chinese_separator.h"

#include <string>

#include "dict/byte_rules.h"
#include "dict/text_routines.h"
#include "functions/text_transform.h"
#include "runner/run_frame.h"

namespace px {
namespace {

constexpr const char* kBadCustomChar = "自定义字节编码非法！现阶段只能支持 0x20 - 0x7E 的半角字符编码。";

constexpr TransformTexts kAddTexts{
    "需要开始 整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 吗？",
    "开始 整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号05：整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符\r\n\r\n\r\n",
    "整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
    true,
};

constexpr TransformTexts kRemoveTexts{
    "需要开始 整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。 吗？",
    "开始 整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号06：整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。\r\n\r\n\r\n",
    "整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
    false,
};

// Every double-byte character gets `custom` after it unless it is already
// there; that byte is then copied as the single byte it is.
StringDictRes AddCustomChar(const StringDictRes& res, unsigned char custom, TextScratch& scratch) {
  const auto* chi = reinterpret_cast<const unsigned char*>(res.chi);
  const size_t n = res.chiLength;
  char* const begin = scratch.Room(n + n / 2 + 1);
  char* out = begin;
  size_t p = 0;
  while (p < n) {
    if (GbkPairAt(chi, n, p)) {
      *out++ = static_cast<char>(chi[p]);
      *out++ = static_cast<char>(chi[p + 1]);
      if (p + 2 >= n || chi[p + 2] != custom) *out++ = static_cast<char>(custom);
      p += 2;
    } else {
      *out++ = static_cast<char>(chi[p++]);
    }
  }
  StringDictRes written = res;
  written.chi = begin;
  written.chiLength = static_cast<uint32_t>(out - begin);
  return written;
}

// Only one space between two double-byte characters goes; the text only
// shrinks, so it is rewritten in place.
StringDictRes RemoveSpaceBetween(StringDictRes& res) {
  auto* chi = reinterpret_cast<unsigned char*>(res.chi);
  const size_t n = res.chiLength;
  size_t p = 0, w = 0;
  while (p < n) {
    if (GbkPairAt(chi, n, p)) {
      chi[w++] = chi[p];
      chi[w++] = chi[p + 1];
      const bool spaceBetween = p + 2 < n && chi[p + 2] == 0x20 && GbkPairAt(chi, n, p + 3);
      p += spaceBetween ? 3 : 2;
    } else {
      chi[w++] = chi[p++];
    }
  }
  if (w < n) chi[w] = 0;
  res.chiLength = static_cast<uint32_t>(w);
  return res;
}

}  // namespace

uint32_t RunAddCustomChar(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  // Edit 1003 stays enabled during the run and is enabled at its end.
  RunFrame frame(*context, kAlwaysLocked, kAlwaysLocked | kDict02Edit);

  const std::string param = frame.ParamGbk();
  const uint32_t value = HexToValue(param.c_str());
  if (value < 0x20 || value > 0x7E) {
    frame.Fail(kBadCustomChar);
    return 1;
  }
  const auto custom = static_cast<unsigned char>(value);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  frame.ShowCount(source->Count());
  ConfirmAndRewrite(frame, *source, kAddTexts, [custom](StringDictRes& res, TextScratch& scratch) {
    return AddCustomChar(res, custom, scratch);
  });
  return 1;
}

uint32_t RunRemoveSpaceBetween(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  frame.ShowCount(source->Count());
  ConfirmAndRewrite(frame, *source, kRemoveTexts,
                    [](StringDictRes& res, TextScratch&) { return RemoveSpaceBetween(res); });
  return 1;
}

}  // namespace px
