#include "export/workbook_import.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "dict/format.h"
#include "export/cell_text.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/run_header.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源 吗？";
constexpr const char* kStartLine = "整理 Excel 文件中的资源 ……\r\n";
constexpr const char* kHeader =
    "Pemberlux String Dict %s %04d-%02d-%02d %02d:%02d:%02d\r\n"
    "功能号43：输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源。\r\n\r\n\r\n";
constexpr const char* kDoneText =
    "输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
constexpr const char* kFaultBox = "文件：%s\n\n工作表“%s”第%u行：%s";
constexpr const char* kFaultLine = "工作表“%s”第%u行：%s\r\n";
constexpr const char* kWorkbookFaultBox = "文件：%s\n\n%s";

constexpr const char* kNoHeader = "不是表头行（Number、English、Chinese、Remark00 在第1行）。";
constexpr const char* kEmptyRow = "空行。导出的表格中只有资源行、表头行和结束行。";
constexpr const char* kWrongNumber = "资源编号应该是 %08u，这里是“%s”。编号必须从 00000000 开始逐一递增，不能缺少、重复。";
constexpr const char* kForeignRow = "不是功能号40导出的资源行。";
constexpr const char* kEngEnded = "ENG 已经结束（ENG_res_is_End!），这一行还有英文或换行标记。";
constexpr const char* kAfterEnd = "结束行（kqmrt_All_res_End）之后还有内容。";
constexpr const char* kNoEndRow = "缺少结束行（kqmrt_All_res_End）。";
constexpr const char* kNoSheet = "没有工作表。";
constexpr const char* kNoEntry = "没有资源。";
constexpr const char* kTooLong[] = {
    "第%08d个资源的eng部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！",
    "第%08d个资源的chi部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！",
    "第%08d个资源的remark00部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！",
};

constexpr std::string_view kEndMark = "kqmrt_All_res_End";
constexpr std::string_view kCrLf = "\r\n";

// The break that a flag cell names; nullopt for the end of ENG, and
// `foreign` set when the cell is no flag at all.
std::optional<std::string_view> BreakOf(const std::string& flag, bool* foreign) {
  *foreign = false;
  if (flag == "ENG_res_NewLineFlag:[0D0A]") return kCrLf;
  if (flag == "ENG_res_NewLineFlag:[0D]") return std::string_view("\r");
  if (flag == "ENG_res_NewLineFlag:[0A]") return std::string_view("\n");
  if (flag != "ENG_res_is_End!") *foreign = true;
  return std::nullopt;
}

bool IsHeader(const WorkbookRow& row) {
  return row.cells[0] == "Number" && row.cells[1] == "English" && row.cells[2] == "Chinese" &&
         row.cells[3] == "Remark00" && row.cells[4].empty() && !row.textBeyond;
}

// The value of an eight-digit number cell, or nullopt.
std::optional<uint32_t> EntryNumber(const std::string& cell) {
  if (cell.size() != 8) return std::nullopt;
  uint32_t v = 0;
  for (char c : cell) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  return v;
}

// One line of CHI or Remark00: empty lines wait for a later text, so that
// those after the last text add nothing.
void AddLine(std::string& text, std::string& pending, const std::string& cell, std::string_view separator) {
  if (!cell.empty()) {
    text += pending;
    text += cell;
    pending.clear();
  }
  pending += separator;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Whether a line of the text is longer than a cell may hold.
bool HasLongLine(const char* text, uint32_t length) {
  if (length <= kMaxCellCodeUnits) return false;
  const char* end = text + length;
  for (const char* p = text; p < end;) {
    const char* lineEnd = LineEnd(p, end);
    if (CountCodeUnits(p, lineEnd, kMaxCellCodeUnits) > kMaxCellCodeUnits) return true;
    p = lineEnd + 1;
  }
  return false;
}

}  // namespace

uint32_t UndoCellEscapes(char* text, uint32_t length) {
  // Most texts hold no backslash: they stay as they are.
  const char* first = static_cast<const char*>(std::memchr(text, '\\', length));
  if (first == nullptr) {
    text[length] = '\0';
    return length;
  }
  uint32_t out = static_cast<uint32_t>(first - text);
  for (uint32_t i = out; i < length;) {
    if (text[i] == '\\' && i + 1 < length && text[i + 1] == '\\') {
      text[out++] = '\\';
      i += 2;
      continue;
    }
    if (text[i] == '\\' && i + 3 < length && text[i + 1] == 'x') {
      const int high = HexValue(text[i + 2]), low = HexValue(text[i + 3]);
      // A zero byte would end the text: "\x00" stays as it was typed.
      if (high >= 0 && low >= 0 && (high | low) != 0) {
        text[out++] = static_cast<char>(high * 16 + low);
        i += 4;
        continue;
      }
    }
    text[out++] = text[i++];
  }
  text[out] = '\0';
  return out;
}

bool WorkbookEntries::Refuse(uint32_t row, std::string reason) {
  faultSheet_ = sheetNames_.empty() ? std::string() : sheetNames_.back();
  faultRow_ = row;
  faultReason_ = std::move(reason);
  return false;
}

bool WorkbookEntries::BeginSheet(std::string_view name) {
  sheetNames_.emplace_back(name);
  state_ = SheetState::kHeader;
  lastRow_ = 0;
  return true;
}

bool WorkbookEntries::EndSheet() {
  if (state_ != SheetState::kEnded) return Refuse(lastRow_ + 1, kNoEndRow);
  return true;
}

bool WorkbookEntries::Row(const WorkbookRow& row) {
  if (state_ == SheetState::kEnded) return row.Empty() || Refuse(row.number, kAfterEnd);
  // A row left out of the file is an empty row.
  if (row.number != lastRow_ + 1)
    return Refuse(lastRow_ + 1, state_ == SheetState::kHeader ? kNoHeader : kEmptyRow);
  lastRow_ = row.number;
  if (state_ == SheetState::kHeader) {
    if (!IsHeader(row)) return Refuse(row.number, kNoHeader);
    state_ = SheetState::kData;
    return true;
  }
  if (row.Empty()) return Refuse(row.number, kEmptyRow);
  const std::string& number = row.cells[0];
  if (number == kEndMark) {
    if (!row.cells[1].empty() || !row.cells[2].empty() || !row.cells[3].empty() || !row.cells[4].empty() ||
        row.textBeyond)
      return Refuse(row.number, kForeignRow);
    state_ = SheetState::kEnded;
    return true;
  }
  bool foreign = false;
  const std::optional<std::string_view> lineBreak = BreakOf(row.cells[4], &foreign);
  if (foreign || row.textBeyond) return Refuse(row.number, kForeignRow);

  const uint32_t expected = static_cast<uint32_t>(places_.size());
  if (!number.empty() || !inEntry_) {
    const std::optional<uint32_t> value = EntryNumber(number);
    if (!value) {
      if (!number.empty()) return Refuse(row.number, kForeignRow);
      return Refuse(row.number, Format(kWrongNumber, expected, number.c_str()));
    }
    if (*value != expected) return Refuse(row.number, Format(kWrongNumber, expected, number.c_str()));
    CompleteEntry();
    places_.push_back({static_cast<uint32_t>(sheetNames_.size() - 1), row.number});
    inEntry_ = true;
  }

  std::string_view separator;
  if (engEnded_) {
    if (!row.cells[1].empty() || lineBreak) return Refuse(row.number, kEngEnded);
    separator = lastBreak_.empty() ? kCrLf : lastBreak_;
  } else {
    eng_ += row.cells[1];
    if (lineBreak) {
      eng_ += *lineBreak;
      lastBreak_ = *lineBreak;
      separator = *lineBreak;
    } else {
      engEnded_ = true;
      separator = lastBreak_.empty() ? kCrLf : lastBreak_;
    }
  }
  AddLine(chi_, chiPending_, row.cells[2], separator);
  AddLine(remark_, remarkPending_, row.cells[3], separator);
  return true;
}

void WorkbookEntries::ExpectXmlBytes(uint64_t bytes) {
  // An entry takes a row of over a hundred bytes of XML: room for that many
  // spares the copies of growing. Room that stays unused is never touched,
  // so it takes no memory, but it is capped at what a dictionary within the
  // load limit can hold, and it is only a hint: where it cannot be had, the
  // tables grow as they go.
  constexpr uint64_t kLeastRowBytes = 100;
  constexpr uint64_t kMostEntries = kMaxDictFileSize / kLeastRowBytes;
  const auto most = static_cast<uint32_t>(std::min(bytes / kLeastRowBytes, kMostEntries));
  try {
    store_.ReserveRes(most);
    places_.reserve(most);
  } catch (const std::bad_alloc&) {
  }
}

void WorkbookEntries::Restart() {
  store_.ReleaseDict();
  sheetNames_.clear();
  places_.clear();
  state_ = SheetState::kHeader;
  lastRow_ = 0;
  inEntry_ = engEnded_ = false;
  lastBreak_ = {};
  for (std::string* s : {&eng_, &chi_, &remark_, &chiPending_, &remarkPending_, &faultSheet_, &faultReason_}) s->clear();
  faultRow_ = 0;
  longText_.reset();
}

void WorkbookEntries::CompleteEntry() {
  if (!inEntry_) return;
  // Each text is whole now: its escapes are undone here, while the rows
  // are still being read, rather than in a pass of their own afterwards.
  std::string* texts[] = {&eng_, &chi_, &remark_};
  for (int t = 0; t < 3; ++t) {
    std::string& text = *texts[t];
    text.resize(UndoCellEscapes(text.data(), static_cast<uint32_t>(text.size())));
    if (!longText_ && HasLongLine(text.data(), static_cast<uint32_t>(text.size())))
      longText_ = LongText{store_.Count(), t};
  }
  store_.AppendRes();
  store_.SetResENG(kLastRes, eng_.c_str());
  store_.SetResCHI(kLastRes, chi_.c_str());
  store_.SetResRemark00(kLastRes, remark_.c_str());
  for (std::string* s : {&eng_, &chi_, &remark_, &chiPending_, &remarkPending_}) s->clear();
  engEnded_ = false;
  lastBreak_ = {};
  inEntry_ = false;
}

bool WorkbookEntries::Finish() {
  if (sheetNames_.empty()) return Refuse(0, kNoSheet);
  CompleteEntry();
  if (places_.empty()) return Refuse(0, kNoEntry);
  return true;
}

uint32_t RunWorkbookImport(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  RunFrame frame(*context, kAlwaysLocked);

  // The workbook takes the place of dictionary 01: read whole before the
  // count line, and nothing goes on when any row is out of place.
  const std::string path = frame.Dict01Text();
  PXCStringDict& store = frame.NewStore();
  WorkbookEntries entries(store);
  std::string why;
  const WorkbookRead read = ReadWorkbook(path, entries, &why);
  if (read == WorkbookRead::kUnreadable) {
    frame.LogAppend(why + "\r\n");
    frame.Fail(Format(text::kLoadFailed, path.c_str()));
    return 1;
  }
  if (read == WorkbookRead::kStoppedBySink || !entries.Finish()) {
    const std::string& sheet = entries.FaultSheet();
    if (entries.FaultRow() == 0) {
      frame.LogAppend(entries.FaultReason() + "\r\n");
      frame.Fail(Format(kWorkbookFaultBox, path.c_str(), entries.FaultReason().c_str()));
    } else {
      frame.LogAppend(Format(kFaultLine, sheet.c_str(), entries.FaultRow(), entries.FaultReason().c_str()));
      frame.Fail(Format(kFaultBox, path.c_str(), sheet.c_str(), entries.FaultRow(), entries.FaultReason().c_str()));
    }
    return 1;
  }

  const uint32_t count = store.Count();
  frame.ShowCount(count);
  if (!frame.Confirm(kQuestion)) return 1;
  const std::optional<std::string> output = frame.ChooseOutput();
  if (!output) return 1;

  ProgressChunk progress(frame.Port(), count);
  frame.LogAppend(kStartLine);
  // The texts were checked as they were read; the progress runs up to the
  // first one that function 40 could not export again, which is refused.
  const std::optional<WorkbookEntries::LongText> longText = entries.FirstLongText();
  const uint32_t checked = longText ? longText->entry + 1 : count;
  for (uint32_t i = 0; i < checked; ++i) progress.Before(i);
  if (longText) {
    const WorkbookPlace& place = entries.Places()[longText->entry];
    const std::string& sheet = entries.SheetNames()[place.sheet];
    const std::string reason = Format(kTooLong[longText->text], static_cast<int>(longText->entry));
    frame.LogAppend(Format(kFaultLine, sheet.c_str(), place.row, reason.c_str()));
    frame.Fail(Format(kFaultBox, path.c_str(), sheet.c_str(), place.row, reason.c_str()));
    return 1;
  }

  frame.LogAppend(text::kSavingLine);
  const auto now = frame.Port().Now();
  const std::string header = RunHeaderUtf8(kHeader, now);
  if (!frame.WriteOutput(*output, [&](OutputFile& out) {
        out.Write(header);
        return SaveEntries(out, store.View(), now);
      }))
    return 1;
  progress.Finish();
  frame.Report(Format(kDoneText, output->c_str(), static_cast<int>(count)));
  return 1;
}

}  // namespace px
