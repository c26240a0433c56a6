#include "functions/escape_form.h"

#include <optional>
#include <string>

#include "dict/byte_rules.h"
#include "dict/format.h"
#include "dict/text_routines.h"
#include "functions/text_transform.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr TransformTexts kEscapeTexts{
    "需要开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 吗？",
    "开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号10：整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串。\r\n\r\n\r\n",
    "整理资源，把ENG、CHI两部分的资源中非显示字符转换成\\x模式 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr const char* kUnescapeQuestion =
    "需要开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 吗？";
constexpr const char* kUnescapeStartLine =
    "开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 ……\r\n";
constexpr const char* kUnescapeHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号11：整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态。\r\n\r\n\r\n";
constexpr const char* kUnescapeDone =
    "整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";

// Tab, LF, CR and 0x20..0x7F stay; the backslash among them.
bool IsPlain(unsigned char b) { return b == 0x09 || b == 0x0A || b == 0x0D || (b >= 0x20 && b <= 0x7F); }

StringDictRes EscapeEng(const StringDictRes& res, TextScratch& scratch) {
  const auto* eng = reinterpret_cast<const unsigned char*>(res.eng);
  const size_t n = res.engLength;
  char* const begin = scratch.Room(n * kEscapeLength);
  char* out = begin;
  for (size_t i = 0; i < n; ++i) {
    const unsigned char b = eng[i];
    if (IsPlain(b)) {
      *out++ = static_cast<char>(b);
    } else {
      out = PutEscape(out, b);
    }
  }
  StringDictRes written = res;
  written.eng = begin;
  written.engLength = static_cast<uint32_t>(out - begin);
  return written;
}

// Byte by byte, with no knowledge of double-byte characters. After "\x"
// the next two bytes are always consumed, digits or not; a value of 0 writes
// nothing. The result is never longer than the text, so it is written in
// place.
void Unescape(char* text, uint32_t& length) {
  const size_t n = length;
  size_t p = 0, w = 0;
  while (p < n) {
    if (text[p] == '\\' && p + 1 < n && text[p + 1] == 'x') {
      // The digits that are there, as HexToValue reads them: an escape cut
      // short by the end of the text reads fewer.
      char digits[3] = {};
      for (size_t k = 0; k < 2 && p + 2 + k < n; ++k) digits[k] = text[p + 2 + k];
      const uint32_t value = HexToValue(digits);
      if (value != 0) text[w++] = static_cast<char>(value);
      p += 4;
    } else {
      text[w++] = text[p++];
    }
  }
  if (w < n) text[w] = '\0';
  length = static_cast<uint32_t>(w);
}

}  // namespace

uint32_t RunEscapeEng(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  frame.ShowCount(source->Count());
  ConfirmAndRewrite(frame, *source, kEscapeTexts, EscapeEng);
  return 1;
}

uint32_t RunUnescapeEngChi(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, kTransformLoadFailed);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kUnescapeQuestion)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kUnescapeStartLine);
  // The decoded texts stay where they were decoded; the output store only
  // points at them, and its writer adds its own header line after ours.
  PXCStringDict& decoded = frame.NewStore();
  for (uint32_t i = 0; i < count; ++i) {
    progress.Before(i);
    StringDictRes& res = (*source)[i];
    Unescape(res.eng, res.engLength);
    Unescape(res.chi, res.chiLength);
    decoded.AppendResRef(res);
  }
  progress.Finish();

  const auto now = frame.Port().Now();
  const std::string header = RunHeader(kUnescapeHeader, now);
  if (!frame.WriteOutput(*output, [&](OutputFile& out) {
        out.Write(header);
        return decoded.SaveToTXTFileA(out, now);
      }))
    return 1;
  progress.Finish();
  frame.Report(Format(kUnescapeDone, output->c_str(), static_cast<int>(count)));
  return 1;
}

}  // namespace px
