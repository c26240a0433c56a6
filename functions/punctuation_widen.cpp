#include "functions/punctuation_widen.h"

#include <array>
#include <string>

#include "functions/text_transform.h"

namespace px {
namespace {

// Checked once the count is shown.
std::optional<std::string> CheckKeywords(Job& job) {
  if (!job.ParamGbk().empty()) return std::nullopt;
  return "字典02 中的关键字是空的！";
}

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

std::optional<Produce> WidenPunctuation(Job& job) {
  ByteSet listed{};
  for (char c : job.ParamGbk()) listed[static_cast<unsigned char>(c)] = true;
  return RewriteEach(job, [listed](StringDictRes& res, TextScratch& scratch) { return Widen(res, listed, scratch); });
}

}  // namespace

const FunctionJob kWidenPunctuation{
    {.locked = kAlwaysLocked | kDict02Edit,
     .dict02 = Dict02Role::Parameter,
     .check = CheckKeywords,
     .checkAt = CheckAt::AfterCount,
     .question = "需要开始 整理资源，把CHI资源中的半角标点符号改为全角 吗？",
     .startLine = "开始 整理资源，把CHI资源中的半角标点符号改为全角 ……\r\n",
     .header = "功能号12：整理资源，把CHI资源中的半角标点符号改为全角。",
     .done = "整理资源，把CHI资源中的半角标点符号改为全角 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    WidenPunctuation};

}  // namespace px
