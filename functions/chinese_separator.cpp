#include "functions/chinese_separator.h"

#include <string>

#include "dict/byte_rules.h"
#include "dict/string_dict.h"
#include "dict/text_routines.h"
#include "runner/kinds.h"

namespace px {
namespace {

// Edit 1003 holds the custom character itself (one character typed, such
// as "|") or its code in hexadecimal ("7C").
uint32_t CustomChar(Job& job) {
  const std::string text = job.ParamGbk();
  if (text.size() == 1 && text[0] >= 0x20 && text[0] <= 0x7E) return static_cast<unsigned char>(text[0]);
  return HexToValue(text.c_str());
}

// Read before the dictionary, so that a bad code costs no load.
std::optional<std::string> CheckCustomChar(Job& job) {
  const uint32_t value = CustomChar(job);
  if (value >= 0x20 && value <= 0x7E) return std::nullopt;
  return "自定义字节编码非法！现阶段只能支持 0x20 - 0x7E 的半角字符编码。";
}

// The n bytes of `chi` at `out`, every double-byte character with `custom`
// after it unless it is already there (that byte is then copied as the
// single byte it is); returns the end.
char* PutWithCustomChar(const unsigned char* chi, size_t n, unsigned char custom, char* out) {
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
  return out;
}

StringDictRes WithCustomChar(const StringDictRes& res, unsigned char custom, TextScratch& scratch) {
  const size_t n = res.chiLength;
  char* const begin = scratch.Room(n + n / 2 + 1);
  return WithChi(res, begin, PutWithCustomChar(reinterpret_cast<const unsigned char*>(res.chi), n, custom, begin));
}

RewriteRule::Rewriter WithJobsCustomChar(Job& job) {
  return [custom = static_cast<unsigned char>(CustomChar(job))](StringDictRes& res, TextScratch& scratch) {
    return WithCustomChar(res, custom, scratch);
  };
}
constexpr RewriteRule kAddCustom{.prepare = WithJobsCustomChar, .savingAfterEntries = true};

// Only one space between two double-byte characters goes, in place (the
// text only shrinks); returns the new length.
uint32_t RemoveOneSpaceBetween(unsigned char* chi, size_t n) {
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
  return static_cast<uint32_t>(w);
}

StringDictRes RemoveSpaceBetween(StringDictRes& res, TextScratch&) {
  res.chiLength = RemoveOneSpaceBetween(reinterpret_cast<unsigned char*>(res.chi), res.chiLength);
  return res;
}

constexpr RewriteRule kRemoveSpace{.rewrite = RemoveSpaceBetween};

}  // namespace

const FunctionJob kAddCustomChar{
    // Edit 1003 stays enabled during the run and is enabled at its end.
    {.unlocked = kAlwaysLocked | kDict02Edit,
     .dict02 = Dict02Role::Parameter,
     .check = CheckCustomChar,
     .checkAt = CheckAt::BeforeLoad,
     .question = "需要开始 整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 吗？",
     .startLine = "开始 整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 ……\r\n",
     .header = "功能号05：整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符",
     .done =
         "整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kAddCustom>};

const FunctionJob kRemoveSpaceBetween{
    {.question = "需要开始 整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。 吗？",
     .startLine = "开始 整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。 ……\r\n",
     .header = "功能号06：整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。",
     .done =
         "整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kRemoveSpace>};

}  // namespace px
