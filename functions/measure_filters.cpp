#include "functions/measure_filters.h"

#include <string>
#include <vector>

#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr InputSet kLocked = kAlwaysLocked | kDict02Edit | kDict02Browse;

struct MeasureTexts {
  const char* question;
  const char* startLine;
  const char* header;
  const char* doneText;
};

constexpr MeasureTexts kSpacedEngTexts{
    "需要开始 整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 吗？",
    "开始 整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号21：整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动。\r\n\r\n\r\n",
    "整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 完成！\r\n"
    "保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr MeasureTexts kLongEngTexts{
    "需要开始 整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 吗？",
    "开始 整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。\r\n\r\n\r\n",
    "整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 完成！\r\n"
    "保存到文件：%s\r\n资源总数量：%d\r\n",
};

constexpr MeasureTexts kLongChiTexts{
    "需要开始 整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 吗？",
    "开始 整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 ……\r\n",
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号23：整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。\r\n\r\n\r\n",
    "整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 完成！\r\n"
    "保存到文件：%s\r\n资源总数量：%d\r\n",
};

// How the bar moves: function 21 steps for written entries only, 22 and 23
// for every entry examined.
enum class StepFor { Picked, Every };

// The run shared by the three functions once the threshold (if any) is read.
template <typename Pick>
uint32_t RunMeasure(RunFrame& frame, const MeasureTexts& texts, StepFor stepFor, Pick pick) {
  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(texts.question)) return 1;
  std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(texts.startLine);
  // The file's time is that of the start of the pass.
  const std::string header = RunHeader(texts.header, frame.Port().Now());
  BigVector<uint32_t> picked;
  for (uint32_t i = 0; i < count; ++i) {
    if (stepFor == StepFor::Every) progress.Before(i);
    if (!pick((*source)[i])) continue;
    picked.push_back(i);
    if (stepFor == StepFor::Picked) progress.Step(i, NextWindow::FromCurrent);
  }
  progress.Finish();

  const bool written = frame.WriteOutput(*output, [&](OutputFile& out) {
    out.Write(header);
    return SaveEntryBlocks(out, source->View(), picked);
  });
  if (!written) return 1;
  progress.Finish();
  frame.Report(Format(texts.doneText, output->c_str(), static_cast<int>(count)));
  return 1;
}

}  // namespace

int32_t DecimalToLong(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  // Accumulated as a magnitude that stops growing past the range.
  const int64_t limit = negative ? int64_t{INT32_MAX} + 1 : int64_t{INT32_MAX};
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > limit) value = limit;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

bool HasTwoBlankRuns(std::string_view eng) {
  size_t at = eng.find(' ');
  if (at == std::string_view::npos) return false;
  at = eng.find_first_not_of(' ', at);
  if (at == std::string_view::npos) return false;
  at = eng.find(' ', at);
  if (at == std::string_view::npos) return false;
  return eng.find_first_not_of(' ', at) != std::string_view::npos;
}

uint32_t RunSpacedEng(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kLocked);
  return RunMeasure(frame, kSpacedEngTexts, StepFor::Picked, [](const StringDictRes& res) {
    return HasTwoBlankRuns({res.eng, res.engLength});
  });
}

uint32_t RunLongEng(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kLocked);
  // Read before loading; compared as unsigned, so a negative threshold is
  // above every length.
  const uint32_t threshold = static_cast<uint32_t>(DecimalToLong(frame.ParamGbk()));
  return RunMeasure(frame, kLongEngTexts, StepFor::Every,
                    [threshold](const StringDictRes& res) { return res.engLength >= threshold; });
}

uint32_t RunLongChi(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kLocked);
  const uint32_t threshold = static_cast<uint32_t>(DecimalToLong(frame.ParamGbk()));
  return RunMeasure(frame, kLongChiTexts, StepFor::Every,
                    [threshold](const StringDictRes& res) { return res.chiLength >= threshold; });
}

}  // namespace px
