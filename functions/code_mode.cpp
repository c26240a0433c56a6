#include "functions/code_mode.h"

#include <cstring>
#include <string>

#include "dict/byte_rules.h"
#include "dict/text_routines.h"
#include "functions/text_transform.h"
#include "runner/run_frame.h"

namespace px {
namespace {

constexpr TransformTexts kGbkTexts{
    "需要开始 整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 吗？",
    "开始 整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号15：整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串。前缀标记：%s\r\n\r\n\r\n",
    "整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr TransformTexts kBackTexts{
    "需要开始 整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 吗？",
    "开始 整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号16：整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符。前缀标记：%s\r\n\r\n\r\n",
    "整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr TransformTexts kBig5Texts{
    "需要开始 整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 吗？",
    "开始 整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号17：整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串。前缀标记：%s\r\n\r\n\r\n",
    "整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

using PairRule = bool (*)(const unsigned char*, size_t, size_t);

// Each pair becomes the whole prefix and its two bytes as "%02X%02X".
StringDictRes Encode(const StringDictRes& res, PairRule pairAt, const std::string& prefix, TextScratch& scratch) {
  const auto* chi = reinterpret_cast<const unsigned char*>(res.chi);
  const size_t n = res.chiLength;
  const size_t group = prefix.size() + 4;
  char* const begin = scratch.Room(n / 2 * group + n % 2);
  char* out = begin;
  size_t p = 0;
  while (p < n) {
    if (pairAt(chi, n, p)) {
      std::memcpy(out, prefix.data(), prefix.size());
      out = PutHexByte(PutHexByte(out + prefix.size(), chi[p]), chi[p + 1]);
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

// A group is the prefix's first byte and four upper-case hexadecimal digits;
// only that first byte is compared. A decoded value 0 is not written. The
// result is never longer than the text, so it is written in place.
StringDictRes Decode(StringDictRes& res, const std::string& prefix) {
  if (prefix.empty()) return res;
  const auto mark = static_cast<unsigned char>(prefix[0]);
  auto* chi = reinterpret_cast<unsigned char*>(res.chi);
  const size_t n = res.chiLength;
  size_t p = 0, w = 0;
  while (p < n) {
    if (chi[p] == mark && p + 4 < n && IsUpperHexDigit(chi[p + 1]) && IsUpperHexDigit(chi[p + 2]) &&
        IsUpperHexDigit(chi[p + 3]) && IsUpperHexDigit(chi[p + 4])) {
      const char first[3] = {static_cast<char>(chi[p + 1]), static_cast<char>(chi[p + 2]), '\0'};
      const char second[3] = {static_cast<char>(chi[p + 3]), static_cast<char>(chi[p + 4]), '\0'};
      const uint32_t lead = HexToValue(first);
      const uint32_t trail = HexToValue(second);
      if (lead != 0) {
        chi[w++] = static_cast<unsigned char>(lead);
        if (trail != 0) chi[w++] = static_cast<unsigned char>(trail);
      }
      p += 5;
    } else {
      chi[w++] = chi[p++];
    }
  }
  if (w < n) chi[w] = 0;
  res.chiLength = static_cast<uint32_t>(w);
  return res;
}

// The prefix is read after the count line and before the question; any text
// is accepted, the empty one too. Edit 1003 stays disabled for the run.
template <typename Rewrite>
uint32_t RunCodeMode(JobContext* context, const TransformTexts& texts, Rewrite rewrite) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked | kDict02Edit);
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  frame.ShowCount(source->Count());
  const std::string prefix = frame.ParamGbk();
  ConfirmAndRewrite(
      frame, *source, texts,
      [&prefix, rewrite](StringDictRes& res, TextScratch& scratch) { return rewrite(res, prefix, scratch); },
      prefix);
  return 1;
}

}  // namespace

uint32_t RunGbkToCodeMode(JobContext* context) {
  return RunCodeMode(context, kGbkTexts, [](StringDictRes& res, const std::string& prefix, TextScratch& scratch) {
    return Encode(res, GbkPairAt, prefix, scratch);
  });
}

uint32_t RunCodeModeToChars(JobContext* context) {
  return RunCodeMode(context, kBackTexts, [](StringDictRes& res, const std::string& prefix, TextScratch&) {
    return Decode(res, prefix);
  });
}

uint32_t RunBig5ToCodeMode(JobContext* context) {
  return RunCodeMode(context, kBig5Texts, [](StringDictRes& res, const std::string& prefix, TextScratch& scratch) {
    return Encode(res, Big5PairAt, prefix, scratch);
  });
}

}  // namespace px
