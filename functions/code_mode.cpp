#include "functions/code_mode.h"

#include <cstring>
#include <string>

#include "dict/byte_rules.h"
#include "dict/text_routines.h"
#include "runner/kinds.h"

namespace px {
namespace {

using PairRule = bool (*)(const unsigned char*, size_t, size_t);

// The n bytes of `chi` at `out`, each pair as the whole prefix and its two
// bytes as "%02X%02X"; returns the end.
template <PairRule PairAt>
char* PutEncoded(const unsigned char* chi, size_t n, const std::string& prefix, char* out) {
  size_t p = 0;
  while (p < n) {
    if (PairAt(chi, n, p)) {
      std::memcpy(out, prefix.data(), prefix.size());
      out = PutHexByte(PutHexByte(out + prefix.size(), chi[p]), chi[p + 1]);
      p += 2;
    } else {
      *out++ = static_cast<char>(chi[p++]);
    }
  }
  return out;
}

template <PairRule PairAt>
StringDictRes Encode(StringDictRes& res, const std::string& prefix, TextScratch& scratch) {
  const size_t n = res.chiLength;
  char* const begin = scratch.Room(n / 2 * (prefix.size() + 4) + n % 2);
  return WithChi(res, begin, PutEncoded<PairAt>(reinterpret_cast<const unsigned char*>(res.chi), n, prefix, begin));
}

// A group is the prefix's first byte and four upper-case hexadecimal digits;
// only that first byte is compared. A decoded value 0 is not written. The
// result is never longer than the text, so it is written in place.
void Decode(StringDictRes& res, const std::string& prefix) {
  if (prefix.empty()) return;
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
}

// The prefix is the parameter, read before the question.
template <StringDictRes (*Rule)(StringDictRes&, const std::string&, TextScratch&)>
RewriteRule::Rewriter WithPrefix(Job& job) {
  return [&prefix = job.ParamGbk()](StringDictRes& res, TextScratch& scratch) { return Rule(res, prefix, scratch); };
}

// The groups are decoded in place before anything is written: a decoded
// group always shortens its text.
RewriteRule::Rewriter DecodeWithPrefix(Job& job) {
  return [&prefix = job.ParamGbk()](StringDictRes& res, TextScratch&) {
    Decode(res, prefix);
    return res;
  };
}

constexpr RewriteRule kEncodeGbk{.prepare = WithPrefix<Encode<GbkPairAt>>};
constexpr RewriteRule kEncodeBig5{.prepare = WithPrefix<Encode<Big5PairAt>>};
constexpr RewriteRule kDecode{.prepare = DecodeWithPrefix, .at = RewriteRule::At::Pass};

}  // namespace

const FunctionJob kGbkToCodeMode{
    {.locked = kAlwaysLocked | kDict02Edit,
     .dict02 = Dict02Role::Parameter,
     .question = "需要开始 整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 吗？",
     .startLine = "开始 整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 ……\r\n",
     .header = "功能号15：整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串。前缀标记：%s",
     .done =
         "整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kEncodeGbk>};

const FunctionJob kCodeModeToChars{
    {.locked = kAlwaysLocked | kDict02Edit,
     .dict02 = Dict02Role::Parameter,
     .question = "需要开始 整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 吗？",
     .startLine = "开始 整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 ……\r\n",
     .header = "功能号16：整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符。前缀标记：%s",
     .done = "整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kDecode>};

const FunctionJob kBig5ToCodeMode{
    {.locked = kAlwaysLocked | kDict02Edit,
     .dict02 = Dict02Role::Parameter,
     .question = "需要开始 整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 吗？",
     .startLine = "开始 整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 ……\r\n",
     .header = "功能号17：整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串。前缀标记：%s",
     .done =
         "整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    RewriteEach<kEncodeBig5>};

}  // namespace px
