#include "export/dat_export.h"

#include <bit>
#include <string>
#include <vector>

#include "dict/format.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"

namespace px {
namespace {

static_assert(std::endian::native == std::endian::little, "the dat layout is written as the machine holds it");
static_assert(sizeof(DatDictRecord) == kDatRecordBytes);

constexpr const char* kQuestion = "需要开始 输出资源，根据来源txt字典资源，输出dat字典资源 吗？";
constexpr const char* kStartLine = "开始 输出资源，根据来源txt字典资源，输出dat字典资源 ……\r\n";
constexpr const char* kDoneText =
    "输出资源，根据来源txt字典资源，输出dat字典资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";

bool WriteDat(OutputFile& out, const PXCStringDict& dict, const std::vector<DatDictRecord>& records) {
  static constexpr char kGap[kDatTextGap] = {};
  const uint32_t header[2] = {kDatFormat, dict.Count()};
  out.Write(header, sizeof header);
  out.Write(records.data(), records.size() * sizeof(DatDictRecord));
  for (const StringDictRes& res : dict.View()) {
    out.Write(res.eng, res.engLength);
    out.Write(kGap, sizeof kGap);
    out.Write(res.chi, res.chiLength);
    out.Write(kGap, sizeof kGap);
    out.Write(res.remark00, res.remark00Length);
    out.Write(kGap, sizeof kGap);
  }
  return out.Ok();
}

}  // namespace

uint32_t RunDatExport(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  PXCStringDict* source = frame.LoadDict(DictSource::Dict01, text::kLoadFailed01);
  if (source == nullptr) return 1;
  const uint32_t count = source->Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kQuestion)) return 1;
  const std::optional<std::string> output = frame.ChooseOutput({"dat字典文件（*.dat）|*.dat||", "*.dat"});
  if (!output) return 1;

  // The records are laid out while the dictionary is walked; the texts go
  // to the file straight from the dictionary, each followed by its gap.
  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  std::vector<DatDictRecord> records(count);
  uint32_t offset = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const StringDictRes& res = (*source)[i];
    DatDictRecord& record = records[i];
    record.engOffset = offset;
    record.engLength = res.engLength;
    offset += res.engLength + kDatTextGap;
    record.chiOffset = offset;
    record.chiLength = res.chiLength;
    offset += res.chiLength + kDatTextGap;
    record.remark00Offset = offset;
    record.remark00Length = res.remark00Length;
    offset += res.remark00Length + kDatTextGap;
    progress.Step(i, NextWindow::FromCurrent);
  }

  if (!frame.WriteOutput(*output, [source, &records](OutputFile& out) { return WriteDat(out, *source, records); }))
    return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output->c_str(), static_cast<int>(count)));
  return 1;
}

}  // namespace px
