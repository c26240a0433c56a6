/*
 * Exports dictionary 01 as numbered pairs of lines, English then Chinese, skipping entries without
 * English. PartnerExport first counts the entries and moves the progress bar, then returns a
 * Produce whose callback writes the header, the pairs and the end marker. The count and
 * WriteEntries must skip by the same test, or the reported number would not match the file.
 */
#include "export/partner_export.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dict/byte_rules.h"
#include "dict/format.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 输出资源，给Tessgrove的字典资源，格式是他们要求的格式～ 吗？";
constexpr const char* kStartLine = "开始 输出新资源 ……\r\n";
constexpr const char* kTallyLine = "功能号19已完成，处理的资源数量：%d\r\n";
constexpr const char* kDoneText = "保存新的字典资源 完成！\r\n保存到文件：%s\r\n资源的数量：%d\r\n";
constexpr const char* kHeader =
    "功能号19：输出资源，给Tessgrove的字典资源，格式是他们要求的格式～\r\n\r\n"
    "输出的同时，会将ENG、CHS两部分字符串中非GBK编码的字符改为\\x??的形式。\\x09 \\x0A \\x0D 也会被转码。";
constexpr std::string_view kEndText = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";

// The most bytes one input byte can become: "\xHH".
constexpr size_t kEscapedBytesPerByte = 4;

// Writes the text on one line: GBK pairs and printable ASCII as they are,
// every other byte escaped. Returns the end of what was written.
char* PutEscaped(char* out, const char* text, uint32_t length) {
  const auto* s = reinterpret_cast<const unsigned char*>(text);
  const auto* end = s + length;
  while (s < end) {
    const unsigned char b = *s;
    // Pairs are tested first because the second byte of a GBK pair can be an ASCII value and must
    // stay with its lead byte. A lead byte with nothing after it is escaped.
    if (GbkPairAt(s, static_cast<size_t>(end - s), 0)) {
      *out++ = static_cast<char>(b);
      *out++ = static_cast<char>(s[1]);
      s += 2;
    } else if (b >= 0x20 && b <= 0x7E) {
      *out++ = static_cast<char>(b);
      ++s;
    } else {
      out = PutEscape(out, b);
      ++s;
    }
  }
  return out;
}

// Fills eight digits from the right, so 42 gives "00000042:" after the label. Above 99999999 the
// higher digits are lost.
char* PutNumberedLabel(char* out, std::string_view label, uint32_t k) {
  out = std::copy(label.begin(), label.end(), out);
  for (int d = 7; d >= 0; --d) {
    out[d] = static_cast<char>('0' + k % 10);
    k /= 10;
  }
  out += 8;
  *out++ = ':';
  return out;
}

bool WriteEntries(OutputFile& out, const PXCStringDict& dict) {
  constexpr std::string_view kEngLabel = "kqmrt_res_ENG_";
  constexpr std::string_view kChiLabel = "kqmrt_res_CHS_";
  uint32_t k = 0;
  for (const StringDictRes& res : dict.View()) {
    if (res.engLength == 0) continue;
    // Counts written entries only, so the numbers have no gaps, and both lines of a pair share
    // one.
    ++k;
    // The worst case, as the Put functions check no bounds: nine bytes a label for digits and
    // colon, six for the line ends, four for each text byte. With 14-byte labels, 3 English and 2
    // Chinese bytes need 52 + 20 = 72. Both labels must stay equally long.
    const size_t need =
        2 * (kEngLabel.size() + 9) + 6 + kEscapedBytesPerByte * (static_cast<size_t>(res.engLength) + res.chiLength);
    char* const start = out.Room(need);
    if (start == nullptr) return false;
    char* o = PutNumberedLabel(start, kEngLabel, k);
    o = PutEscaped(o, res.eng, res.engLength);
    *o++ = '\r';
    *o++ = '\n';
    o = PutNumberedLabel(o, kChiLabel, k);
    o = PutEscaped(o, res.chi, res.chiLength);
    o = std::copy_n("\r\n\r\n", 4, o);
    // Only the bytes really written are taken from the room asked for.
    out.Advance(static_cast<size_t>(o - start));
  }
  return out.Ok();
}

std::optional<Produce> PartnerExport(Job& job) {
  const PXCStringDict& source = job.Dict01();
  // Entries without English are left out and do not move the bar.
  uint32_t exported = 0;
  for (uint32_t i = 0; i < source.Count(); ++i) {
    if (source[i].engLength == 0) continue;
    job.Progress().Step(i, NextWindow::AfterCurrent);
    ++exported;
  }
  job.Progress().Finish();
  job.Log(Format(kTallyLine, static_cast<int>(source.Count())));
  Produce produce(
      [&job, &source](OutputFile& out) {
        out.Write(job.Header());
        return WriteEntries(out, source) && out.Write(kEndText);
      },
      exported);
  // source is held by reference and must outlive the Produce; exported is a local, so it is
  // copied. Of 100 entries with 7 lacking English, this reports 100, 93 and 7.
  produce.summary = [&source, exported] {
    return SummaryLine({{"读入", source.Count()}, {"导出", exported}, {"ENG为空而略去", source.Count() - exported}});
  };
  return produce;
}

}  // namespace

// The extern declaration in the header gives this const object external linkage.
const FunctionJob kPartnerExport{{.loadFailed01 = text::kLoadFailed,
                                  .question = kQuestion,
                                  .startLine = kStartLine,
                                  .header = kHeader,
                                  .savingLine = true,
                                  .done = kDoneText},
                                 PartnerExport};

}  // namespace px
