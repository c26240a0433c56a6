// Function 43: the exported workbook, translated, back into a dictionary;
// and the translator's whole round trip with functions 40, 41 and 42.

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dict/format.h"
#include "dict/string_dict.h"
#include "export/excel_workbook.h"
#include "export/workbook_import.h"
#include "functions/dict_encoding.h"
#include "runner/job_context.h"
#include "runner/run_texts.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/soffice.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"
#include "workbook/workbook_xlsx.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/workbook_import/";

using Texts = std::vector<std::string>;  // ENG, CHI, Remark00

// A dictionary that does not load gives an empty list, so a comparison with real entries fails
// instead of reading a broken store. The strings are built from pointer and length and own their
// bytes, so they outlive the local dictionary.
std::vector<Texts> EntriesOf(const std::string& path) {
  PXCStringDict dict;
  std::vector<Texts> entries;
  if (dict.LoadFromTXTFileA(path.c_str()) == 0) return entries;
  for (const StringDictRes& res : dict.View())
    entries.push_back({{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}});
  return entries;
}

// Brings the entries a test wrote into the same shape and order as EntriesOf gives, so that the
// two lists compare directly.
std::vector<Texts> TextsOf(const std::vector<Entry>& entries) {
  std::vector<Texts> out;
  for (const Entry& e : entries) out.push_back({e.eng, e.chi, e.remark00});
  return out;
}

// Large lists are compared to their first difference, which is all a
// failure needs to show.
void ExpectSameEntries(const std::vector<Texts>& actual, const std::vector<Texts>& expected) {
  // A wrong count does not end the check: the common part is still searched, since the first entry
  // that differs usually tells where one was lost or added.
  EXPECT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size() && i < expected.size(); ++i) {
    if (actual[i] == expected[i]) continue;
    ADD_FAILURE() << "entry " << i << " differs";
    EXPECT_EQ(actual[i], expected[i]);
    return;
  }
}

// Runs one worker on `source`, writing `output`; returns its outcome.
RunOutcome RunWorker(Worker worker, const std::string& source, const std::string& output,
                     ScriptedPort* seen = nullptr) {
  // Dictionary 02 stays unset here, so function 43 run this way has no reference; RunImport is the
  // variant that gives one. The port lives only as long as this call, which is why a caller that
  // wants the log and the messages gets a copy of it.
  ScriptedPort port;
  port.dict01 = source;
  port.savePath = output;
  JobContext context;
  context.port = &port;
  RunNow(worker, context);
  if (seen != nullptr) *seen = port;
  return context.outcome.load();
}

// --- rows to entries ----------------------------------------------------------

using Cells = std::vector<std::string>;
using SheetRows = std::pair<std::string, std::vector<Cells>>;
// Four titles for five columns: the fifth, which holds the line markers below, has no title of its
// own.
const Cells kHeaderRow{"Number", "English", "Chinese", "Remark00"};
const Cells kEndRow{"kqmrt_All_res_End"};
// The marker in the fifth column of a data row says how that line of ENG ended: with one of the
// three breaks, or with the end of the text.
const std::string kEnd = "ENG_res_is_End!", kCrLf = "ENG_res_NewLineFlag:[0D0A]", kCr = "ENG_res_NewLineFlag:[0D]",
                  kLf = "ENG_res_NewLineFlag:[0A]";

// Cells left out at the end stay empty, so {} makes a blank row. Text past the last column is not
// kept but sets textBeyond, as a sixth cell "note" does; an empty cell out there sets nothing.
WorkbookRow MakeRow(uint32_t number, const Cells& cells) {
  WorkbookRow row;
  row.number = number;
  for (size_t c = 0; c < cells.size(); ++c) {
    if (c < kWorkbookColumns) {
      row.cells[c] = cells[c];
    } else if (!cells[c].empty()) {
      row.textBeyond = true;
    }
  }
  return row;
}

// Feeds sheets of rows, numbered from 1, as the reader would.
bool Feed(WorkbookEntries& entries, const std::vector<SheetRows>& sheets) {
  for (const auto& [name, rows] : sheets) {
    if (!entries.BeginSheet(name)) return false;
    uint32_t number = 0;
    for (const Cells& cells : rows)
      if (!entries.Row(MakeRow(++number, cells))) return false;
    if (!entries.EndSheet()) return false;
  }
  return entries.Finish();
}

// Reads a store still in memory, so the row tests need no dictionary file.
std::vector<Texts> EntriesOf(PXCStringDict& store) {
  std::vector<Texts> out;
  for (uint32_t i = 0; i < store.Count(); ++i) {
    const StringDictRes& res = store[i];
    out.push_back({{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}});
  }
  return out;
}

// Each case is the data rows of one entry; the loop adds the header and the end row around them
// and expects exactly one entry in the store.
TEST(WorkbookRowsTest, RowsJoinIntoTexts) {
  struct Case {
    const char* what;
    std::vector<Cells> rows;  // data rows of one sheet
    Texts entry;
  };
  // In the second case the markers CR LF, CR and LF join the ENG cells a, b, c, d into
  // "a\r\nb\rc\nd". CHI borrows the same breaks, but its fourth cell is empty and nothing follows
  // it, so CHI stops at "x\r\ny\rz". Empty cells before a text do count: Remark00 with cells ""
  // and "r" becomes "\r\nr".
  const Case cases[] = {
      {"one row", {{"00000000", "a", "x", "r", kEnd}}, {"a", "x", "r"}},
      {"ENG lines and their breaks",
       {{"00000000", "a", "x", "", kCrLf}, {"", "b", "y", "", kCr}, {"", "c", "z", "", kLf}, {"", "d", "", "", kEnd}},
       {"a\r\nb\rc\nd", "x\r\ny\rz", ""}},
      {"ENG ending with a break", {{"00000000", "a", "x", "", kCrLf}}, {"a\r\n", "x", ""}},
      {"CHI longer than ENG takes CR LF",
       {{"00000000", "a", "x", "", kEnd}, {"", "", "y", "r", kEnd}},
       {"a", "x\r\ny", "\r\nr"}},
      {"CHI longer than ENG takes ENG's last break",
       {{"00000000", "a", "x", "", kCr}, {"", "b", "y", "", kEnd}, {"", "", "z", "", kEnd}},
       {"a\rb", "x\ry\rz", ""}},
      {"empty cells after the last text add nothing",
       {{"00000000", "a", "x", "", kLf}, {"", "b", "", "", kLf}, {"", "c", "", "", kEnd}},
       {"a\nb\nc", "x", ""}},
      {"an empty first line stays",
       {{"00000000", "a", "", "", kCrLf}, {"", "b", "y", "", kEnd}},
       {"a\r\nb", "\r\ny", ""}},
      {"escapes are undone",
       {{"00000000", "C:\\\\x41 \\xC3\\xA9", "\\xF0\\x9F\\x98\\x80", "\\\\", kEnd}},
       {"C:\\x41 é", "😀", "\\"}},
      {"a lone backslash and \\x00 stay as typed",
       {{"00000000", "a\\b \\x4", "\\x00", "", kEnd}},
       {"a\\b \\x4", "\\x00", ""}},
      {"a break typed inside a cell stays", {{"00000000", "a", "甲\n乙", "", kEnd}}, {"a", "甲\n乙", ""}},
      {"empty texts", {{"00000000", "", "", "", kEnd}}, {"", "", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Cells> rows{kHeaderRow};
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    rows.push_back(kEndRow);
    PXCStringDict store;
    WorkbookEntries entries(store);
    // Feed must succeed before the store is compared; the reason is printed because a refused row
    // would otherwise show only as a missing entry.
    ASSERT_TRUE(Feed(entries, {{"Page 1", rows}})) << entries.FaultReason();
    EXPECT_EQ(EntriesOf(store), std::vector<Texts>{c.entry});
  }
}

// The last row of Page 1 ends ENG with CR LF, so the entry is still open. The first data row of
// Page 2 has an empty number and therefore continues it, although an end row and a new header row
// stand between the two.
TEST(WorkbookRowsTest, AnEntryContinuesOnTheNextSheet) {
  PXCStringDict store;
  WorkbookEntries entries(store);
  ASSERT_TRUE(
      Feed(entries, {{"Page 1", {kHeaderRow, {"00000000", "a", "x", "", kCrLf}, kEndRow}},
                     {"Page 2", {kHeaderRow, {"", "b", "y", "", kEnd}, {"00000001", "c", "", "", kEnd}, kEndRow}}}));
  EXPECT_EQ(EntriesOf(store), (std::vector<Texts>{{"a\r\nb", "x\r\ny", ""}, {"c", "", ""}}));
  // Sheets count from 0 here and rows from 1. On the second sheet row 1 is the header and row 2
  // continues entry 0, so entry 1 starts in row 3.
  EXPECT_EQ(entries.Places()[1].sheet, 1u);
  EXPECT_EQ(entries.Places()[1].row, 3u);
}

// Checks the place as well as the reason, because a translator has to find the row in the
// workbook. Numbering runs on across sheets: a second sheet that starts again at 00000000 is
// refused in its row 2.
TEST(WorkbookRowsTest, RowsOutOfPlaceAreRefusedWithSheetAndRow) {
  struct Case {
    std::vector<SheetRows> sheets;
    std::string sheet;
    uint32_t row;
    std::string reason;
  };
  // A pattern whose %s takes the number found in the row; the number expected is fixed at
  // 00000001, as the cases that use it have read just entry 0.
  const std::string wrongNumber1 =
      "资源编号应该是 00000001，这里是“%s”。编号必须从 00000000 开始逐一递增，不能缺少、重复。";
  const Cells entry0{"00000000", "a", "", "", kEnd};
  // Row 0 stands for a fault of the whole workbook or sheet, such as no sheets or no entries. A
  // missing end row is reported one past the last row, so header and one entry give row 3. Blank
  // rows after the end row are passed over: with row 4 blank, the text in row 5 is the fault. A
  // seven-digit number counts as no exported row at all, not as a wrong number.
  const Case cases[] = {
      {{{"Page 1", {entry0, kEndRow}}}, "Page 1", 1, "不是表头行（Number、English、Chinese、Remark00 在第1行）。"},
      {{{"Page 1", {kHeaderRow, entry0, {"00000002", "b", "", "", kEnd}, kEndRow}}},
       "Page 1",
       3,
       Format(wrongNumber1.c_str(), "00000002")},
      {{{"Page 1", {kHeaderRow, entry0, kEndRow}}, {"Page 2", {kHeaderRow, entry0, kEndRow}}},
       "Page 2",
       2,
       Format(wrongNumber1.c_str(), "00000000")},
      {{{"Page 1", {kHeaderRow, {"", "a", "", "", kEnd}, kEndRow}}},
       "Page 1",
       2,
       "资源编号应该是 00000000，这里是“”。编号必须从 00000000 开始逐一递增，不能缺少、重复。"},
      {{{"Page 1", {kHeaderRow, {"0000001", "a", "", "", kEnd}, kEndRow}}}, "Page 1", 2, "不是功能号40导出的资源行。"},
      {{{"Page 1", {kHeaderRow, {"00000000", "a", "", "", "ENG_res_NewLineFlag:[0A0D]"}, kEndRow}}},
       "Page 1",
       2,
       "不是功能号40导出的资源行。"},
      {{{"Page 1", {kHeaderRow, {"00000000", "a", "", "", kEnd, "note"}, kEndRow}}},
       "Page 1",
       2,
       "不是功能号40导出的资源行。"},
      {{{"Page 1", {kHeaderRow, entry0, {}, kEndRow}}}, "Page 1", 3, "空行。导出的表格中只有资源行、表头行和结束行。"},
      {{{"Page 1", {kHeaderRow, entry0}}}, "Page 1", 3, "缺少结束行（kqmrt_All_res_End）。"},
      {{{"Page 1", {kHeaderRow, entry0, kEndRow, {}, {"00000001", "b", "", "", kEnd}}}},
       "Page 1",
       5,
       "结束行（kqmrt_All_res_End）之后还有内容。"},
      {{{"Page 1", {kHeaderRow, entry0, {"", "b", "", "", kEnd}, kEndRow}}},
       "Page 1",
       3,
       "ENG 已经结束（ENG_res_is_End!），这一行还有英文或换行标记。"},
      {{{"Page 1", {kHeaderRow, kEndRow}}}, "Page 1", 0, "没有资源。"},
      {{}, "", 0, "没有工作表。"},
  };
  // A fresh store and WorkbookEntries for every case, so that neither the expected number nor an
  // earlier fault carries over.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    PXCStringDict store;
    WorkbookEntries entries(store);
    EXPECT_FALSE(Feed(entries, c.sheets));
    EXPECT_EQ(entries.FaultSheet(), c.sheet);
    EXPECT_EQ(entries.FaultRow(), c.row);
    EXPECT_EQ(entries.FaultReason(), c.reason);
  }
}

// An underscore is itself escaped as _x005F_, and decoded text is not decoded again:
// "_x005F_x0041_" gives "_x0041_" and not "A". Two escapes that form a surrogate pair make one
// character. A lone surrogate, an escape of two digits or one that is not hexadecimal stays as
// written.
TEST(WorkbookRowsTest, XlsxEscapesAreUndone) {
  EXPECT_EQ(DecodeXlsxEscapes("a_x000D__x000A_b"), "a\r\nb");
  EXPECT_EQ(DecodeXlsxEscapes("_x005F_x0041_"), "_x0041_");
  EXPECT_EQ(DecodeXlsxEscapes("_xD83D__xDE00_"), "😀");
  EXPECT_EQ(DecodeXlsxEscapes("_xD83D_ _x00_ _xZZZZ_"), "_xD83D_ _x00_ _xZZZZ_");
}

// --- the reader of XML Spreadsheet 2003 ---------------------------------------------

// Writes down what the reader hands over, and can stop it after some rows.
class RowLog : public WorkbookRowSink {
 public:
  // With the default of -1 the countdown starts below zero and moves away from it, so the log
  // accepts the rows to the end.
  explicit RowLog(int stopAfter = -1) : stopAfter_(stopAfter) {}
  bool BeginSheet(std::string_view name) override {
    text += "sheet " + std::string(name) + "\n";
    return true;
  }
  bool Row(const WorkbookRow& row) override {
    text += "row " + std::to_string(row.number);
    for (const std::string& cell : row.cells) text += " [" + cell + "]";
    text += row.textBeyond ? " +\n" : "\n";
    // The row is written down before the count is taken, so a log that stops after 2 still shows
    // row 2: the count goes 2, 1, 0 and the second call returns false.
    return --stopAfter_ != 0;
  }
  bool EndSheet() override {
    text += "end\n";
    return true;
  }

  std::string text;

 private:
  int stopAfter_;
};

std::string Book(const std::string& sheets, const std::string& head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") {
  return head +
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\" xmlns:html=\"http://www.w3.org/TR/REC-html40\">"
         "<Styles><Style ss:ID=\"s1\"/></Styles>" +
         sheets + "</Workbook>\n";
}
// The Column before the rows and the WorksheetOptions after the table are elements the reader has
// to pass over without counting them as rows.
std::string Sheet(const std::string& name, const std::string& rows) {
  return "<Worksheet ss:Name=\"" + name + "\"><Table><Column ss:Width=\"90\"/>" + rows +
         "</Table><WorksheetOptions/></Worksheet>";
}
// The text is not escaped, so cases can put in references, markup or characters that XML forbids.
// Ordinary text must bring its own escapes.
std::string Cell(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }
std::string XmlRow(const std::vector<std::string>& texts) {
  std::string row = "<Row>";
  for (const std::string& text : texts) row += Cell(text);
  return row + "</Row>";
}

// Runs the reader against a sink that only writes things down, so positions, text and the order of
// the calls show without the rules for entries.
TEST(WorkbookXmlReaderTest, GivesTheRowsOfEachSheetAsWritten) {
  struct Case {
    const char* what;
    std::string xml;
    int stopAfter;
    WorkbookRead read;
    std::string rows;  // as RowLog writes them; for kUnreadable, the start of the reason
  };
  const std::string plain = XmlRow({"Number", "English"});
  // In "skips and spans" the first row stands at 2 and its first cell in column 3. The next cell,
  // in column 4, merges two more and so covers 4 to 6, which puts "beyond" in column 7, past the
  // five that are kept: the log shows " +". In the case with breaks, a raw CR LF is read as one
  // line feed, as XML demands, while the same two characters written as references stay as they
  // are.
  const Case cases[] = {
      {"two sheets", Book(Sheet("One", plain) + Sheet("Two", plain)), -1, WorkbookRead::kDone,
       "sheet One\nrow 1 [Number] [English] [] [] []\nend\nsheet Two\nrow 1 [Number] [English] [] [] []\nend\n"},
      {"skips and spans",
       Book(Sheet("S",
                  "<Row ss:Index=\"2\"><Cell ss:Index=\"3\"><Data ss:Type=\"String\">c</Data></Cell>"
                  "<Cell ss:MergeAcross=\"2\"><Data ss:Type=\"Number\">7</Data></Cell>" +
                      Cell("beyond") + "</Row><Row/>")),
       -1, WorkbookRead::kDone, "sheet S\nrow 2 [] [] [c] [7] [] +\nrow 3 [] [] [] [] []\nend\n"},
      {"prefixes, rich text, references and breaks",
       Book(Sheet("S",
                  "\n <ss:Row>\n  <ss:Cell><ss:Data ss:Type=\"String\">a<B>b<I>c</I></B> "
                  "<Font html:Color=\"#FF0000\">d</Font>e</ss:Data></ss:Cell>\n  " +
                      Cell("&lt;&amp;&#20013;&#x6587;") + Cell("x\r\ny") + Cell("&#13;&#10;") + "\n </ss:Row>\n")),
       -1, WorkbookRead::kDone, "sheet S\nrow 1 [abc de] [<&中文] [x\ny] [\r\n] []\nend\n"},
      {"another encoding", Book(Sheet("S", XmlRow({"caf\xE9"})), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>"), -1,
       WorkbookRead::kDone, "sheet S\nrow 1 [café] [] [] [] []\nend\n"},
      {"stopped by the sink", Book(Sheet("S", plain + plain + plain)), 2, WorkbookRead::kStoppedBySink,
       "sheet S\nrow 1 [Number] [English] [] [] []\nrow 2 [Number] [English] [] [] []\n"},
      {"a row going back", Book(Sheet("S", "<Row ss:Index=\"3\"/><Row ss:Index=\"2\"/>")), -1,
       WorkbookRead::kUnreadable, "行的 ss:Index 不正确：2"},
      {"a cell going back", Book(Sheet("S", "<Row><Cell ss:Index=\"3\"/><Cell ss:Index=\"2\"/></Row>")), -1,
       WorkbookRead::kUnreadable, "单元格的 ss:Index 不正确：2"},
      {"not a workbook", "<?xml version=\"1.0\"?><Book><Table><Row/></Table></Book>", -1, WorkbookRead::kUnreadable,
       "不是 XML 表格 2003 文件。"},
      {"malformed", Book(Sheet("S", plain + "<Row><Cell></Row>")), -1, WorkbookRead::kUnreadable,
       "XML 格式错误（第2行第"},
  };
  TempDir dir;
  const std::string path = dir.File("book.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(path, c.xml);
    RowLog log(c.stopAfter);
    std::string why;
    EXPECT_EQ(ReadWorkbook(path, log, &why), c.read);
    // Only the start of the reason is compared, since what follows, such as the column of an XML
    // error, is detail of the parser. The log is not checked here: rows before the error may
    // already have been handed over.
    if (c.read == WorkbookRead::kUnreadable) {
      EXPECT_EQ(why.substr(0, c.rows.size()), c.rows) << why;
    } else {
      EXPECT_EQ(log.text, c.rows);
    }
  }
}

// --- the worker ------------------------------------------------------------------

class WorkbookImportTest : public ::testing::Test {
 protected:
  // Dictionary 02 is left unset and the output is always out.txt in the test's folder. The port
  // and the context are members so that the test can look at the log, the messages and the outcome
  // after the run.
  void Run(const std::string& workbook) {
    port.dict01 = workbook;
    port.savePath = dir.File("out.txt");
    context.port = &port;
    RunNow(Worker{"43"}, context);
  }

  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

TEST_F(WorkbookImportTest, ReadsAnXmlSpreadsheetWithItsVariants) {
  // Two sheets with an entry across them, cells left out or placed with
  // ss:Index, rich text, a comment, a number cell, a typed line break and
  // the export's escapes.
  Run(kData + "input.xml");
  // Compared as file bytes and not as entries, so the header and the layout of the written
  // dictionary are checked too.
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), ReadFileBytes(kData + "expected.txt"));
  // Without dictionary 02 the log says what cannot come back.
  EXPECT_EQ(port.log,
            "资源数量：4\r\n整理 Excel 文件中的资源 ……\r\n"
            "没有指定字典02（用功能号40导出这个Excel文件时的UTF-8字典），CHI末尾的换行无法恢复！\r\n"
            "没有导出时的字典，ENG和CHI末尾的换行也无法检查；建议把导出这个Excel文件时的UTF-8字典指定为字典02。\r\n"
            "正在保存内存数据到文件中，请等待……\r\n"
            "输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源 完成！\r\n保存到文件：" +
                dir.File("out.txt") + "\r\n资源总数量：4\r\n");
  // The question at the start and the completion notice, in this order; a warning or an error in
  // between would raise the count.
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "需要开始 输入资源，根据xml格式或xlsx格式的Excel文件输出UTF-8编码字典资源 吗？");
  EXPECT_EQ(port.messages[1].caption, "信息");
  ASSERT_EQ(port.saveDialogs.size(), 1u);
  EXPECT_EQ(port.saveDialogs[0].filter.label, "字典文件（*.txt）");
  EXPECT_EQ(port.saveDialogs[0].filter.patterns, "*.txt");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
}

// Adds the header and the end row, so the first row passed in is row 2 of the sheet. The rows are
// raw XML, which lets a case skip rows with ss:Index.
std::string Workbook2003(const std::string& rows) {
  return "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Page 1\"><Table>"
         "<Row><Cell><Data ss:Type=\"String\">Number</Data></Cell><Cell><Data ss:Type=\"String\">English</Data>"
         "</Cell><Cell><Data ss:Type=\"String\">Chinese</Data></Cell><Cell><Data ss:Type=\"String\">Remark00</Data>"
         "</Cell></Row>" +
         rows +
         "<Row><Cell><Data ss:Type=\"String\">kqmrt_All_res_End</Data></Cell></Row></Table></Worksheet></Workbook>";
}

// A complete entry of one line: Remark00 is empty and the marker ends ENG, so the next row has to
// bring the next number.
std::string Row2003(const std::string& number, const std::string& eng, const std::string& chi) {
  auto cell = [](const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; };
  return "<Row>" + cell(number) + cell(eng) + cell(chi) + cell("") + cell("ENG_res_is_End!") + "</Row>";
}

TEST_F(WorkbookImportTest, AMisplacedRowStopsTheRunNamingSheetAndRow) {
  // Row 4 is skipped with ss:Index: an empty row inside the data.
  WriteFileBytes(dir.File("book.xml"), Workbook2003(Row2003("00000000", "a", "甲") + "<Row ss:Index=\"4\">" +
                                                    Row2003("00000001", "b", "乙").substr(5)));
  Run(dir.File("book.xml"));
  const auto errors = port.MessagesWithCaption("错误");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "文件：" + dir.File("book.xml") +
                                "\n\n工作表“Page 1”第3行：空行。导出的表格中只有资源行、表头行和结束行。");
  EXPECT_EQ(port.log, "工作表“Page 1”第3行：空行。导出的表格中只有资源行、表头行和结束行。\r\n");
  // The rows are checked before a place to save is asked for, so the user is not led through a
  // dialog for a run that cannot succeed.
  EXPECT_TRUE(port.saveDialogs.empty());
  EXPECT_FALSE(FileExists(dir.File("out.txt")));
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
}

TEST_F(WorkbookImportTest, ACellWhoseEscapesSpellAMarkerLineIsRefused) {
  // The escapes of 40 turn back into CR LF around an end marker: written,
  // the next load would cut the CHI there.
  WriteFileBytes(dir.File("book.xml"),
                 Workbook2003(Row2003("00000000", "a", "甲") +
                              Row2003("00000001", "b", "x\\x0D\\x0Akqmrt_res_CHI_End\\x0D\\x0Ay")));
  Run(dir.File("book.xml"));
  const auto errors = port.MessagesWithCaption("错误");
  ASSERT_EQ(errors.size(), 1u);
  // The box opens with the entry at fault and closes with the count of such places; what stands
  // between is left open here. The log ends with the same text.
  EXPECT_TRUE(errors[0].text.starts_with("第00000001条资源的CHI")) << errors[0].text;
  EXPECT_TRUE(errors[0].text.ends_with("共有1处资源文本无法正确读取，没有输出文件！\r\n")) << errors[0].text;
  EXPECT_TRUE(port.log.ends_with(errors[0].text));
  EXPECT_FALSE(FileExists(dir.File("out.txt")));
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
}

TEST_F(WorkbookImportTest, FilesThatAreNoWorkbookAreRefusedWithTheLoadFailure) {
  // The first file is not created at all. The others fail at different depths: a binary workbook,
  // text that is no XML, XML that breaks off, well-formed XML with another root, and a file that
  // starts like a zip but cannot be opened as one.
  const std::pair<std::string, std::string> cases[] = {
      {"missing.xml", ""},
      {"binary.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)},
      {"dict.txt", DictBytes({{"a", "", ""}})},
      {"broken.xml", "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet>"},
      {"other.xml", "<html/>"},
      {"broken.xlsx", "PK\x03\x04 not really a zip"},
  };
  // Matched to the cases by position, so a case added above needs its reason in the same place
  // here.
  const char* reasons[] = {"无法打开文件", "二进制格式的 Excel 97-2003 工作簿", "XML 格式错误",
                           "XML 格式错误", "不是 XML 表格 2003 文件",           "无法打开 xlsx 文件"};
  for (size_t k = 0; k < std::size(cases); ++k) {
    SCOPED_TRACE(cases[k].first);
    const std::string path = dir.File(cases[k].first);
    if (k > 0) WriteFileBytes(path, cases[k].second);
    ScriptedPort casePort;
    casePort.dict01 = path;
    casePort.savePath = dir.File("out.txt");
    JobContext caseContext;
    caseContext.port = &casePort;
    RunNow(Worker{"43"}, caseContext);
    ASSERT_EQ(casePort.messages.size(), 1u);
    // The box says the same for each of these files; only the log tells them apart. It is also the
    // single message, so the run stops before its opening question.
    EXPECT_EQ(casePort.messages[0].text, "文件：" + path + "\n\n不存在，或者格式非法，请查询后再试！");
    EXPECT_NE(casePort.log.find(reasons[k]), std::string::npos) << casePort.log;
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
  }
}

// The limit counts characters, not bytes: 25999 of these Chinese characters take 77997 bytes in
// UTF-8 and still fit, and one more is refused. It applies after the escapes are undone, so 51998
// typed backslashes count as 25999.
TEST_F(WorkbookImportTest, ALineLongerThanACellMayHoldIsRefused) {
  std::string fits, tooLong;
  for (int i = 0; i < 25999; ++i) fits += "中";
  tooLong = fits + "中";
  // Escapes count as what they stand for: 25999 doubled backslashes fit.
  std::string backslashes(2 * 25999, '\\');
  WriteFileBytes(dir.File("ok.xml"), Workbook2003(Row2003("00000000", backslashes, fits)));
  EXPECT_EQ(RunWorker(Worker{"43"}, dir.File("ok.xml"), dir.File("ok.txt")), RunOutcome::Completed);
  EXPECT_EQ(EntriesOf(dir.File("ok.txt")), (std::vector<Texts>{{std::string(25999, '\\'), fits, ""}}));

  WriteFileBytes(dir.File("long.xml"), Workbook2003(Row2003("00000000", "a", "b") + Row2003("00000001", "a", tooLong)));
  Run(dir.File("long.xml"));
  const auto errors = port.MessagesWithCaption("错误");
  ASSERT_EQ(errors.size(), 1u);
  // Header, entry 0 and entry 1 make row 3. Entry 0 is short, so the fault must be laid to the
  // second entry.
  EXPECT_EQ(errors[0].text, "文件：" + dir.File("long.xml") +
                                "\n\n工作表“Page 1”第3行：第00000001个资源的chi部分的字符串字符数量大于25999个！"
                                "Excel单个格子中最多保存32767个字符！");
  EXPECT_FALSE(FileExists(dir.File("out.txt")));
}

TEST_F(WorkbookImportTest, TheWorkbookItselfIsRefusedAsOutput) {
  WriteFileBytes(dir.File("book.xml"), Workbook2003(Row2003("00000000", "a", "甲")));
  port.dict01 = dir.File("book.xml");
  // The same name in capitals. Where letter case matters to the file system no such file exists,
  // and the choice is refused all the same. Run is not used because it would set its own output
  // path.
  port.savePath = dir.File("BOOK.XML");
  context.port = &port;
  RunNow(Worker{"43"}, context);
  EXPECT_EQ(port.MessagesWithCaption("提示").size(), 1u);
  EXPECT_EQ(ReadFileBytes(dir.File("book.xml")), Workbook2003(Row2003("00000000", "a", "甲")));
}

// --- .xlsx ------------------------------------------------------------------------

// Writes (or, for an existing package, replaces) members of a zip package.
void PutMembers(const std::string& path, const std::map<std::string, std::string>& members, bool create) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), create ? ZIP_CREATE | ZIP_TRUNCATE : 0, &error);
  ASSERT_NE(zip, nullptr) << error;
  for (const auto& [name, content] : members) {
    // libzip reads the data only when the package is closed, so the source needs a buffer that
    // outlives this loop step. The last argument of 1 hands the buffer to libzip, which releases
    // it with free; it therefore has to come from malloc.
    void* copy = std::malloc(content.size());
    std::copy(content.begin(), content.end(), static_cast<char*>(copy));
    zip_source_t* source = zip_source_buffer(zip, copy, content.size(), 1);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE), 0) << zip_strerror(zip);
  }
  // The package is written at this point, so errors in the data or the path can still show up
  // here.
  ASSERT_EQ(zip_close(zip), 0);
}

// A package of one sheet, "Page 1", whose workbook part the root points at
// as `workbookTarget`.
void PutOneSheetXlsx(const std::string& path, const std::string& workbookTarget, const std::string& sheet) {
  PutMembers(path,
             {{"_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/officeDocument\" Target=\"" +
                   workbookTarget + "\"/></Relationships>"},
              {"xl/workbook.xml",
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
               "<sheet name=\"Page 1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
              {"xl/worksheets/sheet1.xml", sheet}},
             true);
}

// An empty type leaves the t attribute out, which in a sheet means a number. The inner XML goes in
// as given.
std::string XlsxCell(const std::string& ref, const std::string& type, const std::string& inner) {
  return "<c r=\"" + ref + "\"" + (type.empty() ? "" : " t=\"" + type + "\"") + ">" + inner + "</c>";
}

TEST_F(WorkbookImportTest, ReadsAnXlsxWithSharedInlineAndRichStrings) {
  // Cells refer to these strings by position, counted from 0: 6 is the number 00000000, 7 the ENG
  // with escapes, 8 the rich text, 9 the CR marker. The phonetic run (rPh) in string 8 is a
  // reading aid and must not end up in the text.
  const std::string shared =
      "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
      "<si><t>Number</t></si><si><t>English</t></si><si><t>Chinese</t></si><si><t>Remark00</t></si>"
      "<si><t>ENG_res_is_End!</t></si><si><t>kqmrt_All_res_End</t></si><si><t>00000000</t></si>"
      "<si><t xml:space=\"preserve\">Say &quot;hi&quot; _x005F_x0041_ \\\\x41</t></si>"
      "<si><r><rPr><b/></rPr><t>你好</t></r><r><t>，世界</t></r><rPh sb=\"0\" eb=\"1\"><t>NIHAO</t></rPh></si>"
      "<si><t>ENG_res_NewLineFlag:[0D]</t></si><si><t>00000001</t></si></sst>";
  // Rows 2 and 3 form entry 0 and row 4 is entry 1. Between them they use a shared string, an
  // inline one, a plain number and a formula, of which the stored value counts and not the
  // expression. C4 and D4 are left out, so those texts stay empty.
  const std::string sheet =
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
      "<row r=\"1\">" +
      XlsxCell("A1", "s", "<v>0</v>") + XlsxCell("B1", "s", "<v>1</v>") + XlsxCell("C1", "s", "<v>2</v>") +
      XlsxCell("D1", "s", "<v>3</v>") +
      "</row>"
      "<row r=\"2\">" +
      XlsxCell("A2", "s", "<v>6</v>") + XlsxCell("B2", "s", "<v>7</v>") + XlsxCell("C2", "s", "<v>8</v>") +
      XlsxCell("D2", "", "<v>12.5</v>") + XlsxCell("E2", "s", "<v>9</v>") + "</row><row r=\"3\">" +
      XlsxCell("B3", "inlineStr", "<is><t>b</t></is>") +
      XlsxCell("C3", "inlineStr", "<is><r><t>甲</t></r><r><rPr><i/></rPr><t>_x000D_&#10;乙</t></r></is>") +
      XlsxCell("E3", "s", "<v>4</v>") +
      "</row>"
      "<row r=\"4\">" +
      XlsxCell("A4", "s", "<v>10</v>") + XlsxCell("B4", "str", "<f>1+1</f><v>x_x0009_y</v>") +
      XlsxCell("E4", "s", "<v>4</v>") +
      "</row>"
      "<row r=\"5\">" +
      XlsxCell("A5", "s", "<v>5</v>") + "</row></sheetData></worksheet>";
  // A Chinese name: on Windows libzip takes its paths as UTF-8 too.
  const std::string path = dir.File("译文 ö.xlsx");
  // The sheet can be found only by following the relationships: its id is rId7, its file is
  // sheet9.xml, and its target contains a ".." step that has to be resolved against the folder of
  // the workbook part.
  PutMembers(path,
             {{"_rels/.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/officeDocument\" Target=\"/xl/workbook.xml\"/></Relationships>"},
              {"xl/workbook.xml",
               "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
               "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
               "<sheet name=\"Page 1\" sheetId=\"1\" r:id=\"rId7\"/></sheets></workbook>"},
              {"xl/_rels/workbook.xml.rels",
               "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
               "<Relationship Id=\"rId7\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/worksheet\" Target=\"worksheets/../worksheets/sheet9.xml\"/>"
               "<Relationship Id=\"rId8\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
               "relationships/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
              {"xl/sharedStrings.xml", shared},
              {"xl/worksheets/sheet9.xml", sheet}},
             true);
  Run(path);
  // ENG passes through two layers of escapes: the one of .xlsx turns _x005F_ into an underscore,
  // then the one of the export turns the doubled backslash before x41 into one. CHI joins its two
  // cells with ENG's CR, while the CR LF inside the second cell stays as it was typed.
  EXPECT_EQ(EntriesOf(dir.File("out.txt")),
            (std::vector<Texts>{{"Say \"hi\" _x0041_ \\x41\rb", "你好，世界\r甲\r\n乙", "12.5"}, {"x\ty", "", ""}}));
}

// The workbook stands for dictionary 01 and is as much a source: no spelling
// of its path, and no link to it, may be chosen as the output.
TEST_F(WorkbookImportTest, EverySpellingOfTheWorkbookIsRefusedAsOutput) {
  const std::string xml = Workbook2003(Row2003("00000000", "a", "甲"));
  WriteFileBytes(dir.File("book.xml"), xml);
  // An inline string, as the package built here has no shared ones.
  auto textCell = [](const std::string& ref, const std::string& text) {
    return XlsxCell(ref, "inlineStr", "<is><t>" + text + "</t></is>");
  };
  PutOneSheetXlsx(dir.File("book.xlsx"), "/xl/workbook.xml",
                  "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                  "<row r=\"1\">" +
                      textCell("A1", "Number") + textCell("B1", "English") + textCell("C1", "Chinese") +
                      textCell("D1", "Remark00") + "</row><row r=\"2\">" + textCell("A2", "00000000") +
                      textCell("B2", "a") + textCell("C2", "甲") + textCell("E2", "ENG_res_is_End!") +
                      "</row><row r=\"3\">" + textCell("A3", "kqmrt_All_res_End") + "</row></sheetData></worksheet>");
  // The folder has to exist, because a system that walks the path step by step cannot resolve
  // "sub/.." otherwise.
  std::filesystem::create_directory(FsPath(dir.File("sub")));
  // The last part of the test folder's own path, needed to leave the folder and come back in with
  // "../folder/name".
  const std::string folder = Utf8Path(FsPath(dir.Path()).filename());
  // The relative spellings below depend on the current directory. It is put back when the test
  // ends, also after an early return.
  ScopedCurrentDir cwd(dir.Path());

  for (const std::string name : {"book.xml", "book.xlsx"}) {
    const std::string full = dir.File(name);
    const std::string bytes = ReadFileBytes(full);
    // Every case starts from the workbook and its links as they were, so a
    // case that wrote over them does not spoil the next. Windows lets only
    // some users make symbolic links; a hard link is the same file on every
    // system.
    auto place = [&] {
      // The files may not exist yet, so failures to remove are expected. The old names go first,
      // so the workbook is written as a new file and the hard link is then made to that one.
      std::error_code ignored;
      for (const std::string& made : {full, dir.File("link-" + name), dir.File("hard-" + name)})
        std::filesystem::remove(FsPath(made), ignored);
      WriteFileBytes(full, bytes);
      std::filesystem::create_hard_link(FsPath(full), FsPath(dir.File("hard-" + name)));
      std::error_code noSymlink;
      std::filesystem::create_symlink(FsPath(full), FsPath(dir.File("link-" + name)), noSymlink);
      // Tells the caller whether a symbolic link could be made, and so whether the cases with one
      // can run.
      return !noSymlink;
    };
    const bool symlinks = place();
    std::string upper = name;
    // toupper takes an int that must be in the range of unsigned char, hence the parameter type.
    // Only the file name is changed, not the folder.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string slashed = full;
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    struct Case {
      std::string workbook;
      std::string output;
    };
    std::vector<Case> cases = {
        {full, full},
        {name, full},  // relative vs absolute
        {full, name},
        {full, "./" + name},
        {full, "../" + folder + "/" + name},
        {full, "sub/../" + name},
        {full, dir.Path() + "//" + name},
        {full, "sub//..//" + name},
        {full, slashed},          // on Windows: the other separator
        {full, dir.File(upper)},  // other letter case, as text
        {full, dir.File("hard-" + name)},
    };
    // Where the file system folds letter case, the other case names the
    // same file whatever the spelling.
    if (FileExists(dir.File(upper))) {
      // Neither side is spelled like the file's full path, and the two differ in letter case as
      // well, so comparing the texts as given would not be enough.
      cases.push_back({"./" + name, upper});
      cases.push_back({name, "sub/../" + upper});
    }
    if (symlinks) {
      cases.push_back({full, dir.File("link-" + name)});
      cases.push_back({"link-" + name, full});
    }
    for (const Case& c : cases) {
      SCOPED_TRACE(c.workbook + " -> " + c.output);
      // Puts the files back before the folder is listed, so the list of names compared after the
      // run belongs to this case alone.
      place();
      const std::vector<std::string> names = NamesIn(dir.Path());
      ScriptedPort casePort;
      casePort.dict01 = c.workbook;
      casePort.savePath = c.output;
      JobContext caseContext;
      caseContext.port = &casePort;
      RunNow(Worker{"43"}, caseContext);
      // The refusal comes after the one Save As dialog, and the user is not asked a second time.
      EXPECT_EQ(casePort.saveDialogs.size(), 1u);
      const std::vector<Message> notices = casePort.MessagesWithCaption("提示");
      EXPECT_EQ(notices.size(), 1u);
      for (const Message& notice : notices) {
        EXPECT_EQ(notice.icon, MessageIcon::Warning);
        EXPECT_EQ(notice.text, text::kSameAsSource);
      }
      EXPECT_TRUE(casePort.MessagesWithCaption("信息").empty());
      EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Failed);
      // The notice alone would not prove much: the workbook must hold the same bytes, and no file,
      // not even a temporary one, may have appeared or gone.
      EXPECT_EQ(ReadFileBytes(full), bytes);
      EXPECT_EQ(NamesIn(dir.Path()), names);
    }
  }

  // Another file beside it is no spelling of it.
  ScriptedPort otherPort;
  // The current directory still is the test folder, so both relative names lie there, and the
  // output is read back through its full path. It shows that the check does not refuse a name
  // merely because it shares the folder and the stem.
  otherPort.dict01 = "book.xlsx";
  otherPort.savePath = "book.txt";
  JobContext otherContext;
  otherContext.port = &otherPort;
  RunNow(Worker{"43"}, otherContext);
  EXPECT_EQ(otherContext.outcome.load(), RunOutcome::Completed);
  EXPECT_EQ(EntriesOf(dir.File("book.txt")), (std::vector<Texts>{{"a", "甲", ""}}));
}

// An XML error is told by sheet and row, and by entry where the rows before
// it tell: the line and column of a file of one line say nothing.
TEST_F(WorkbookImportTest, AnXmlErrorNamesTheSheetRowAndEntry) {
  const std::string header = XmlRow({"Number", "English", "Chinese", "Remark00"});
  const std::string end = XmlRow({"kqmrt_All_res_End"});
  // The marker is a break and not the end, so ENG stays open and a following row with an empty
  // number belongs to entry 0. The cases below rest on this.
  const std::string entry0 = XmlRow({"00000000", "a", "甲", "", "ENG_res_NewLineFlag:[0D0A]"});
  const std::string entry1 = XmlRow({"00000001", "c", "丙", "", "ENG_res_is_End!"});
  // The CHI of entry 0, cell C2, is the only thing that varies, so a bad character in it must be
  // reported for row 2.
  auto xlsxSheet = [](const std::string& bad) {
    auto cell = [](const std::string& ref, const std::string& text) {
      return XlsxCell(ref, "inlineStr", "<is><t>" + text + "</t></is>");
    };
    return "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">" +
           cell("A1", "Number") + cell("B1", "English") + cell("C1", "Chinese") + cell("D1", "Remark00") +
           "</row><row r=\"2\">" + cell("A2", "00000000") + cell("B2", "a") + cell("C2", bad) +
           cell("E2", "ENG_res_is_End!") + "</row><row r=\"3\">" + cell("A3", "kqmrt_All_res_End") +
           "</row></sheetData></worksheet>";
  };
  struct Case {
    std::string name;
    std::string bytes;  // for an .xlsx, its sheet
    std::string where;
  };
  // In the first case rows 2 and 3 belong to entry 0; row 4 gives its own number before the bad
  // character comes, so entry 1 is named. With an empty number cell the open entry 0 is named
  // instead, even on the next sheet. Between two rows there is only the row before to name, and in
  // the header row there is no entry. Outside any sheet the message falls back to the line of the
  // file.
  const Case cases[] = {
      {"first.xml",
       Book(Sheet("Page 1", header + entry0 + XmlRow({"", "b", "", "", "ENG_res_is_End!"}) +
                                XmlRow({"00000001", "c", "丙\x01", "", "ENG_res_is_End!"}) + end)),
       "工作表“Page 1”第4行，第00000001个资源"},
      {"continued.xml", Book(Sheet("Page 1", header + entry0 + XmlRow({"", "b\x02", "", "", "ENG_res_is_End!"}) + end)),
       "工作表“Page 1”第3行，第00000000个资源"},
      {"next-sheet.xml",
       Book(Sheet("Page 1", header + entry0 + end) +
            Sheet("Page 2", header + XmlRow({"", "b", "乙\x1F", "", "ENG_res_is_End!"}) + entry1 + end)),
       "工作表“Page 2”第2行，第00000000个资源"},
      {"between.xml", Book(Sheet("Page 1", header + entry0 + "\x0B" + entry1 + end)), "工作表“Page 1”第2行之后"},
      {"header.xml", Book(Sheet("Page 1", XmlRow({"Number\x01"}) + entry1 + end)), "工作表“Page 1”第1行"},
      {"styles.xml", Book("<Styles>\x01</Styles>"), "第2行第"},
      {"book.xlsx", xlsxSheet("甲\x01"), "工作表“Page 1”第2行，第00000000个资源"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    if (c.name.ends_with(".xlsx")) {
      PutOneSheetXlsx(path, "xl/workbook.xml", c.bytes);
    } else {
      WriteFileBytes(path, c.bytes);
    }
    ScriptedPort casePort;
    casePort.dict01 = path;
    casePort.savePath = dir.File("out.txt");
    JobContext caseContext;
    caseContext.port = &casePort;
    RunNow(Worker{"43"}, caseContext);
    EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Failed);
    // The place must follow directly after the words for an XML error, so a message that gave the
    // line first would not pass.
    EXPECT_NE(casePort.log.find("XML 格式错误（" + c.where), std::string::npos) << casePort.log;
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
  }
}

// --- round trips --------------------------------------------------------------------

// Entries that every rule of the round trip meets: valid UTF-8, no control
// characters but tab, CR and LF, and CHI and Remark00 broken where ENG is
// and never ending in a break. `calcXml` leaves out what LibreOffice's XML
// Spreadsheet 2003 export changes: tabs, and runs of spaces.
std::vector<Entry> RoundTripEntries(size_t count, bool calcXml) {
  const std::vector<std::string> engPieces = {
      "Open",
      "Say \"hi\" & <b>'ok'?",
      "C:\\x41\\\\path\\",
      "café",
      "Äpfel 😀",
      "100% done",
      "\\xZZ",
      "_x0041_",
      "a  b",
      calcXml ? "no tab" : "tab\there",
      "€5",
      "Ω",
      "",
  };
  const std::vector<std::string> chiPieces = {
      "你好", "世界，再见。", "“引号”", "\\x41字", "&amp;", "价格：€5", "Ä字", "表情😀", "", calcXml ? "无" : "制\t表",
  };
  const std::vector<std::string> breaks = {"\r\n", "\r", "\n"};
  // A fixed seed gives the same entries in each run, so a failure can be repeated. The upper bits
  // are used because the low bits of such a generator repeat after short periods. Adding or
  // removing a draw changes all that is drawn after it.
  uint64_t seed = 12345;
  auto next = [&](uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % n;
  };
  std::vector<Entry> entries;
  for (size_t i = 0; i < count; ++i) {
    Entry e;
    // Five entries in six have one line of ENG; the others have two to four.
    const size_t engLines = 1 + (next(6) == 0 ? next(3) + 1 : 0);
    std::vector<std::string> used;  // ENG's breaks in order
    // An empty line between CR and LF would make them one break.
    auto addBreak = [&] {
      std::string b = breaks[next(3)];
      // ENG that ends in CR at this point has had an empty line since the last break, or the break
      // itself is all there is. A line feed put here would be read together with it as one CR LF,
      // and the line count would change.
      if (b == "\n" && e.eng.ends_with('\r')) b = "\r";
      used.push_back(b);
      e.eng += b;
    };
    for (size_t k = 0; k < engLines; ++k) {
      if (k > 0) addBreak();
      e.eng += engPieces[next(engPieces.size())];
      if (next(3) == 0) e.eng += " " + engPieces[next(engPieces.size())];
    }
    if (next(10) == 0) addBreak();  // ENG may end in a break
    // Gives CHI and Remark00 the breaks that function 43 will give back: ENG's own break at that
    // line, past ENG's last break that one again, and CR LF where ENG has none. With ENG broken by
    // a single CR, a third line of CHI follows a CR too.
    auto separator = [&](size_t k) { return k < used.size() ? used[k] : used.empty() ? "\r\n" : used.back(); };
    auto lines = [&](const std::vector<std::string>& pieces, size_t n) {
      std::string text;
      for (size_t k = 0; k < n; ++k) {
        if (k > 0) text += separator(k - 1);
        std::string piece = pieces[next(pieces.size())];
        // The same danger as in addBreak: an empty line in the middle between CR and LF would melt
        // the two into one break, so it gets a text.
        if (piece.empty() && k > 0 && k + 1 < n && separator(k - 1) == "\r" && separator(k) == "\n") piece = "空";
        text += piece;
      }
      // The last line holds text, or the text is empty.
      while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text += "末";
      if (n > 0 && text.empty()) return std::string();
      return text;
    };
    // Each hundredth CHI is a mark that occurs once. The others have from no line up to one line
    // more than ENG, so rows that carry CHI but no ENG occur as well.
    e.chi = i % 100 == 0 ? Format("TODO-%05zu", i) : lines(chiPieces, next(engLines + 2));
    e.remark00 = next(4) == 0 ? lines(std::vector<std::string>{"UI_0001", "备注", "r"}, next(3)) : "";
    entries.push_back(e);
  }
  return entries;
}

// No reference is given here, so what comes back is rebuilt from the rows alone. That works for
// these entries because their breaks follow ENG's and their CHI and Remark00 end in text.
TEST(WorkbookRoundTripTest, FunctionFortyThenFortyThreeGivesBackTheEntries) {
  TempDir dir;
  // More than 50000 rows: the entries run on to a second sheet.
  const std::vector<Entry> entries = RoundTripEntries(45000, false);
  WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("dict.txt"), dir.File("book.xls")), RunOutcome::Completed);
  // Guards the data itself: if the entries shrank to one sheet, the test would still pass without
  // trying the step from sheet to sheet.
  ASSERT_NE(ReadFileBytes(dir.File("book.xls")).find("ss:Name=\"Page 2\""), std::string::npos);
  ASSERT_EQ(RunWorker(Worker{"43"}, dir.File("book.xls"), dir.File("back.txt")), RunOutcome::Completed);
  ExpectSameEntries(EntriesOf(dir.File("back.txt")), TextsOf(entries));
}

// Function 43 with the exported dictionary as dictionary 02 (the reference).
RunOutcome RunImport(const std::string& book, const std::string& reference, const std::string& output,
                     ScriptedPort* seen = nullptr) {
  ScriptedPort port;
  port.dict01 = book;
  port.dict02 = reference;
  port.savePath = output;
  JobContext context;
  context.port = &port;
  RunNow(Worker{"43"}, context);
  if (seen != nullptr) *seen = port;
  return context.outcome.load();
}

// Entries as games have them, for the loop with the reference: ENG, CHI and
// Remark00 of lines broken by CR LF, CR or LF, ending in any of them or in
// none, with control characters, characters beyond U+FFFF and the export's
// own escapes. Tabs go everywhere but into ENG, where only entries whose
// number ends in 07 have them; no text has two spaces in a row (what
// LibreOffice's XML Spreadsheet 2003 export changes besides tabs).
std::vector<Entry> LoopEntries(size_t count) {
  const std::vector<std::string> pieces = {
      "Open",
      "Say \"hi\" & <b>'ok'?",
      "C:\\x41\\\\path\\",
      "café",
      "Äpfel 😀",
      "𠀀字",
      "100% done",
      "\\xZZ",
      "_x0041_",
      "€5",
      "你好",
      "世界，再见。",
      "“引号”",
      "\\x41字",
      "&amp;",
      "",
      " lead",
      "trail",
      "\xEF\xBF\xBD",
  };
  const std::vector<std::string> breaks = {"\r\n", "\r", "\n"};
  const std::vector<std::string> endings = {"\r\n", "\r", "\n", ""};
  uint64_t seed = 2024;
  auto next = [&](uint64_t n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return (seed >> 33) % n;
  };
  // Draws from 1 to 31 and draws again for CR, LF and tab, as breaks and tabs are placed on
  // purpose elsewhere.
  auto control = [&] {
    char c;
    do c = static_cast<char>(1 + next(31));
    while (c == '\r' || c == '\n' || c == '\t');
    return std::string(1, c);
  };
  // Gives from no line up to `mostLines`. Unlike RoundTripEntries it lets an empty line fall
  // between CR and LF and lets texts end in breaks, since in the loop with the reference the bytes
  // of unedited texts come from dictionary 02.
  auto text = [&](bool tabs, size_t mostLines) {
    std::string t;
    const size_t lines = next(mostLines + 1);
    for (size_t k = 0; k < lines; ++k) {
      if (k > 0) t += breaks[next(3)];
      t += pieces[next(pieces.size())];
      if (next(4) == 0) t += control();
      if (tabs && next(4) == 0) t += "\t";
    }
    // Some texts are nothing but breaks.
    if (!t.empty() || next(4) == 0) t += endings[next(4)];
    return t;
  };
  std::vector<Entry> entries;
  for (size_t i = 0; i < count; ++i) {
    Entry e;
    e.eng = text(false, 3);
    // One entry in a hundred, so 30000 entries have 300 such tabs, the first in entry 7; the Calc
    // test expects this count and these numbers.
    if (i % 100 == 7) e.eng += "\tTab";
    // The marks end in turn with CR LF, CR, LF and nothing: entry 100 takes ending 1, a CR, entry
    // 300 ending 3, none, and entry 400 starts over with CR LF. The Calc test edits these marks
    // and relies on their endings.
    e.chi = i % 100 == 0 ? Format("TODO-%05zu", i) + endings[i / 100 % 4] : text(true, 3);
    e.remark00 = next(3) == 0 ? text(true, 2) : "";
    entries.push_back(e);
  }
  return entries;
}

// Untouched, every entry comes back byte for byte: CHI's own breaks and
// those at its end, which no row carries, come from the reference.
TEST(WorkbookRoundTripTest, WithTheReferenceAnUntouchedWorkbookGivesBackEveryByte) {
  TempDir dir;
  const std::vector<Entry> entries = LoopEntries(30000);
  WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("dict.txt"), dir.File("book.xls")), RunOutcome::Completed);
  ASSERT_NE(ReadFileBytes(dir.File("book.xls")).find("ss:Name=\"Page 2\""), std::string::npos);
  ScriptedPort seen;
  ASSERT_EQ(RunImport(dir.File("book.xls"), dir.File("dict.txt"), dir.File("back.txt"), &seen), RunOutcome::Completed);
  ExpectSameEntries(EntriesOf(dir.File("back.txt")), TextsOf(entries));
  // No CHI may count as edited. A workbook text compared wrongly with the reference would show
  // here even if the bytes came out right.
  EXPECT_NE(seen.log.find("ENG、Remark00和没有修改的CHI按字典02输出，修改过的CHI有0个。\r\n"), std::string::npos);
  // Without the reference, CHI's breaks at its end are lost.
  ASSERT_EQ(RunWorker(Worker{"43"}, dir.File("book.xls"), dir.File("lossy.txt")), RunOutcome::Completed);
  // Shows that the data contains what the rows cannot carry; otherwise the comparison above would
  // pass without the reference doing anything.
  EXPECT_NE(EntriesOf(dir.File("lossy.txt")), TextsOf(entries));
}

TEST(WorkbookRoundTripTest, ControlCharactersComeBack) {
  TempDir dir;
  std::vector<Entry> entries;
  // Entry i holds the character i + 1, from 1 to 31, inside and at the end of ENG, around CHI and
  // as the whole of Remark00. The loop below turns the index back into the character in the same
  // way.
  for (char c = 1; c < 0x20; ++c) {
    const std::string s(1, c);
    entries.push_back({"a" + s + "b" + s, s + "中" + s, s});
  }
  WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("dict.txt"), dir.File("book.xls")), RunOutcome::Completed);
  // Without the reference: the escapes alone bring the characters back.
  // CR and LF are line breaks, whose ENG's own rows carry.
  ASSERT_EQ(RunWorker(Worker{"43"}, dir.File("book.xls"), dir.File("back.txt")), RunOutcome::Completed);
  std::vector<Texts> back = EntriesOf(dir.File("back.txt"));
  ASSERT_EQ(back.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const std::string s(1, static_cast<char>(i + 1));
    if (s == "\r" || s == "\n") continue;
    EXPECT_EQ(back[i], (Texts{entries[i].eng, entries[i].chi, entries[i].remark00})) << i + 1;
  }
  // With the reference nothing is left out: the entries made of CR and LF have to come back too.
  ASSERT_EQ(RunImport(dir.File("book.xls"), dir.File("dict.txt"), dir.File("ref.txt")), RunOutcome::Completed);
  EXPECT_EQ(EntriesOf(dir.File("ref.txt")), TextsOf(entries));
}

// The cells of an entry's rows in column `column` (from 1) of a workbook
// that function 40 wrote, replaced by `cells` as they stand in the XML.
void SetCells(std::string& xml, uint32_t entry, int column, const std::vector<std::string>& cells) {
  const std::string open = "<Cell><Data ss:Type=\"String\">";
  size_t at = xml.find(open + Format("%08u", entry) + "</Data>");
  ASSERT_NE(at, std::string::npos) << entry;
  for (const std::string& cell : cells) {
    // The search starts at the tag of the number cell itself, so the first step lands in column 1;
    // for column 3 the third step ends at the start of the CHI text.
    for (int k = 0; k < column; ++k) at = xml.find(open, at) + open.size();
    xml.replace(at, xml.find("</Data>", at) - at, cell);
    at = xml.find("<Row>", at);
  }
}

// An edited CHI comes back as it was typed, with the breaks that ended the
// reference's CHI or, where that was empty, its ENG; no other entry changes.
TEST(WorkbookRoundTripTest, AnEditedChiGetsTheBreaksThatEndedTheOldOne) {
  struct Case {
    Entry entry;
    std::vector<std::string> cells;  // the CHI cells of its rows as typed
    std::string chi;                 // as 43 gives it back
  };
  // In the case with two lines, the typed cells are joined by ENG's line feed, though the old CHI
  // had a CR there, and the old CHI's final CR is added: "新\n译\r". An old CHI without a final
  // break gives none, whatever ENG ends in; ENG is asked only when the old CHI was empty.
  const Case cases[] = {
      {{"Open\r\n", "", ""}, {"打开"}, "打开\r\n"},
      {{"Open\r\n", "旧\n", ""}, {"新"}, "新\n"},
      {{"Open\n", "旧\r\n\r\n", ""}, {"新"}, "新\r\n\r\n"},
      {{"Open\r\n", "旧", ""}, {"新"}, "新"},
      {{"Open", "", ""}, {"新"}, "新"},
      // The rows between lines take ENG's breaks, as without the reference.
      {{"a\nb", "旧\r译\r", ""}, {"新", "译"}, "新\n译\r"},
      {{"a\nb\r\n", "", ""}, {"甲", "乙"}, "甲\n乙\r\n"},
      // A CHI emptied stays empty; one typed with its own break keeps it.
      {{"Open\r\n", "旧\r\n", ""}, {""}, ""},
      {{"Open\r\n", "", ""}, {"甲\n"}, "甲\n"},
  };
  TempDir dir;
  std::vector<Entry> entries;
  for (const Case& c : cases) {
    // Edited entries get the even numbers and untouched ones the odd, so case k is entry 2k, and a
    // change that spills over to a neighbour is seen.
    entries.push_back(c.entry);
    entries.push_back({"same\r\n", "不动\r\n", "r\n"});  // untouched between edits
  }
  WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("dict.txt"), dir.File("book.xls")), RunOutcome::Completed);
  std::string xml = ReadFileBytes(dir.File("book.xls"));
  std::vector<Texts> expected = TextsOf(entries);
  for (size_t k = 0; k < std::size(cases); ++k) {
    SetCells(xml, static_cast<uint32_t>(2 * k), 3, cases[k].cells);
    expected[2 * k][1] = cases[k].chi;
  }
  // A Remark00 typed over is not taken, and the log says so.
  SetCells(xml, 1, 4, {"备注"});
  WriteFileBytes(dir.File("book.xls"), xml);
  ScriptedPort seen;
  ASSERT_EQ(RunImport(dir.File("book.xls"), dir.File("dict.txt"), dir.File("back.txt"), &seen), RunOutcome::Completed);
  const std::vector<Texts> back = EntriesOf(dir.File("back.txt"));
  ASSERT_EQ(back.size(), expected.size());
  for (size_t i = 0; i < back.size(); ++i) EXPECT_EQ(back[i], expected[i]) << i;
  // Entry 1 is the one whose Remark00 was typed over. The nine edited CHI are the nine cases, the
  // emptied one included.
  EXPECT_NE(seen.log.find("Excel文件中有1个资源的remark00部分与字典02不同（第00000001个资源），"
                          "输出的是字典02中的remark00。\r\n"
                          "ENG、Remark00和没有修改的CHI按字典02输出，修改过的CHI有9个。\r\n"),
            std::string::npos)
      << seen.log;
}

// A workbook that is not the reference's is refused, naming the entries,
// and nothing is written.
TEST(WorkbookRoundTripTest, AWorkbookThatIsNotTheReferencesIsRefused) {
  struct Case {
    const char* what;
    std::vector<uint32_t> engEdited;  // entries whose ENG cell is typed over
    std::vector<Entry> reference;     // empty: the exported dictionary
    std::string message;
  };
  std::vector<Entry> entries;
  for (int i = 0; i < 10; ++i) entries.push_back({Format("line %d\r\nmore", i), "中", ""});
  // References that fail for different reasons: one entry too many, one too few, and the right
  // count with bytes in another encoding in entry 4.
  std::vector<Entry> longer = entries, shorter = entries, gbk = entries;
  longer.push_back({"x", "", ""});
  shorter.pop_back();
  gbk[4].remark00 = "\xB1\xB8\xD7\xA2";  // 备注 in GBK
  const std::string engHelp =
      "ENG不能修改。LibreOffice另存的“XML 表格 2003”会删去制表符、加长连续的空格，"
      "请改为另存为“Excel 工作簿（*.xlsx）”后再试。\r\n";
  const std::string notTheOne = "字典02必须是用功能号40导出这个Excel文件时的UTF-8字典，没有输出文件！\r\n";
  // At most five entries are named: with seven edited the list stops after the fifth and ends in
  // an ellipsis. When the counts differ, the first entry that only one side has is named, 10
  // against eleven entries in the reference and 9 against nine.
  const Case cases[] = {
      {"ENG typed over",
       {3, 7},
       {},
       "Excel文件中有2个资源的eng部分与字典02不同（第00000003、00000007个资源），没有输出文件！\r\n" + engHelp},
      {"many ENG typed over",
       {0, 1, 2, 4, 5, 6, 9},
       {},
       "Excel文件中有7个资源的eng部分与字典02不同（第00000000、00000001、00000002、00000004、00000005……个资源），"
       "没有输出文件！\r\n" +
           engHelp},
      {"a reference with more entries",
       {},
       longer,
       "Excel文件中有10个资源，字典02中有11个资源，从第00000010个资源起不一致！" + notTheOne},
      {"a reference with fewer entries",
       {},
       shorter,
       "Excel文件中有10个资源，字典02中有9个资源，从第00000009个资源起不一致！" + notTheOne},
      {"a reference not in UTF-8",
       {},
       gbk,
       "字典02 第00000004个资源的remark00部分含有不是UTF-8编码的字节：B1\r\n" + notTheOne},
  };
  TempDir dir;
  WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("dict.txt"), dir.File("book.xls")), RunOutcome::Completed);
  const std::string exported = ReadFileBytes(dir.File("book.xls"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Edits go into a copy, so a case does not inherit the changes of the one before it.
    std::string xml = exported;
    // Typing over the first ENG line is enough; the second row of the entry still holds its old
    // text.
    for (uint32_t entry : c.engEdited) SetCells(xml, entry, 2, {"typed"});
    WriteFileBytes(dir.File("edited.xls"), xml);
    WriteFileBytes(dir.File("ref.txt"), DictBytes(c.reference.empty() ? entries : c.reference));
    ScriptedPort seen;
    EXPECT_EQ(RunImport(dir.File("edited.xls"), dir.File("ref.txt"), dir.File("back.txt"), &seen), RunOutcome::Failed);
    const std::vector<Message> errors = seen.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.message);
    // The box and the log must carry the same words, as the last thing the log says.
    EXPECT_TRUE(seen.log.ends_with(c.message)) << seen.log;
    EXPECT_FALSE(FileExists(dir.File("back.txt")));
  }
}

// The whole loop, GBK to GBK: untouched, the entries come back as the same
// bytes.
TEST(WorkbookRoundTripTest, TheWholeLoopOnAGbkDictionaryGivesBackItsBytes) {
  TempDir dir;
  // GBK texts: Chinese, the euro sign 0x80, backslashes, XML's special
  // characters, control characters, several lines, CHI ending in every
  // break and in none.
  std::vector<Entry> entries;
  const std::string chi[] = {"\xC4\xE3\xBA\xC3", "\xCA\xC0\xBD\xE7\xA3\xAC\x80", "\xA1\xB0\xD2\xFD\xA1\xB1"};
  const std::string endings[] = {"\r\n", "\r", "\n", ""};
  for (int i = 0; i < 9000; ++i) {
    Entry e;
    // The last character runs through 1 to 31, so tab, CR and LF also occur at the end of a line.
    e.eng = Format("Line %d \"q\" & <b> \\x41 \x80%c", i, 1 + i % 31);
    e.chi = chi[i % 3];
    if (i % 5 == 0) {
      // ENG breaks with CR LF while CHI breaks with LF, so CHI's own break cannot be told from the
      // rows and has to come from the reference.
      e.eng += "\r\nsecond";
      e.chi += "\n" + chi[(i + 1) % 3];
    }
    e.chi += endings[i % 4];
    if (i % 7 == 0) e.remark00 = "UI_" + std::to_string(i) + endings[i % 4];
    entries.push_back(e);
  }
  WriteFileBytes(dir.File("gbk.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"41"}, dir.File("gbk.txt"), dir.File("utf8.txt")), RunOutcome::Completed);
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("utf8.txt"), dir.File("book.xls")), RunOutcome::Completed);
  ScriptedPort seen;
  ASSERT_EQ(RunImport(dir.File("book.xls"), dir.File("utf8.txt"), dir.File("back.txt"), &seen), RunOutcome::Completed);
  // The progress window restarts after 8000 entries, as in every function.
  EXPECT_NE(seen.log.find("已经处理了00008000条资源！\r\n"), std::string::npos);
  ASSERT_EQ(RunWorker(Worker{"42"}, dir.File("back.txt"), dir.File("gbk.back.txt")), RunOutcome::Completed);
  // From the first entry on, the files are the same bytes.
  const std::string before = ReadFileBytes(dir.File("gbk.txt"));
  const std::string after = ReadFileBytes(dir.File("gbk.back.txt"));
  // What stands before the first entry is left out of the comparison. The check that the mark is
  // there comes first, because substr throws when it is given npos.
  const std::string first = "\r\nkqmrt_res_No.";
  ASSERT_NE(after.find(first), std::string::npos);
  // EXPECT_TRUE on the comparison keeps a failure from printing both files in full; the entry
  // comparison after it names the first difference.
  EXPECT_TRUE(before.substr(before.find(first)) == after.substr(after.find(first)));
  ExpectSameEntries(EntriesOf(dir.File("gbk.back.txt")), TextsOf(entries));
}

// --- a real client ------------------------------------------------------------------

#ifdef _WIN32
TEST(WorkbookCalcTest, WorkbooksSavedAgainByLibreOfficeCalcComeBack) {
  GTEST_SKIP() << "LibreOffice Calc is run on Linux; the reader's code and the workbooks are the same on Windows";
}
#else

// Gives an empty string when the package or the member cannot be opened, so callers check for
// that. zip_discard closes the package without writing to it.
std::string ReadMember(const std::string& path, const std::string& name) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &error);
  if (zip == nullptr) return {};
  std::string out;
  if (zip_file_t* file = zip_fopen(zip, name.c_str(), 0)) {
    char buffer[65536];
    zip_int64_t n;
    while ((n = zip_fread(file, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
    zip_fclose(file);
  }
  zip_discard(zip);
  return out;
}

// Saves the workbook again with LibreOffice Calc, headless, in its own
// profile folder; returns the new file's path.
std::string SaveWithCalc(const TempDir& dir, const std::string& book, const std::string& format,
                         const std::string& extension) {
  const std::string out = dir.File("calc");
  const std::string command = "cd '" + dir.Path() + "' && soffice --headless -env:UserInstallation=file://" +
                              dir.File("profile") + " --convert-to '" + format + "' --outdir '" + out + "' '" + book +
                              "' >'" + dir.File("soffice.log") + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir.File("soffice.log"));
  return out + "/book." + extension;
}

// A translator's edit in the package: the text of one cell replaced.
void ReplaceSharedString(std::string& shared, const std::string& text, const std::string& replacement) {
  const size_t at = shared.find(text);
  ASSERT_NE(at, std::string::npos) << text;
  // Replaces all that stands between the item's tags, the 4 being the length of "<si>". The number
  // of items stays the same, so the cells that refer to later strings by position still find them.
  // The first match is taken, so the text should occur once.
  const size_t open = shared.rfind("<si>", at) + 4;
  const size_t close = shared.find("</si>", at);
  shared.replace(open, close - open, replacement);
}

TEST(WorkbookCalcTest, WorkbooksSavedAgainByLibreOfficeCalcComeBack) {
  PX_REQUIRE_SOFFICE();
  TempDir dir;
  // More than 50000 rows, so two sheets.
  const std::vector<Entry> entries = LoopEntries(30000);
  WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
  ASSERT_EQ(RunWorker(Worker{"40"}, dir.File("dict.txt"), dir.File("book.xls")), RunOutcome::Completed);
  ASSERT_NE(ReadFileBytes(dir.File("book.xls")).find("ss:Name=\"Page 2\""), std::string::npos);

  // Both copies are made from the same exported workbook, so a difference between them is due to
  // the format Calc saved it in.
  const std::string xml = SaveWithCalc(dir, dir.File("book.xls"), "xml:MS Excel 2003 XML", "xml");
  const std::string xlsx = SaveWithCalc(dir, dir.File("book.xls"), "xlsx", "xlsx");
  ASSERT_TRUE(FileExists(xml) && FileExists(xlsx)) << ReadFileBytes(dir.File("soffice.log"));

  // Calc's XML Spreadsheet 2003 export drops tabs: the entries whose ENG
  // has one are named, and nothing is written.
  ScriptedPort fromXml;
  EXPECT_EQ(RunImport(xml, dir.File("dict.txt"), dir.File("from_xml.txt"), &fromXml), RunOutcome::Failed);
  EXPECT_NE(fromXml.log.find("Excel文件中有300个资源的eng部分与字典02不同"
                             "（第00000007、00000107、00000207、00000307、00000407……个资源），没有输出文件！\r\n"),
            std::string::npos)
      << fromXml.log;
  EXPECT_FALSE(FileExists(dir.File("from_xml.txt")));

  // An .xlsx keeps every character: untouched, every entry comes back.
  ASSERT_EQ(RunImport(xlsx, dir.File("dict.txt"), dir.File("untouched.txt")), RunOutcome::Completed);
  ExpectSameEntries(EntriesOf(dir.File("untouched.txt")), TextsOf(entries));

  // The translator's work, as Calc would store it: rich text, a line break
  // typed in a cell, a text typed in place (an inline string) and markup
  // characters.
  std::string shared = ReadMember(xlsx, "xl/sharedStrings.xml");
  std::string sheet = ReadMember(xlsx, "xl/worksheets/sheet1.xml");
  ASSERT_FALSE(shared.empty() || sheet.empty());
  ReplaceSharedString(shared, "TODO-00100",
                      "<r><rPr><b val=\"true\"/></rPr><t xml:space=\"preserve\">新</t></r>"
                      "<r><t xml:space=\"preserve\">译文 _x005F_x0041_</t></r>");
  ReplaceSharedString(shared, "TODO-00200", "<t xml:space=\"preserve\">甲_x000D_&#10;乙</t>");
  ReplaceSharedString(shared, "TODO-00400", "<t>&lt;b&gt;粗体&lt;/b&gt;</t>");
  {
    const size_t at = shared.find("TODO-00300");
    ASSERT_NE(at, std::string::npos);
    size_t index = 0;
    // Counts the items up to and including the one that holds the mark; cells count from 0, hence
    // the 1 taken off below. With the mark in the third item the count is 3 and the reference 2.
    for (size_t p = shared.find("<si>"); p < at; p = shared.find("<si>", p + 1)) ++index;
    const std::string reference = "t=\"s\"><v>" + std::to_string(index - 1) + "</v>";
    const size_t cell = sheet.find(reference);
    ASSERT_NE(cell, std::string::npos);
    // Replaces the type and the value together. The cell no longer refers to the shared string,
    // which stays in the table so that the other positions do not move.
    sheet.replace(cell, reference.size(), "t=\"inlineStr\"><is><t>行内译文</t></is>");
  }
  // False opens the package Calc wrote and changes only these two parts.
  PutMembers(xlsx, {{"xl/sharedStrings.xml", shared}, {"xl/worksheets/sheet1.xml", sheet}}, false);

  // Exactly those entries change, each ending as its old CHI did.
  std::vector<Texts> expected = TextsOf(entries);
  // The endings are those LoopEntries gave the marks: CR for 100, LF for 200, none for 300 and CR
  // LF for 400. The CR LF typed inside entry 200 stays in the middle, and the break of the old CHI
  // still follows at the end.
  expected[100][1] = "新译文 _x0041_\r";
  expected[200][1] = "甲\r\n乙\n";
  expected[300][1] = "行内译文";
  expected[400][1] = "<b>粗体</b>\r\n";
  ASSERT_EQ(RunImport(xlsx, dir.File("dict.txt"), dir.File("from_xlsx.txt")), RunOutcome::Completed);
  ExpectSameEntries(EntriesOf(dir.File("from_xlsx.txt")), expected);
}

#endif

}  // namespace
}  // namespace px::test
