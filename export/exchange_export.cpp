#include "export/exchange_export.h"

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "dict/dict_format.h"
#include "dict/first_places.h"
#include "dict/format.h"
#include "dict/ordered_compose.h"
#include "dict/text_codec.h"
#include "dict/text_routines.h"
#include "export/exchange_po.h"
#include "export/exchange_text.h"
#include "export/exchange_tmx.h"
#include "export/exchange_xliff.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 输出资源，导出为翻译交换格式（PO、XLIFF、TMX） 吗？";
constexpr const char* kStartLine = "开始 输出资源，导出为翻译交换格式 ……\r\n";
constexpr const char* kDoneText =
    "输出资源，导出为翻译交换格式（PO、XLIFF、TMX） 完成！\r\n保存到文件：%s\r\n单元总数量：%d\r\n";
constexpr const char* kNoFormat =
    "输出文件的扩展名必须是 .po、.xlf、.xliff 或 .tmx（由扩展名决定导出的格式），没有输出文件！\r\n";
constexpr const char* kNotGbk = "第%08d个资源的%s部分含有不是GBK编码的字节：%s\r\n";
constexpr const char* kFaultCount = "共有%d个资源无法转换为UTF-8，没有输出文件！\r\n";
constexpr const char* kFaultCountCut = "共有%d个资源无法转换为UTF-8，以上只列出前%d个。没有输出文件！\r\n";
constexpr const char* kSectionWords[] = {"eng", "chi", "remark00"};

// A composing thread's own converter and scratch texts.
struct ComposeState {
  GbkToUtf8 codec;
  std::string texts[3];
  std::string units;
};

// What the writer keeps between its steps; it outlives the body.
struct ExportRun {
  ComposeState states[2];
  std::atomic<bool> gaveUp = false;
  uint32_t progressed = 0;
};

// False when a text is not GBK throughout.
bool ToUtf8(GbkToUtf8& codec, std::string_view text, std::string& out) {
  out.resize(text.size() * GbkToUtf8::kGrowth + 4);
  const CodecStep step = codec.Convert(text, text.size(), out.data());
  if (step.taken != text.size()) return false;
  out.resize(step.written);
  return true;
}

// The file's name alone, as the units' file names it.
std::string BaseName(const std::string& path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Entries [begin, end) as units, appended to state.units.
bool ComposeUnits(ComposeState& state, const PXCStringDict& dict, ExchangeFormat format, size_t begin, size_t end) {
  char id[16];
  for (size_t i = begin; i < end; ++i) {
    const auto number = static_cast<uint32_t>(i);
    const StringDictRes& res = dict[number];
    // A memory holds translations: an entry without one is left out.
    if (format == ExchangeFormat::kTmx && res.chiLength == 0) continue;
    for (int s = 0; s < 3; ++s)
      if (!ToUtf8(state.codec, TextOf(res, kSections[s]), state.texts[s])) return false;
    const std::string_view idText(id, static_cast<size_t>(PutEntryNumber(id, number) - id));
    const std::string* t = state.texts;
    switch (format) {
      case ExchangeFormat::kPo:
        AppendPoUnit(state.units, idText, t[0], t[1], t[2]);
        break;
      case ExchangeFormat::kXliff:
        AppendXliffUnit(state.units, idText, t[0], t[1], t[2]);
        break;
      case ExchangeFormat::kTmx:
        AppendTmxUnit(state.units, idText, t[0], t[1], t[2]);
        break;
    }
  }
  return true;
}

// The units are composed on two threads, as the dictionary conversions
// compose their entries: converting and escaping every text takes longer
// than writing the file.
bool WriteExchange(OutputFile& out, Job& job, ExchangeFormat format, ExportRun& run) {
  const PXCStringDict& dict = job.Dict01();
  const std::string name = BaseName(job.Dict01Text());
  out.Write(format == ExchangeFormat::kPo      ? PoHeader(name, job.Now())
            : format == ExchangeFormat::kXliff ? XliffBegin(name)
                                               : TmxBegin());
  ComposeBatches batches;
  batches.count = dict.Count();
  batches.compose = [&](unsigned worker, size_t begin, size_t end, ComposeBuffer& buffer) {
    ComposeState& state = run.states[worker];
    state.units.clear();
    if (!ComposeUnits(state, dict, format, begin, end)) {
      run.gaveUp = true;
      return false;
    }
    buffer.Write(state.units);
    return true;
  };
  batches.written = [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) job.Progress().Before(static_cast<uint32_t>(i));
    run.progressed = static_cast<uint32_t>(end);
  };
  if (!ComposeInOrder(out, batches)) return false;
  if (format == ExchangeFormat::kXliff) out.Write(kXliffEnd);
  if (format == ExchangeFormat::kTmx) out.Write(kTmxEnd);
  return out.Ok();
}

// Every text checked, for the message: the first ten entries and the count.
std::string FaultMessage(GbkToUtf8& codec, const PXCStringDict& dict) {
  struct Fault {
    uint32_t entry;
    int section;
    std::string bytes;
  };
  FirstPlaces<Fault, 10> faults;
  for (uint32_t i = 0; i < dict.Count(); ++i) {
    for (int s = 0; s < 3; ++s) {
      const std::string_view text = TextOf(dict[i], kSections[s]);
      CodecFault fault;
      if (!codec.FindFault(text, &fault)) continue;
      faults.Note({i, s, HexBytes(text.substr(fault.at, fault.length))});
      break;
    }
  }
  std::string message;
  for (const Fault& f : faults.first)
    message += Format(kNotGbk, static_cast<int>(f.entry), kSectionWords[f.section], f.bytes.c_str());
  message += faults.count > faults.first.size()
                 ? Format(kFaultCountCut, static_cast<int>(faults.count), static_cast<int>(faults.first.size()))
                 : Format(kFaultCount, static_cast<int>(faults.count));
  return message;
}

// The texts are converted as they are written, and nothing is put in place
// when one of them does not convert.
std::optional<Produce> ExchangeExport(Job& job) {
  const std::optional<ExchangeFormat> format = ExchangeFormatOf(job.OutputPath());
  if (!format) {
    job.Refuse(kNoFormat);
    return std::nullopt;
  }
  const PXCStringDict& source = job.Dict01();
  auto run = std::make_shared<ExportRun>();
  const ExchangeFormat chosen = *format;
  uint32_t emptyChi = 0;
  for (const StringDictRes& res : source.View()) emptyChi += res.chiLength == 0 ? 1 : 0;
  const uint32_t units = chosen == ExchangeFormat::kTmx ? source.Count() - emptyChi : source.Count();
  // A text that is not GBK stops the writing; then every text is checked,
  // so that the refusal names the entries at fault.
  Produce produce(
      [&job, &source, run, chosen](OutputFile& out) -> Written {
        if (WriteExchange(out, job, chosen, *run)) return true;
        if (!run->gaveUp) return false;
        const std::string message = FaultMessage(run->states[0].codec, source);
        for (uint32_t i = run->progressed; i < source.Count(); ++i) job.Progress().Before(i);
        return Written::Refused(message);
      },
      units);
  produce.summary = [units, emptyChi, chosen] {
    if (chosen == ExchangeFormat::kTmx)
      return SummaryLine({{"写出", units, "个单元"}, {"CHI为空未写出", emptyChi, "个"}});
    return SummaryLine({{"写出", units, "个单元"}, {"CHI为空", emptyChi, "个"}});
  };
  return produce;
}

}  // namespace

const FunctionJob kExchangeExport{
    {.question = kQuestion,
     .output = OutputKind::Exchange,
     .saveDialog = {{"翻译交换文件（*.po;*.xlf;*.xliff;*.tmx）", "*.po;*.xlf;*.xliff;*.tmx"}, "*.po"},
     .startLine = kStartLine,
     .done = kDoneText},
    ExchangeExport};

}  // namespace px
