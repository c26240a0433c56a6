#include "export/workbook_import.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <optional>

#include "dict/format.h"
#include "export/cell_text.h"
#include "runner/job.h"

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

namespace {

struct LoadedWorkbook {
  explicit LoadedWorkbook(PXCStringDict& store) : entries(store) {}
  std::string path;
  WorkbookEntries entries;
};

// The workbook takes the place of dictionary 01: read whole before the
// count line, and nothing goes on when any row is out of place. Like a
// dictionary it is a source, which no output may replace.
bool LoadWorkbook(Job& job) {
  PXCStringDict& store = job.NewStore();
  LoadedWorkbook& book = job.KeepLoaded<LoadedWorkbook>(store);
  book.path = job.Dict01Text();
  job.UseAsDict01(store, book.path);
  const char* path = book.path.c_str();
  WorkbookEntries& entries = book.entries;
  std::string why;
  const WorkbookRead read = ReadWorkbook(book.path, entries, &why);
  if (read == WorkbookRead::kUnreadable) {
    job.Log(why + "\r\n");
    job.Fail(Format(text::kLoadFailed, path));
    return false;
  }
  if (read == WorkbookRead::kStoppedBySink || !entries.Finish()) {
    const char* sheet = entries.FaultSheet().c_str();
    const char* reason = entries.FaultReason().c_str();
    if (entries.FaultRow() == 0) {
      job.Log(entries.FaultReason() + "\r\n");
      job.Fail(Format(kWorkbookFaultBox, path, reason));
    } else {
      job.Log(Format(kFaultLine, sheet, entries.FaultRow(), reason));
      job.Fail(Format(kFaultBox, path, sheet, entries.FaultRow(), reason));
    }
    return false;
  }
  return true;
}

// The texts were checked as they were read; the progress runs up to the
// first one that function 40 could not export again, which is refused.
std::optional<Produce> WorkbookImport(Job& job) {
  const LoadedWorkbook& book = job.Loaded<LoadedWorkbook>();
  const std::optional<WorkbookEntries::LongText>& longText = book.entries.FirstLongText();
  const uint32_t count = job.Dict01().Count();
  const uint32_t checked = longText ? longText->entry + 1 : count;
  for (uint32_t i = 0; i < checked; ++i) job.Progress().Before(i);
  if (longText) {
    const WorkbookPlace& place = book.entries.Places()[longText->entry];
    const char* sheet = book.entries.SheetNames()[place.sheet].c_str();
    const std::string reason = Format(kTooLong[longText->text], static_cast<int>(longText->entry));
    job.Log(Format(kFaultLine, sheet, place.row, reason.c_str()));
    job.Fail(Format(kFaultBox, book.path.c_str(), sheet, place.row, reason.c_str()));
    return std::nullopt;
  }
  return job.WriteAll(job.Dict01(), count);
}

}  // namespace

const FunctionJob kWorkbookImport{
    {.loadDict01 = LoadWorkbook,
     .question = kQuestion,
     .startLine = kStartLine,
     .header = kHeader,
     .headerUtf8 = true,
     .savingLine = true,
     .done = kDoneText},
    WorkbookImport};

}  // namespace px
