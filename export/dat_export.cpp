#include "export/dat_export.h"

#include <bit>
#include <cstring>
#include <string>

#include "dict/format.h"
#include "runner/job.h"

namespace px {
namespace {

static_assert(std::endian::native == std::endian::little, "the dat layout is written as the machine holds it");
static_assert(sizeof(DatDictRecord) == kDatRecordBytes);

constexpr const char* kQuestion = "需要开始 输出资源，根据来源txt字典资源，输出dat字典资源 吗？";
constexpr const char* kStartLine = "开始 输出资源，根据来源txt字典资源，输出dat字典资源 ……\r\n";
constexpr const char* kDoneText =
    "输出资源，根据来源txt字典资源，输出dat字典资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";

char* PutText(char* out, const char* text, uint32_t length) {
  std::memcpy(out, text, length);
  std::memset(out + length, 0, kDatTextGap);
  return out + length + kDatTextGap;
}

// The records follow from the lengths alone, so they are laid out on the
// way to the file, and the texts go straight from the dictionary, each
// followed by its gap.
bool WriteDat(OutputFile& out, const PXCStringDict& dict) {
  const uint32_t header[2] = {kDatFormat, dict.Count()};
  out.Write(header, sizeof header);
  uint32_t offset = 0;
  for (const StringDictRes& res : dict.View()) {
    DatDictRecord record;
    record.engOffset = offset;
    record.engLength = res.engLength;
    offset += res.engLength + kDatTextGap;
    record.chiOffset = offset;
    record.chiLength = res.chiLength;
    offset += res.chiLength + kDatTextGap;
    record.remark00Offset = offset;
    record.remark00Length = res.remark00Length;
    offset += res.remark00Length + kDatTextGap;
    char* at = out.Room(sizeof record);
    if (at == nullptr) return false;
    std::memcpy(at, &record, sizeof record);
    out.Advance(sizeof record);
  }
  for (const StringDictRes& res : dict.View()) {
    const size_t need = size_t{res.engLength} + res.chiLength + res.remark00Length + 3 * kDatTextGap;
    char* const start = out.Room(need);
    if (start == nullptr) return false;
    char* o = PutText(start, res.eng, res.engLength);
    o = PutText(o, res.chi, res.chiLength);
    PutText(o, res.remark00, res.remark00Length);
    out.Advance(need);
  }
  return out.Ok();
}

// Copying an entry is a step of no cost of its own: the writer lays out
// the whole file in one pass.
std::optional<Produce> DatExport(Job& job) {
  job.ProgressOverAll();
  const PXCStringDict& source = job.Dict01();
  Produce produce([&source](OutputFile& out) { return WriteDat(out, source); }, source.Count());
  produce.summary = [&source] { return SummaryLine({{"写出记录", source.Count()}}); };
  return produce;
}

}  // namespace

const FunctionJob kDatExport{{.question = kQuestion,
                              .output = OutputKind::Dat,
                              .saveDialog = {{"dat字典文件（*.dat）", "*.dat"}, "*.dat"},
                              .startLine = kStartLine,
                              .done = kDoneText},
                             DatExport};

}  // namespace px
