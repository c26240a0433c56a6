#include "functions/punctuation_widen.h"

#include <array>
#include <string>

#include "functions/text_transform.h"
#include "runner/run_frame.h"

namespace px {
namespace {

constexpr const char* kNoKeywords = "字典02 中的关键字是空的！";

constexpr TransformTexts kWidenTexts{
    "需要开始 整理资源，把CHI资源中的半角标点符号改为全角 吗？",
    "开始 整理资源，把CHI资源中的半角标点符号改为全角 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号12：整理资源，把CHI资源中的半角标点符号改为全角。\r\n\r\n\r\n",
    "整理资源，把CHI资源中的半角标点符号改为全角 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

using ByteSet = std::array<bool, 256>;

// Every listed byte c becomes A3 and (c + 0x80) mod 256, by single bytes:
// a trail byte of a double-byte character that is listed changes as well.
StringDictRes Widen(const StringDictRes& res, const ByteSet& listed, TextScratch& scratch) {
  const auto* chi = reinterpret_cast<const unsigned char*>(res.chi);
  const size_t n = res.chiLength;
  char* const begin = scratch.Room(2 * n);
  char* out = begin;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = chi[i];
    if (listed[c]) {
      *out++ = static_cast<char>(0xA3);
      *out++ = static_cast<char>((c + 0x80) & 0xFF);
    } else {
      *out++ = static_cast<char>(c);
    }
  }
  StringDictRes written = res;
  written.chi = begin;
  written.chiLength = static_cast<uint32_t>(out - begin);
  return written;
}

}  // namespace

uint32_t RunWidenPunctuation(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked | kDict02Edit);
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  frame.ShowCount(source->Count());

  const std::string keywords = frame.ParamGbk();
  if (keywords.empty()) {
    frame.Fail(kNoKeywords);
    return 1;
  }
  ByteSet listed{};
  for (char c : keywords) listed[static_cast<unsigned char>(c)] = true;

  ConfirmAndRewrite(frame, *source, kWidenTexts, [&listed](StringDictRes& res, TextScratch& scratch) {
    return Widen(res, listed, scratch);
  });
  return 1;
}

}  // namespace px
