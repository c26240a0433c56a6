/*
 * Exports dictionary 01 as an XML workbook, one row per line of an entry's texts. ExcelWorkbook
 * first walks the entries and refuses the job at the first text that is not UTF-8 or the first
 * line too long for a cell; only then does it return a Produce whose callback runs WorkbookWriter
 * over the same dictionary. Row and sheet counts are known only after that writing, so the
 * callback leaves them in a shared pair for the summary. The length check and the writer both
 * split texts with LineEnd and PassBreak and must keep agreeing on what a line is.
 */
#include "export/excel_workbook.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "dict/format.h"
#include "dict/text_routines.h"
#include "runner/job.h"
#include "workbook/cell_text.h"

namespace px {
namespace {

constexpr const char* kQuestion = "需要开始 输出资源，根据UTF-8编码字典资源输出xml格式的Excel文件 吗？";
constexpr const char* kStartLine = "创建 Excel 文件中 ……\r\n";
constexpr const char* kDoneText =
    "输出资源，根据UTF-8编码字典资源输出xml格式的Excel文件 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";
// Indexed by Section, so the order must follow that enum. The number shown is the zero-based entry
// index, the same one the Number column holds.
constexpr const char* kTooLong[] = {
    "第%08d个资源的eng部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！结束Excel的输出！\r\n",
    "第%08d个资源的chi部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！结束Excel的输出！\r\n",
    "第%08d个资源的remark00部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！结束Excel的输出！\r\n",
};

constexpr const char* kNotUtf8 =
    "第%08d个资源的%s部分含有不是UTF-8编码的字节：%s\r\n共有%d个资源不是UTF-8编码，没有输出文件！\r\n"
    "请先用功能号41把GBK字典转换为UTF-8字典，再用转换后的字典输出Excel文件。\r\n";
constexpr const char* kSections[] = {"eng", "chi", "remark00"};

constexpr std::string_view kPrologue =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?><?mso-application progid=\"Excel.Sheet\"?>"
    "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
    "xmlns:o=\"urn:schemas-microsoft-com:office:office\" xmlns:x=\"urn:schemas-microsoft-com:office:excel\" "
    "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">"
    "<ExcelWorkbook xmlns=\"urn:schemas-microsoft-com:office:excel\"><ProtectStructure>False</ProtectStructure>"
    "<ProtectWindows>False</ProtectWindows></ExcelWorkbook>"
    "<Styles><Style ss:ID=\"ReadOnly\"><Borders/><Interior/><NumberFormat/><Protection/></Style>"
    "<Style ss:ID=\"ReadWrite\"><Protection ss:Protected=\"0\"/></Style></Styles>";
constexpr std::string_view kSheetHeadBeforeNumber = "<Worksheet ss:Name=\"Page ";
// The sheet is protected, and only column 3 carries the ReadWrite style. Cells are written without
// a style of their own, so it is the column's style that unlocks the Chinese text. The heading has
// four cells while data rows have five: the line break flag has no heading.
constexpr std::string_view kSheetHeadAfterNumber =
    "\" ss:Protected=\"1\">"
    "<WorksheetOptions xmlns=\"urn:schemas-microsoft-com:office:excel\"><Selected/>"
    "<ProtectObjects>True</ProtectObjects><ProtectScenarios>True</ProtectScenarios>"
    "<AllowFormatCells/><AllowSizeCols/><AllowSizeRows/></WorksheetOptions>"
    "<Table><Column ss:Index=\"2\" ss:AutoFitWidth=\"0\" ss:Width=\"342\"/>"
    "<Column ss:Index=\"3\" ss:StyleID=\"ReadWrite\" ss:AutoFitWidth=\"0\" ss:Width=\"342\"/>"
    "<Row><Cell><Data ss:Type=\"String\">Number</Data></Cell><Cell><Data ss:Type=\"String\">English</Data></Cell>"
    "<Cell><Data ss:Type=\"String\">Chinese</Data></Cell><Cell><Data ss:Type=\"String\">Remark00</Data></Cell></Row>";
constexpr std::string_view kSheetEnd =
    "<Row><Cell><Data ss:Type=\"String\">kqmrt_All_res_End</Data></Cell></Row></Table></Worksheet>";
constexpr std::string_view kWorkbookEnd = "</Workbook>";

constexpr std::string_view kRowStart = "<Row><Cell><Data ss:Type=\"String\">";
constexpr std::string_view kCellBetween = "</Data></Cell><Cell><Data ss:Type=\"String\">";
// The longest of the four flags. kRowFrame reserves this size for every row, so a longer flag
// would have to replace it in that sum.
constexpr std::string_view kFlagCrLf = "ENG_res_NewLineFlag:[0D0A]";
constexpr std::string_view kFlagCr = "ENG_res_NewLineFlag:[0D]";
constexpr std::string_view kFlagLf = "ENG_res_NewLineFlag:[0A]";
constexpr std::string_view kFlagEnd = "ENG_res_is_End!";
constexpr std::string_view kRowEnd = "</Data></Cell></Row>";
// Everything of a row but its three texts.
constexpr size_t kRowFrame = kRowStart.size() + 8 + 4 * kCellBetween.size() + kFlagCrLf.size() + kRowEnd.size();

// The values index kTooLong, kSections and the local arrays below, and loops run from kEng to
// kRemark00, so they must stay consecutive from 0.
enum Section { kEng, kChi, kRemark00 };

// One text of an entry with its read position.
struct TextCursor {
  const char* at;
  const char* end;
  bool AtEnd() const { return at == end; }
  // Past one line break: CR LF together, or CR or LF alone.
  void PassBreak() {
    // A text that has run out stays at its end, so it gives empty cells while the entry's longer
    // texts go on.
    if (at == end) return;
    if (*at == '\r' && at + 1 < end && at[1] == '\n') {
      at += 2;
    } else {
      ++at;
    }
  }
};

TextCursor CursorOf(const char* text, uint32_t length) { return {text, text + length}; }

// The row of an entry's first line that is too long for a cell, or -1. A
// line's code units never outnumber its bytes, so only long texts are read.
int64_t FirstLongLine(const char* text, uint32_t length) {
  if (length <= kMaxCellCodeUnits) return -1;
  TextCursor cursor = CursorOf(text, length);
  // WriteEntry takes one line of each text per row, so the line number within a text is also the
  // row within the entry.
  for (int64_t row = 0; !cursor.AtEnd(); ++row) {
    const char* lineEnd = LineEnd(cursor.at, cursor.end);
    if (CountCodeUnits(cursor.at, lineEnd, kMaxCellCodeUnits) > kMaxCellCodeUnits) return row;
    cursor.at = lineEnd;
    cursor.PassBreak();
  }
  return -1;
}

// The section whose line stops the export first, rows taken in order and
// within a row English, Chinese, Remark00; -1 when every line fits.
int TooLongSection(const StringDictRes& res) {
  const int64_t rows[] = {FirstLongLine(res.eng, res.engLength), FirstLongLine(res.chi, res.chiLength),
                          FirstLongLine(res.remark00, res.remark00Length)};
  int first = -1;
  // The strict comparison lets the earlier section win a tie: rows {-1, 2, 2} give kChi, and {3,
  // 1, -1} also give kChi.
  for (int s = kEng; s <= kRemark00; ++s)
    if (rows[s] >= 0 && (first < 0 || rows[s] < rows[first])) first = s;
  return first;
}

// Copies without a terminator or a bounds check; the caller must have reserved the room.
char* Put(char* out, std::string_view text) {
  std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Always eight digits, filled from the last one back: 123 becomes "00000123". kRowFrame counts on
// this width, and digits beyond the eighth would be dropped.
char* PutIndex(char* out, uint32_t index) {
  for (int d = 7; d >= 0; --d) {
    out[d] = static_cast<char>('0' + index % 10);
    index /= 10;
  }
  return out + 8;
}

// Composes the workbook in one forward pass. The page and row counters carry over from entry to
// entry and are not reset, so an object serves for one Write.
class WorkbookWriter {
 public:
  explicit WorkbookWriter(OutputFile& out) : out_(out) {}

  bool Write(const PXCStringDict& dict) {
    out_.Write(kPrologue);
    WriteSheetHead();
    // WriteEntry returns nothing, so a failure is seen only through out_.Ok(). An empty dictionary
    // still gets one sheet with its heading and end row.
    for (uint32_t i = 0; i < dict.Count() && out_.Ok(); ++i) WriteEntry(i, dict[i]);
    out_.Write(kSheetEnd);
    out_.Write(kWorkbookEnd);
    return out_.Ok();
  }

  uint64_t Rows() const { return rows_; }
  uint32_t Sheets() const { return page_; }

 private:
  void WriteSheetHead() {
    out_.Write(kSheetHeadBeforeNumber);
    out_.Write(std::to_string(page_));
    out_.Write(kSheetHeadAfterNumber);
  }

  // Writes rows until all three texts are used up, at least one even for an empty entry. With
  // English "a\r\nb", Chinese "x" and no remark, the first row holds the index, "a", "x" and the
  // CR LF flag; the second holds only "b" and the end flag. A break at the very end of a text adds
  // no row of its own.
  void WriteEntry(uint32_t index, const StringDictRes& res) {
    TextCursor eng = CursorOf(res.eng, res.engLength);
    TextCursor chi = CursorOf(res.chi, res.chiLength);
    TextCursor remark = CursorOf(res.remark00, res.remark00Length);
    bool firstRow = true;
    do {
      // Checked before a row is written, so a sheet filled exactly by the last row is not followed
      // by an empty one. An entry may continue on the next sheet, where its number cell stays
      // empty.
      if (rowsInSheet_ == kWorkbookRowsPerSheet) {
        out_.Write(kSheetEnd);
        ++page_;
        WriteSheetHead();
        rowsInSheet_ = 1;
      } else {
        ++rowsInSheet_;
      }
      ++rows_;
      const char* engEnd = LineEnd(eng.at, eng.end);
      const char* chiEnd = LineEnd(chi.at, chi.end);
      const char* remarkEnd = LineEnd(remark.at, remark.end);
      const size_t textBytes = static_cast<size_t>((engEnd - eng.at) + (chiEnd - chi.at) + (remarkEnd - remark.at));
      // Reserves the worst case for the whole row, so the Put calls below need no checks; Advance
      // then hands over only the bytes really written.
      char* row = out_.Room(kRowFrame + kCellBytesPerInputByte * textBytes);
      if (row == nullptr) return;
      char* o = Put(row, kRowStart);
      if (firstRow) o = PutIndex(o, index);
      firstRow = false;
      o = Put(o, kCellBetween);
      o += cells_.Write(eng.at, engEnd, o);
      eng.at = engEnd;  // the English position stays on the break until the flag
      o = Put(o, kCellBetween);
      o += cells_.Write(chi.at, chiEnd, o);
      chi.at = chiEnd;
      chi.PassBreak();
      o = Put(o, kCellBetween);
      o += cells_.Write(remark.at, remarkEnd, o);
      remark.at = remarkEnd;
      remark.PassBreak();
      o = Put(o, kCellBetween);
      o = Put(o, FlagOf(eng));
      eng.PassBreak();
      o = Put(o, kRowEnd);
      out_.Advance(static_cast<size_t>(o - row));
    } while (!(eng.AtEnd() && chi.AtEnd() && remark.AtEnd()));
  }

  // Expects the English position to be at the end or on a break, hence before PassBreak: whatever
  // is not LF is taken as CR. Once the English text has run out, further rows of the entry carry
  // the end flag.
  static std::string_view FlagOf(const TextCursor& eng) {
    if (eng.AtEnd()) return kFlagEnd;
    if (*eng.at == '\n') return kFlagLf;
    return eng.at + 1 < eng.end && eng.at[1] == '\n' ? kFlagCrLf : kFlagCr;
  }

  OutputFile& out_;
  CellTextWriter cells_;
  uint32_t page_ = 1;
  // Data rows only; the heading and end rows of a sheet are not counted.
  uint32_t rowsInSheet_ = 0;
  uint64_t rows_ = 0;
};

// The first text of an entry that is not UTF-8: its section, or -1.
int NonUtf8Section(const StringDictRes& res, Utf8Fault* fault) {
  const std::string_view texts[] = {
      {res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}};
  for (int s = kEng; s <= kRemark00; ++s)
    if (FindNonUtf8(texts[s].data(), texts[s].data() + texts[s].size(), fault)) return s;
  return -1;
}

// A GBK dictionary (function 41 forgotten) would decode to cells of U+FFFD
// and seem exported: it is refused, with how many entries are affected, so
// that the user sees it is the whole file and not one entry.
void RefuseNonUtf8(Job& job, uint32_t first, int section, const Utf8Fault& fault) {
  const PXCStringDict& source = job.Dict01();
  // Starts at 1 for the entry that failed. Those before it have passed the walk already, so the
  // count resumes after it; an entry with several bad texts counts once.
  uint32_t affected = 1;
  Utf8Fault ignored;
  for (uint32_t i = first + 1; i < source.Count(); ++i)
    if (NonUtf8Section(source[i], &ignored) >= 0) ++affected;
  const std::string message = Format(kNotUtf8, static_cast<int>(first), kSections[section],
                                     HexBytes({fault.at, fault.length}).c_str(), static_cast<int>(affected));
  job.Refuse(message, MessageIcon::Warning);
}

// The walk checks every text before anything is written (its encoding, and
// every line against the cell limit), so a refused export leaves no file at
// all; the workbook itself is then composed straight into the output file.
std::optional<Produce> ExcelWorkbook(Job& job) {
  const PXCStringDict& source = job.Dict01();
  for (uint32_t i = 0; i < source.Count(); ++i) {
    Utf8Fault fault;
    // The encoding is tested before the length, so code units are counted only in valid UTF-8.
    const int bad = NonUtf8Section(source[i], &fault);
    if (bad >= 0) {
      RefuseNonUtf8(job, i, bad, fault);
      return std::nullopt;
    }
    const int section = TooLongSection(source[i]);
    if (section >= 0) {
      const std::string message = Format(kTooLong[section], static_cast<int>(i));
      job.Refuse(message, MessageIcon::Warning);
      return std::nullopt;
    }
    job.Progress().Step(i, NextWindow::FromCurrent);
  }
  // Shared because both callbacks outlive this function's locals: the writer fills it, and the
  // summary reads it afterwards.
  auto shape = std::make_shared<std::pair<uint64_t, uint32_t>>();  // rows, sheets
  Produce produce(
      [&source, shape](OutputFile& out) {
        WorkbookWriter writer(out);
        const bool written = writer.Write(source);
        *shape = {writer.Rows(), writer.Sheets()};
        return written;
      },
      source.Count());
  produce.summary = [&source, shape] {
    return SummaryLine({{"写出", source.Count()}, {"共", shape->first, "行"}, {"分", shape->second, "个工作表"}});
  };
  return produce;
}

}  // namespace

const FunctionJob kExcelWorkbook{{.reads = TextEncoding::Utf8,
                                  .loadFailed01 = text::kLoadFailed,
                                  .loadLimit = kMaxUtf8DictFileSize,
                                  .question = kQuestion,
                                  .output = OutputKind::Workbook,
                                  .saveDialog = {{"Excel文件（*.xls）", "*.xls"}, "*.xls"},
                                  .startLine = kStartLine,
                                  .savingLine = true,
                                  .done = kDoneText},
                                 ExcelWorkbook};

}  // namespace px
