#include "functions/dict_encoding.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/first_places.h"
#include "dict/format.h"
#include "dict/output_file.h"
#include "dict/text_codec.h"
#include "dict/text_routines.h"
#include "dict/two_threads.h"
#include "runner/job.h"
#include "runner/kinds.h"

namespace px {
namespace {

// The failure lines of a direction: the entry's number, its section and
// the bytes at fault (for a character the target lacks, the character too).
struct FaultTexts {
  const char* notSource;
  const char* notInTarget;
};

// The sections as the messages name them.
constexpr const char* kSectionWords[] = {"eng", "chi", "remark00"};

constexpr FaultTexts kToUtf8Faults{
    "第%08d个资源的%s部分含有不是GBK编码的字节：%s\r\n",
    "",  // every GBK character has a UTF-8 form
};

constexpr FaultTexts kToGbkFaults{
    "第%08d个资源的%s部分含有不是UTF-8编码的字节：%s\r\n",
    "第%08d个资源的%s部分含有GBK编码中没有的字符：%s\r\n",
};

constexpr const char* kFaultCount = "共有%d个资源无法转换，没有输出文件！\r\n";
constexpr const char* kFaultCountCut = "共有%d个资源无法转换，以上只列出前%d个。没有输出文件！\r\n";

constexpr const char* kTooLarge = "转换后的字典文件大于%llu字节的上限，无法再载入，没有输出文件！\r\n";

// Texts are converted a piece at a time, so a huge text needs no output
// room of its own size.
constexpr size_t kPiece = 1 << 16;

// One converter per thread: each keeps answers of its own.
template <typename Codec>
using CodecPair = std::array<Codec, 2>;

// One text converted into `scratch`; false when it does not convert whole.
// A long text is converted a piece at a time, a character that begins
// inside a piece ending just after it.
template <typename Codec>
bool ConvertText(Codec& codec, std::string_view text, TextScratch& scratch, char*& converted, uint32_t& length) {
  char* const begin = scratch.Room(Codec::kGrowth * (text.size() + 4));
  char* to = begin;
  if (text.size() <= kPiece) {
    const CodecStep step = codec.Convert(text, text.size(), to);
    if (step.taken != text.size()) return false;
    to += step.written;
  } else {
    while (!text.empty()) {
      const CodecStep step = codec.Convert(text, std::min(text.size(), kPiece), to);
      if (step.taken == 0) return false;
      to += step.written;
      text.remove_prefix(step.taken);
    }
  }
  converted = begin;
  length = static_cast<uint32_t>(to - begin);
  return true;
}

// The bytes of the output against the most it may have, added up entry by
// entry on both composing threads.
struct SizeBound {
  uint64_t limit = 0;  // of the whole file; 0: none
  std::atomic<uint64_t> bytes = 0;
  std::atomic<bool> passed = false;

  // False, and passed set, once the bytes pass the limit.
  bool Add(uint64_t more) {
    if (limit == 0 || bytes.fetch_add(more) + more <= limit) return true;
    passed = true;
    return false;
  }
};

// One entry's first text that does not convert whole.
struct FaultLine {
  uint32_t entry;
  int section;
  CodecFaultKind kind;
  std::string bytes;  // as the message shows them
};

// The entries listed in the message, and how many hold a fault.
using FaultTally = FirstPlaces<FaultLine, 10>;

// The bytes in hexadecimal; a valid character that the target lacks is
// shown as well, so that the translator sees what to replace.
std::string ShownFault(std::string_view text, const CodecFault& fault) {
  const std::string_view bytes = fault.at < text.size() ? text.substr(fault.at, fault.length) : std::string_view();
  if (fault.kind != CodecFaultKind::kNotInTarget) return HexBytes(bytes);
  return "“" + std::string(bytes) + "”（" + HexBytes(bytes) + "）";
}

template <typename Codec>
FaultTally FindFaults(Codec& codec, const PXCStringDict& dict, uint32_t begin, uint32_t end) {
  FaultTally tally;
  for (uint32_t i = begin; i < end; ++i) {
    for (int s = 0; s < 3; ++s) {
      const std::string_view text = TextOf(dict[i], kSections[s]);
      CodecFault fault;
      if (!codec.FindFault(text, &fault)) continue;
      tally.Note({i, s, fault.kind, ShownFault(text, fault)});
      break;
    }
  }
  return tally;
}

template <const FaultTexts& kFaults>
std::string FaultMessage(const FaultTally& faults) {
  std::string message;
  for (const FaultLine& line : faults.first)
    message += Format(line.kind == CodecFaultKind::kNotSource ? kFaults.notSource : kFaults.notInTarget,
                      static_cast<int>(line.entry), kSectionWords[line.section], line.bytes.c_str());
  message += faults.count > faults.first.size()
                 ? Format(kFaultCountCut, static_cast<int>(faults.count), static_cast<int>(faults.first.size()))
                 : Format(kFaultCount, static_cast<int>(faults.count));
  return message;
}

// Every entry checked, in chunks, each in two halves side by side.
template <typename Codec>
FaultTally FindAllFaults(CodecPair<Codec>& codecs, const PXCStringDict& dict) {
  constexpr uint32_t kChunk = 1 << 16;
  const uint32_t count = dict.Count();
  FaultTally faults;
  for (uint32_t begin = 0; begin < count;) {
    const uint32_t end = count - begin > kChunk ? begin + kChunk : count;
    const uint32_t middle = begin + (end - begin) / 2;
    FaultTally lower, upper;
    OnTwoThreads([&] { upper = FindFaults(codecs[1], dict, middle, end); },
                 [&] { lower = FindFaults(codecs[0], dict, begin, middle); });
    faults.Append(std::move(lower));
    faults.Append(std::move(upper));
    begin = end;
  }
  return faults;
}

// What the writer and the fault report share; it outlives the body.
template <typename Codec>
struct Conversion {
  CodecPair<Codec> codecs;
  std::atomic<bool> gaveUp = false;
  SizeBound size;
};

// The texts are converted as they are written, through the one writer of
// entries. A text that does not convert whole stops the converting, and no
// output is put in place; then every text is checked, so that the refusal
// tells how much is at stake. An output larger than the function's output
// limit, which the functions that read it could not load, is refused the
// same way.
template <typename Codec, const FaultTexts& kFaults>
std::optional<Produce> Convert(Job& job) {
  const PXCStringDict& source = job.Dict01();
  auto run = std::make_shared<Conversion<Codec>>();
  run->size.limit = OutputLimit(job.Spec());
  Produce produce(
      [&job, &source, run](OutputFile& out) -> Written {
        out.Write(job.Header());
        const uint64_t fixed = job.Header().size() + SaveHeaderLine(job.Now()).size() + marker::kTail.size();
        if (!run->size.Add(fixed)) run->gaveUp = true;
        TextScratch scratch[2];
        auto converted = [&](unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries) {
          scratch[worker].Reset();
          for (uint32_t i = begin; i < end; ++i) {
            StringDictRes& to = entries[i - begin];
            to = {};
            // Past a fault nothing more is converted: the output will not exist.
            if (run->gaveUp.load(std::memory_order_relaxed)) continue;
            const StringDictRes& from = source[i];
            Codec& codec = run->codecs[worker];
            if (!ConvertText(codec, {from.eng, from.engLength}, scratch[worker], to.eng, to.engLength) ||
                !ConvertText(codec, {from.chi, from.chiLength}, scratch[worker], to.chi, to.chiLength) ||
                !ConvertText(codec, {from.remark00, from.remark00Length}, scratch[worker], to.remark00,
                             to.remark00Length) ||
                !run->size.Add(EntrySize(to, i))) {
              run->gaveUp = true;
              to = {};
            }
          }
        };
        auto progressed = [&job](uint32_t begin, uint32_t end) {
          for (uint32_t i = begin; i < end; ++i) job.Progress().Before(i);
        };
        const Written written = SaveEntries(out, source.Count(), converted, {.headerLine = job.Now()}, progressed);
        if (run->size.passed)
          return Written::Refused(Format(kTooLarge, static_cast<unsigned long long>(run->size.limit)));
        if (run->gaveUp) return Written::Refused(FaultMessage<kFaults>(FindAllFaults(run->codecs, source)));
        if (!written) return written;
        job.Log(text::kSavingLine);
        return written;
      },
      source.Count());
  produce.summary = [&source] { return SummaryLine({{"转换", source.Count()}}); };
  return produce;
}

}  // namespace

const FunctionJob kGbkToUtf8Dict{
    {.loadFailed01 = text::kLoadFailed,
     .question = "需要开始 转换资源编码，GBK字典转换为UTF-8字典 吗？",
     // The header is written in the target encoding.
     .output = OutputKind::DictionaryUtf8,
     .startLine = "开始 转换资源编码 ……\r\n",
     .header = "功能号41：转换资源编码，GBK字典转换为UTF-8字典。",
     .done = "转换资源编码，GBK字典转换为UTF-8字典 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    Convert<GbkToUtf8, kToUtf8Faults>};

const FunctionJob kUtf8ToGbkDict{
    {.reads = TextEncoding::Utf8,
     .loadFailed01 = text::kLoadFailed,
     .loadLimit = kMaxUtf8DictFileSize,
     .question = "需要开始 转换资源编码，UTF-8字典转换为GBK字典 吗？",
     .startLine = "开始 转换资源编码 ……\r\n",
     .header = "功能号42：转换资源编码，UTF-8字典转换为GBK字典。",
     .done = "转换资源编码，UTF-8字典转换为GBK字典 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n"},
    Convert<Utf8ToGbkStrict, kToGbkFaults>};

}  // namespace px
