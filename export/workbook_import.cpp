#include "export/workbook_import.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>
#include <optional>

#include "dict/byte_rules.h"
#include "dict/dict_format.h"
#include "dict/first_places.h"
#include "dict/format.h"
#include "dict/text_routines.h"
#include "runner/job.h"
#include "runner/run_header.h"
#include "workbook/cell_text.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源 吗？";
constexpr const char* kStartLine = "整理 Excel 文件中的资源 ……\r\n";
constexpr const char* kHeader = "功能号43：输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源。";
constexpr const char* kDoneText =
    "输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
constexpr const char* kFaultBox = "文件：%s\n\n工作表“%s”第%u行：%s";
constexpr const char* kFaultLine = "工作表“%s”第%u行：%s\r\n";
constexpr const char* kWorkbookFaultBox = "文件：%s\n\n%s";

constexpr const char* kNoHeader = "不是表头行（Number、English、Chinese、Remark00 在第1行）。";
constexpr const char* kEmptyRow = "空行。导出的表格中只有资源行、表头行和结束行。";
constexpr const char* kWrongNumber =
    "资源编号应该是 %08u，这里是“%s”。编号必须从 00000000 开始逐一递增，不能缺少、重复。";
constexpr const char* kForeignRow = "不是功能号40导出的资源行。";
constexpr const char* kEngEnded = "ENG 已经结束（ENG_res_is_End!），这一行还有英文或换行标记。";
constexpr const char* kAfterEnd = "结束行（kqmrt_All_res_End）之后还有内容。";
constexpr const char* kNoEndRow = "缺少结束行（kqmrt_All_res_End）。";
constexpr const char* kTooManyRows = "工作表的行数大于%u行（Excel 工作表最多的行数）。";
constexpr const char* kNoSheet = "没有工作表。";
constexpr const char* kNoEntry = "没有资源。";
constexpr const char* kTooLarge = "到这一行，输出的字典文件已经大于%llu字节的上限！";
constexpr const char* kOutputTooLarge = "输出的字典文件大于%llu字节的上限，无法再载入，没有输出文件！\r\n";
constexpr const char* kEntityDropped =
    "警告：工作表“%s”第%u行：单元格中引用的外部实体（或未定义的实体）没有读入，它的文字不在读出的资源中。\r\n";
constexpr const char* kEntitiesDropped = "警告：共有%u行的单元格缺少实体的文字，以上只列出前%u行。\r\n";
constexpr uint32_t kListedDrops = 10;
constexpr const char* kTooLong[] = {
    "第%08d个资源的eng部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！",
    "第%08d个资源的chi部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！",
    "第%08d个资源的remark00部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！",
};

// With dictionary 02, the UTF-8 dictionary that was exported (the reference).
// Excel or LibreOffice may change the breaks at the ends of ENG and CHI
// without a word (LibreOffice's "XML 表格 2003" lengthens ENG): only the
// exported dictionary tells.
constexpr const char* kNoReference =
    "没有指定字典02（用功能号40导出这个Excel文件时的UTF-8字典），CHI末尾的换行无法恢复！\r\n"
    "没有导出时的字典，ENG和CHI末尾的换行也无法检查；建议把导出这个Excel文件时的UTF-8字典指定为字典02。\r\n";
constexpr const char* kCountDiffers =
    "Excel文件中有%d个资源，字典02中有%d个资源，从第%08d个资源起不一致！"
    "字典02必须是用功能号40导出这个Excel文件时的UTF-8字典，没有输出文件！\r\n";
constexpr const char* kReferenceNotUtf8 =
    "字典02 第%08d个资源的%s部分含有不是UTF-8编码的字节：%s\r\n"
    "字典02必须是用功能号40导出这个Excel文件时的UTF-8字典，没有输出文件！\r\n";
constexpr const char* kEngChanged =
    "Excel文件中有%d个资源的eng部分与字典02不同（第%s个资源），没有输出文件！\r\n"
    "ENG不能修改。LibreOffice另存的“XML 表格 2003”会删去制表符、加长连续的空格，"
    "请改为另存为“Excel 工作簿（*.xlsx）”后再试。\r\n";
constexpr const char* kRemarkKept =
    "Excel文件中有%d个资源的remark00部分与字典02不同（第%s个资源），输出的是字典02中的remark00。\r\n";
constexpr const char* kRestored = "ENG、Remark00和没有修改的CHI按字典02输出，修改过的CHI有%d个。\r\n";
// The sections as its messages name them.
constexpr const char* kSectionWords[] = {"eng", "chi", "remark00"};
// Entries named in a message; the count tells the rest.
constexpr size_t kNamedEntries = 5;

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

// Appends a cell's text with its escapes undone. No escape reaches across
// a line break, so undoing them a cell at a time gives the entry's texts
// whole, and their length is known row by row. False when the cell stands
// for more than a cell may hold.
bool AppendUndone(std::string& text, const std::string& cell) {
  const size_t at = text.size();
  text += cell;
  text.resize(at + UndoCellEscapes(text.data() + at, static_cast<uint32_t>(cell.size())));
  // A code unit takes a byte at least: most cells need no count.
  return text.size() - at <= kMostCellUnits ||
         CountCodeUnits(text.data() + at, text.data() + text.size(), kMostCellUnits) <= kMostCellUnits;
}

// One line of CHI or Remark00: empty lines wait for a later text, so that
// those after the last text add nothing. False as AppendUndone.
bool AddLine(std::string& text, std::string& pending, const std::string& cell, std::string_view separator) {
  bool fits = true;
  if (!cell.empty()) {
    text += pending;
    fits = AppendUndone(text, cell);
    pending.clear();
  }
  pending += separator;
  return fits;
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
      const int high = HexDigitValue(static_cast<unsigned char>(text[i + 2]));
      const int low = HexDigitValue(static_cast<unsigned char>(text[i + 3]));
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

WorkbookEntries::WorkbookEntries(PXCStringDict& store, uint64_t mostFileBytes)
    : store_(store), mostFile_(mostFileBytes != 0 ? mostFileBytes : UINT64_MAX) {
  // The file's header lines and tail, whose length does not depend on the
  // time they carry.
  const auto now = std::chrono::system_clock::now();
  const uint64_t fixed = RunHeaderUtf8(kHeader, now).size() + SaveHeaderLine(now).size() + marker::kTail.size();
  mostEntries_ = mostFile_ > fixed ? mostFile_ - fixed : 0;
}

uint64_t WorkbookEntries::EntryBytes() const {
  if (!inEntry_) return 0;
  char number[16];
  const auto digits = static_cast<uint64_t>(PutEntryNumber(number, static_cast<uint32_t>(places_.size() - 1)) - number);
  return kEntryOverhead - 8 + digits + eng_.size() + chi_.size() + remark_.size();
}

void WorkbookEntries::EntityDropped(uint32_t row) {
  // One line for a row, however many of its cells lost text.
  const std::pair<size_t, uint32_t> place{sheetNames_.size(), row};
  if (place == lastDropped_) return;
  lastDropped_ = place;
  if (dropped_++ < kListedDrops)
    warnings_ += Format(kEntityDropped, sheetNames_.empty() ? "" : sheetNames_.back().c_str(), row);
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
  // Empty rows count: after the end row they are passed over, and a sheet
  // of millions of them would be read without end.
  if (row.number > kMostSheetRows) return Refuse(row.number, Format(kTooManyRows, kMostSheetRows));
  if (state_ == SheetState::kEnded) return row.Empty() || Refuse(row.number, kAfterEnd);
  // A row left out of the file is an empty row.
  if (row.number != lastRow_ + 1) return Refuse(lastRow_ + 1, state_ == SheetState::kHeader ? kNoHeader : kEmptyRow);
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
    if (!AppendUndone(eng_, row.cells[1])) return Refuse(row.number, CellTooLongReason(2));
    if (lineBreak) {
      eng_ += *lineBreak;
      lastBreak_ = *lineBreak;
      separator = *lineBreak;
    } else {
      engEnded_ = true;
      separator = lastBreak_.empty() ? kCrLf : lastBreak_;
    }
  }
  if (!AddLine(chi_, chiPending_, row.cells[2], separator)) return Refuse(row.number, CellTooLongReason(3));
  if (!AddLine(remark_, remarkPending_, row.cells[3], separator)) return Refuse(row.number, CellTooLongReason(4));
  // The file is bounded as it grows: a small .xlsx may name one long shared
  // string in every cell, for a dictionary of gigabytes.
  if (entryBytes_ + EntryBytes() > mostEntries_)
    return Refuse(row.number, Format(kTooLarge, static_cast<unsigned long long>(mostFile_)));
  return true;
}

void WorkbookEntries::ExpectXmlBytes(uint64_t bytes) {
  // An entry takes a row of over a hundred bytes of XML: room for that many
  // spares the copies of growing. Room that stays unused is never touched,
  // so it takes no memory, but it is capped at what a dictionary within the
  // output limit can hold, and it is only a hint: where it cannot be had,
  // the tables grow as they go.
  constexpr uint64_t kLeastRowBytes = 100;
  const auto most =
      static_cast<uint32_t>(std::min({bytes / kLeastRowBytes, mostEntries_ / kLeastRowBytes, uint64_t{UINT32_MAX}}));
  try {
    store_.ReserveRes(most);
    places_.reserve(most);
  } catch (const std::bad_alloc&) {
  }
}

std::string WorkbookEntries::Where(uint32_t row, const WorkbookRow* partial) const {
  if (sheetNames_.empty()) return {};
  const char* sheet = sheetNames_.back().c_str();
  if (partial == nullptr)
    return row == 0 ? Format("工作表“%s”第1行之前", sheet) : Format("工作表“%s”第%u行之后", sheet, row);
  std::string where = Format("工作表“%s”第%u行", sheet, row);
  if (state_ != SheetState::kData) return where;
  // The row's own number, or none: then it goes on with the entry before
  // it. A number cell read only in part tells nothing.
  std::optional<uint32_t> entry = EntryNumber(partial->cells[0]);
  if (!entry && partial->cells[0].empty() && inEntry_) entry = static_cast<uint32_t>(places_.size() - 1);
  if (entry) where += Format("，第%08u个资源", *entry);
  return where;
}

void WorkbookEntries::CompleteEntry() {
  if (!inEntry_) return;
  // Each text is whole now: it is checked here, while the rows are still
  // being read, rather than in a pass of its own afterwards.
  const std::string* texts[] = {&eng_, &chi_, &remark_};
  for (int t = 0; t < 3; ++t) {
    const std::string& text = *texts[t];
    if (!longText_ && HasLongLine(text.data(), static_cast<uint32_t>(text.size())))
      longText_ = LongText{store_.Count(), t};
  }
  entryBytes_ += EntryBytes();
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
  if (dropped_ > kListedDrops) warnings_ += Format(kEntitiesDropped, dropped_, kListedDrops);
  return true;
}

namespace {

struct LoadedWorkbook {
  LoadedWorkbook(PXCStringDict& store, uint64_t mostFileBytes) : entries(store, mostFileBytes) {}
  std::string path;
  WorkbookEntries entries;
};

// The workbook takes the place of dictionary 01: read whole before the
// count line, and nothing goes on when any row is out of place. Like a
// dictionary it is a source, which no output may replace.
bool LoadWorkbook(Job& job) {
  PXCStringDict& store = job.NewStore();
  LoadedWorkbook& book = job.KeepLoaded<LoadedWorkbook>(store, OutputLimit(job.Spec()));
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
  store.AddLoadWarnings(entries.Warnings());
  return true;
}

// The output limit, on what is written at last: with the reference the
// entries take ENG, Remark00 and CHI's breaks from it, and may grow past
// what the rows were bounded to.
bool RefuseTooLarge(Job& job, const PXCStringDict& dict) {
  const uint64_t limit = OutputLimit(job.Spec());
  if (limit == 0) return false;
  uint64_t bytes = job.Header().size() + SaveHeaderLine(job.Now()).size() + marker::kTail.size();
  for (uint32_t i = 0; i < dict.Count(); ++i) bytes += EntrySize(dict[i], i);
  if (bytes <= limit) return false;
  job.Refuse(Format(kOutputTooLarge, static_cast<unsigned long long>(limit)));
  return true;
}

// The break at p (p < end, *p is CR or LF): CR LF together, or one alone.
std::string_view BreakAt(const char* p, const char* end) {
  return {p, *p == '\r' && p + 1 < end && p[1] == '\n' ? size_t{2} : size_t{1}};
}

// The line breaks that end a text, all of them: the workbook keeps none
// after CHI's last text.
std::string_view EndingBreaks(std::string_view text) {
  size_t n = 0;
  while (n < text.size() && (text[text.size() - 1 - n] == '\r' || text[text.size() - 1 - n] == '\n')) ++n;
  return text.substr(text.size() - n);
}

// What an untouched workbook gives back for `text` (CHI or Remark00) of an
// entry with this ENG: its lines as function 40 splits them, joined by the
// breaks that the rows take from ENG, without the empty lines at its end.
// Function 40's cells, escapes undone, are the lines themselves.
void GivenBack(std::string_view eng, std::string_view text, std::string& out) {
  out.clear();
  const char* engAt = eng.data();
  const char* const engEnd = eng.data() + eng.size();
  std::string_view lastBreak = kCrLf;
  size_t pending = 0;  // bytes of out after its last text: breaks only
  const char* at = text.data();
  const char* const end = text.data() + text.size();
  while (true) {
    const char* lineEnd = LineEnd(at, end);
    if (lineEnd != at) {
      pending = 0;  // the breaks before a text stay
      out.append(at, lineEnd);
    }
    if (lineEnd == end) break;
    // The row's separator: ENG's break of the same row, or after ENG's
    // last break that one again.
    const char* engBreak = LineEnd(engAt, engEnd);
    if (engBreak != engEnd) {
      lastBreak = BreakAt(engBreak, engEnd);
      engAt = engBreak + lastBreak.size();
    }
    out.append(lastBreak);
    pending += lastBreak.size();
    at = lineEnd + BreakAt(lineEnd, end).size();
  }
  out.resize(out.size() - pending);
}

// Entries of a kind, the first few by number and how many in all.
struct EntryPlace {
  uint32_t entry;
};
using EntryList = FirstPlaces<EntryPlace, kNamedEntries>;

// "00000003、00000010……": the first entries of a list, and an ellipsis when
// there are more.
std::string NamedEntries(const EntryList& list) {
  std::string out;
  for (size_t k = 0; k < list.first.size(); ++k) out += Format(k == 0 ? "%08u" : "、%08u", list.first[k].entry);
  if (list.count > list.first.size()) out += "……";
  return out;
}

// With the reference, the workbook gives back only what a translator
// changes: CHI. ENG and Remark00 come from the reference, and so does an
// untouched CHI, with the line breaks that the rows could not carry (CHI's
// own, and those at its end). The workbook's ENG must be the reference's:
// where it is not, the spreadsheet changed it (or the text went into the
// wrong column), and nothing is written.
std::optional<Produce> WithReference(Job& job) {
  PXCStringDict& book = job.Dict01();
  const PXCStringDict& reference = job.Dict02();
  const uint32_t count = book.Count();
  if (reference.Count() != count) {
    job.Refuse(Format(kCountDiffers, static_cast<int>(count), static_cast<int>(reference.Count()),
                      static_cast<int>(std::min(count, reference.Count()))));
    return std::nullopt;
  }
  PXCStringDict& out = job.NewStore();
  out.ReserveRes(count);
  EntryList engChanged, remarkChanged;
  uint32_t edited = 0;
  std::string givenBack, chi;
  for (uint32_t i = 0; i < count; ++i) {
    job.Progress().Before(i);
    const StringDictRes& ref = reference[i];
    for (TextSection section : kSections) {
      const std::string_view text = TextOf(ref, section);
      Utf8Fault fault;
      if (FindNonUtf8(text.data(), text.data() + text.size(), &fault)) {
        job.Refuse(Format(kReferenceNotUtf8, static_cast<int>(i), kSectionWords[static_cast<size_t>(section)],
                          HexBytes({fault.at, fault.length}).c_str()));
        return std::nullopt;
      }
    }
    const StringDictRes& got = book[i];
    const std::string_view eng = TextOf(ref, TextSection::Eng);
    if (TextOf(got, TextSection::Eng) != eng) engChanged.Note({i});
    GivenBack(eng, TextOf(ref, TextSection::Remark00), givenBack);
    if (TextOf(got, TextSection::Remark00) != givenBack) remarkChanged.Note({i});

    StringDictRes entry = ref;
    GivenBack(eng, TextOf(ref, TextSection::Chi), givenBack);
    const std::string_view gotChi = TextOf(got, TextSection::Chi);
    if (gotChi == givenBack) {
      out.AppendResRef(entry);
      continue;
    }
    ++edited;
    const std::string_view ending =
        ref.chiLength != 0 ? EndingBreaks(TextOf(ref, TextSection::Chi)) : EndingBreaks(eng);
    if (gotChi.empty() || !EndingBreaks(gotChi).empty() || ending.empty()) {
      entry.chi = got.chi;
      entry.chiLength = got.chiLength;
      out.AppendResRef(entry);
      continue;
    }
    entry.chi = nullptr;
    entry.chiLength = 0;
    out.AppendResRef(entry);
    chi.assign(gotChi);
    chi += ending;
    out.SetResCHI(kLastRes, chi.c_str());
  }
  if (engChanged.count != 0) {
    job.Refuse(Format(kEngChanged, static_cast<int>(engChanged.count), NamedEntries(engChanged).c_str()));
    return std::nullopt;
  }
  if (remarkChanged.count != 0)
    job.Log(Format(kRemarkKept, static_cast<int>(remarkChanged.count), NamedEntries(remarkChanged).c_str()));
  job.Log(Format(kRestored, static_cast<int>(edited)));
  // A text that the next load would cut is refused by the writing.
  if (RefuseTooLarge(job, out)) return std::nullopt;
  Produce produce = job.WriteAll(out, count);
  const uint64_t sheets = job.Loaded<LoadedWorkbook>().entries.SheetNames().size();
  produce.summary = [count, sheets, edited] {
    return SummaryLine({{"写出", count}, {"来自", sheets, "个工作表"}, {"CHI有改动", edited}});
  };
  return produce;
}

// The texts were checked as they were read; the progress runs up to the
// first one that function 40 could not export again, which is refused.
std::optional<Produce> WorkbookImport(Job& job) {
  const LoadedWorkbook& book = job.Loaded<LoadedWorkbook>();
  const std::optional<WorkbookEntries::LongText>& longText = book.entries.FirstLongText();
  const uint32_t count = job.Dict01().Count();
  if (longText) {
    for (uint32_t i = 0; i <= longText->entry; ++i) job.Progress().Before(i);
    const WorkbookPlace& place = book.entries.Places()[longText->entry];
    const char* sheet = book.entries.SheetNames()[place.sheet].c_str();
    const std::string reason = Format(kTooLong[longText->text], static_cast<int>(longText->entry));
    job.Log(Format(kFaultLine, sheet, place.row, reason.c_str()));
    job.Fail(Format(kFaultBox, book.path.c_str(), sheet, place.row, reason.c_str()));
    return std::nullopt;
  }
  if (job.HasDict02()) return WithReference(job);
  job.Log(kNoReference);
  for (uint32_t i = 0; i < count; ++i) job.Progress().Before(i);
  if (RefuseTooLarge(job, job.Dict01())) return std::nullopt;
  Produce produce = job.WriteAll(job.Dict01(), count);
  const uint64_t sheets = book.entries.SheetNames().size();
  produce.summary = [count, sheets] { return SummaryLine({{"写出", count}, {"来自", sheets, "个工作表"}}); };
  return produce;
}

}  // namespace

const FunctionJob kWorkbookImport{{.locked = kAlwaysLocked | kDict02Edit | kDict02Browse,
                                   .dict02 = Dict02Role::OptionalDictionary,
                                   .reads = TextEncoding::Utf8,
                                   .loadDict01 = LoadWorkbook,
                                   .loadLimit = kMaxUtf8DictFileSize,
                                   .question = kQuestion,
                                   .output = OutputKind::DictionaryUtf8,
                                   .startLine = kStartLine,
                                   .header = kHeader,
                                   .savingLine = true,
                                   .done = kDoneText},
                                  WorkbookImport};

}  // namespace px
