// Function 40: the XML Spreadsheet 2003 workbook of a UTF-8 dictionary.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "dict/text_codec.h"
#include "export/excel_workbook.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/soffice.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"
#include "workbook/cell_text.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/excel_workbook/";

using Row = std::vector<std::string>;
struct Sheet {
  std::string name;
  std::vector<Row> rows;  // the data rows, without the header and end rows
};

// Returns the text between open and the next close, searching from at, and moves at past that
// close so that repeated calls walk through siblings. With "<a>x</a><a>y</a>" and at 0 it returns
// "x" and sets at to 8. When open or close is missing, at becomes npos; callers must test at
// before they use the text, since a missing close returns the whole rest.
std::string Between(const std::string& text, size_t& at, const std::string& open, const std::string& close) {
  size_t start = text.find(open, at);
  if (start == std::string::npos) return at = std::string::npos, std::string();
  start += open.size();
  size_t stop = text.find(close, start);
  at = stop == std::string::npos ? stop : stop + close.size();
  return text.substr(start, stop - start);
}

// The worksheets of a workbook as this export writes it, cell texts as they
// stand in the XML. Checks the frame of every sheet on the way.
std::vector<Sheet> SheetsOf(const std::string& xml) {
  // Searched for as one exact string, so a change in the wording or order of the headings fails
  // here. It has four headings although a data row has five cells: the fifth cell, the line break
  // flag, has none.
  static const std::string kHeader =
      "<Row><Cell><Data ss:Type=\"String\">Number</Data></Cell><Cell><Data ss:Type=\"String\">English</Data></Cell>"
      "<Cell><Data ss:Type=\"String\">Chinese</Data></Cell><Cell><Data ss:Type=\"String\">Remark00</Data></Cell>"
      "</Row>";
  static const std::string kEnd = "<Row><Cell><Data ss:Type=\"String\">kqmrt_All_res_End</Data></Cell></Row>";
  std::vector<Sheet> sheets;
  size_t at = 0;
  while (true) {
    std::string body = Between(xml, at, "<Worksheet ss:Name=\"", "</Table></Worksheet>");
    if (at == std::string::npos) break;
    Sheet sheet;
    // The body starts just behind the opening quote of ss:Name, so the name runs up to the first
    // quote.
    sheet.name = body.substr(0, body.find('"'));
    size_t rows = body.find(kHeader);
    EXPECT_NE(rows, std::string::npos);
    EXPECT_TRUE(body.ends_with(kEnd));
    // Drops what stands before the data (name, options, columns, header row) and also the end row,
    // which is a <Row> itself and would otherwise be read as data.
    body = body.substr(rows + kHeader.size(), body.size() - rows - kHeader.size() - kEnd.size());
    size_t r = 0;
    while (true) {
      std::string row = Between(body, r, "<Row>", "</Row>");
      if (r == std::string::npos) break;
      Row cells;
      size_t c = 0;
      while (true) {
        std::string cell = Between(row, c, "<Cell><Data ss:Type=\"String\">", "</Data></Cell>");
        if (c == std::string::npos) break;
        cells.push_back(cell);
      }
      sheet.rows.push_back(cells);
    }
    sheets.push_back(sheet);
  }
  return sheets;
}

// Runs function 40 on a dictionary in a temporary directory, with a scripted port in place of the
// window. A test fills port first, then calls Run or Export, then reads port, context and the
// files in dir.
class ExcelWorkbookTest : public ::testing::Test {
 protected:
  // The run reads its paths and answers from port, so dict01 and savePath must be set before this
  // call.
  void Run() {
    context.port = &port;
    RunNow(Worker{"40"}, context);
  }
  // Exports the entries and returns the workbook's bytes.
  std::string Export(const std::vector<Entry>& entries) {
    WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
    port.dict01 = dir.File("dict.txt");
    port.savePath = dir.File("out.xls");
    Run();
    // An empty result means that no out.xls exists. A file left by an earlier call would be
    // returned as if it were new, so tests that expect a refusal remove it first.
    return FileExists(dir.File("out.xls")) ? ReadFileBytes(dir.File("out.xls")) : std::string();
  }

  // context keeps a pointer to port, so it is declared after port and destroyed before it.
  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

// The workbook is compared byte for byte with nothing masked, so the export must give the same
// bytes for the same dictionary on every run.
TEST_F(ExcelWorkbookTest, WritesTheWorkbookExactly) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, ReadFileBytes(kData + "input.txt"));
  port.dict01 = source;
  port.savePath = dir.File("out.xls");
  Run();
  EXPECT_EQ(ReadFileBytes(dir.File("out.xls")), ReadFileBytes(kData + "expected.xls"));
  EXPECT_EQ(port.log,
            "资源数量：6\r\n创建 Excel 文件中 ……\r\n正在保存内存数据到文件中，请等待……\r\n"
            "输出资源，根据UTF-8编码字典资源输出xml格式的Excel文件 完成！\r\n保存到文件：" +
                dir.File("out.xls") + "\r\n资源总数量：6\r\n");
  ASSERT_EQ(port.saveDialogs.size(), 1u);
  EXPECT_EQ(port.saveDialogs[0].filter.label, "Excel文件（*.xls）");
  EXPECT_EQ(port.saveDialogs[0].filter.patterns, "*.xls");
  EXPECT_EQ(port.saveDialogs[0].defaultExtension, "*.xls");
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "需要开始 输出资源，根据UTF-8编码字典资源输出xml格式的Excel文件 吗？");
  EXPECT_EQ(port.messages[1].caption, "信息");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
  // The controls were locked during the run, and none is still locked after it.
  EXPECT_EQ(port.everDisabled, kAlwaysLocked);
  EXPECT_EQ(port.disabled, 0u);
}

TEST(CellTextTest, ConvertsEachCharacter) {
  struct Case {
    std::string in, out;
  };
  // A backslash in the text is doubled so that it stays distinct from an escape the writer makes:
  // the four characters \x41 become \\x41, while the single byte 01 becomes \x01 with one
  // backslash. A character outside GBK is written as the escapes of its UTF-8 bytes, so nothing of
  // it is lost.
  const std::vector<Case> cases = {
      {"\"&'<>?", "&quot;&amp;&apos;&lt;&gt;?"},
      {"\\x41", "\\\\x41"},
      {"a\tb", "a\tb"},  // tab: XML holds it
      // Other control characters: no XML document can hold them.
      {"\x01\x08\x0B\x0C\x1B\x1F", "\\x01\\x08\\x0B\\x0C\\x1B\\x1F"},
      {"\x7F", "\x7F"},
      {"中文", "中文"},                                                   // in GBK: the UTF-8 bytes unchanged
      {"\xE2\x82\xAC", "\xE2\x82\xAC"},                                   // the euro sign is GBK 0x80
      {"\xC3\xA9", "\xC3\xA9"},                                           // é is GBK A8A6
      {"\xC3\x84", "\\xC3\\x84"},                                         // Ä is not in GBK
      {"\xEA\xB0\x80", "\\xEA\\xB0\\x80"},                                // nor is Hangul
      {"\xF0\x9F\x98\x80", "\\xF0\\x9F\\x98\\x80"},                       // beyond U+FFFF: escaped once, whole
      {"\xFF", "\\xEF\\xBF\\xBD"},                                        // malformed bytes become U+FFFD
      {"\xC0\x80", "\\xEF\\xBF\\xBD\\xEF\\xBF\\xBD"},                     // overlong: each byte on its own
      {"\xED\xA0\x80", "\\xEF\\xBF\\xBD\\xEF\\xBF\\xBD\\xEF\\xBF\\xBD"},  // an encoded surrogate
      {"\xE4\xB8", "\\xEF\\xBF\\xBD"},                                    // cut short: one replacement
      {"\xF0\x9F\x98"
       "a",
       "\\xEF\\xBF\\xBD"
       "a"},
      {"\xEF\xBF\xBD", "\\xEF\\xBF\\xBD"},
  };
  // One writer serves all the cases, so what it keeps from one text must not change the next.
  CellTextWriter writer;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    // Write fills a raw buffer and returns the number of bytes written, so the caller must provide
    // room for the worst case. One malformed byte already gives twelve: FF becomes \xEF\xBF\xBD,
    // three escapes of four characters.
    std::string out(c.in.size() * kCellBytesPerInputByte, '\0');
    out.resize(writer.Write(c.in.data(), c.in.data() + c.in.size(), out.data()));
    EXPECT_EQ(out, c.out);
  }
}

TEST(CellTextTest, CountsUtf16CodeUnits) {
  struct Case {
    std::string in;
    uint32_t units;
  };
  // Malformed input counts as the U+FFFD characters that replace it: FF C0 80 gives three, one for
  // each byte, while E4 B8, a character cut short, gives one. A character beyond U+FFFF takes a
  // surrogate pair and counts as two.
  const std::vector<Case> cases = {
      {"", 0}, {"abc", 3}, {"中文", 2}, {"\xF0\x9F\x98\x80", 2}, {"\xFF\xC0\x80", 3}, {"\xE4\xB8", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(CountCodeUnits(c.in.data(), c.in.data() + c.in.size(), 100), c.units) << c.in;
}

TEST(CellTextTest, LineEndsAtTheFirstBreak) {
  // Bytes next to CR and LF in value, at every place within and across
  // eight-byte words.
  std::string text;
  // The pattern is six bytes long and so shifts against the eight-byte words; 24 bytes fill three
  // of them. 8D and 8A are CR and LF with the top bit set, which a word-wise search that drops
  // that bit would take for breaks.
  for (int i = 0; i < 24; ++i) text += "\x0C\x0B\x0E\x8D\x8A\xFF"[i % 6];
  const char* begin = text.data();
  // Without a break, the end of the text is the answer.
  EXPECT_EQ(LineEnd(begin, begin + text.size()), begin + text.size());
  for (size_t at = 0; at < text.size(); ++at)
    for (char brk : {'\r', '\n'}) {
      std::string broken = text;
      broken[at] = brk;
      // A second break at the end makes a search that misses the first one return a wrong place
      // instead of the end of the text. When at is the last index this overwrites brk, and the
      // expected place stays the same.
      broken[text.size() - 1] = '\n';
      EXPECT_EQ(LineEnd(broken.data(), broken.data() + broken.size()) - broken.data(), static_cast<ptrdiff_t>(at));
    }
}

// The test sees one UTF-16 unit at a time. A character beyond U+FFFF therefore arrives as two
// surrogates, such as D83D and DE00, and each half must be refused on its own.
TEST(CellTextTest, GbkTestPerCodeUnit) {
  GbkCodeUnitTest gbk;
  for (char16_t yes : {u'A', u'\t', u'\x7F', u'\u4E2D', u'\u20AC', u'\u00E9', u'\u3000'})
    EXPECT_TRUE(gbk.Representable(yes)) << static_cast<int>(yes);
  for (char16_t no : {u'\u00C4', u'\uAC00', u'\uFFFD', char16_t{0xD83D}, char16_t{0xDE00}})
    EXPECT_FALSE(gbk.Representable(no)) << static_cast<int>(no);
  EXPECT_FALSE(gbk.Representable(u'\u00C4'));  // asked again: the cached answer
}

// An entry takes as many rows as the longest of its three texts has lines, and only the first row
// carries the number. The fifth cell records which break ended the ENG line, or the end mark once
// ENG has no further break.
TEST_F(ExcelWorkbookTest, RowsFollowTheLinesOfEachText) {
  struct Case {
    Entry entry;
    std::vector<Row> rows;
  };
  const std::string end = "ENG_res_is_End!";
  // In "x\ny" the break belongs to CHI, so it makes a second row but leaves no flag: both rows
  // carry the end mark of ENG. A break at the very end of "a\r\n" opens no row of its own and
  // shows only as the flag [0D0A], without an end mark.
  const std::vector<Case> cases = {
      {{"", "", ""}, {{"00000000", "", "", "", end}}},
      {{"a\r\nb", "x", ""}, {{"00000000", "a", "x", "", "ENG_res_NewLineFlag:[0D0A]"}, {"", "b", "", "", end}}},
      {{"a", "x\ny", ""}, {{"00000000", "a", "x", "", end}, {"", "", "y", "", end}}},
      {{"a\r\n", "", ""}, {{"00000000", "a", "", "", "ENG_res_NewLineFlag:[0D0A]"}}},
      {{"a\rb\nc", "", "r\r\ns"},
       {{"00000000", "a", "", "r", "ENG_res_NewLineFlag:[0D]"},
        {"", "b", "", "s", "ENG_res_NewLineFlag:[0A]"},
        {"", "c", "", "", end}}},
      {{"a\n\nb", "", ""},
       {{"00000000", "a", "", "", "ENG_res_NewLineFlag:[0A]"},
        {"", "", "", "", "ENG_res_NewLineFlag:[0A]"},
        {"", "b", "", "", end}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry.eng + "|" + c.entry.chi + "|" + c.entry.remark00);
    std::vector<Sheet> sheets = SheetsOf(Export({c.entry}));
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0].name, "Page 1");
    EXPECT_EQ(sheets[0].rows, c.rows);
  }
}

// Exactly a full sheet of rows must not open a second, empty one.
TEST_F(ExcelWorkbookTest, FiftyThousandRowsFillOneSheet) {
  std::vector<Sheet> sheets = SheetsOf(Export(NumberedEntries(kWorkbookRowsPerSheet)));
  ASSERT_EQ(sheets.size(), 1u);
  EXPECT_EQ(sheets[0].rows.size(), kWorkbookRowsPerSheet);
}

// There are 50001 entries, and the one at index 49999 has two lines, which makes 50002 rows. Its
// first line is row 50000 and closes sheet 1; its second line and the entry 00050000 are the two
// rows of sheet 2. The number 48005 in the log is 6 × 8001 − 1.
TEST_F(ExcelWorkbookTest, RowsNotEntriesFillASheetAndAnEntryContinuesOnTheNext) {
  auto entries = NumberedEntries(kWorkbookRowsPerSheet + 1);
  entries[kWorkbookRowsPerSheet - 1] = {"first\r\nsecond", "一", ""};
  std::vector<Sheet> sheets = SheetsOf(Export(entries));
  ASSERT_EQ(sheets.size(), 2u);
  EXPECT_EQ(sheets[1].name, "Page 2");
  ASSERT_EQ(sheets[0].rows.size(), kWorkbookRowsPerSheet);
  EXPECT_EQ(sheets[0].rows.back(), (Row{"00049999", "first", "一", "", "ENG_res_NewLineFlag:[0D0A]"}));
  ASSERT_EQ(sheets[1].rows.size(), 2u);
  EXPECT_EQ(sheets[1].rows[0], (Row{"", "second", "", "", "ENG_res_is_End!"}));
  EXPECT_EQ(sheets[1].rows[1], (Row{"00050000", "eng050000", "chi050000", "", "ENG_res_is_End!"}));
  // Entries, not rows, move the bar: one window line for the 50001 entries
  // every 8001.
  EXPECT_NE(port.log.find("已经处理了00048005条资源！\r\n正在保存"), std::string::npos);
}

// Needed for text of several bytes, since the fill constructor of std::string repeats only a
// single byte.
std::string Repeated(const std::string& text, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST_F(ExcelWorkbookTest, ALineLongerThanTheCellLimitStopsBeforeAnyFileExists) {
  // The longest line a cell may hold, in one-byte characters, so that bytes and code units agree;
  // the cases below then pull the two apart.
  const std::string fits(kMaxCellCodeUnits, 'a');
  const std::string over = fits + "a";
  const std::string emoji = "\xF0\x9F\x98\x80";  // two code units
  struct Case {
    Entry entry;
    const char* section;  // nullptr: exported
  };
  // The limit counts code units, neither bytes nor characters. Dropping two letters and adding the
  // emoji lands exactly on it; dropping one and adding the emoji is one over. In the first mixed
  // case the long line is in the third row of ENG, the second of CHI and the first of Remark00, so
  // remark00 is named although ENG is the first column.
  const std::vector<Case> cases = {
      {{fits, fits, fits}, nullptr},
      {{fits.substr(2) + emoji, "", ""}, nullptr},
      {{over, "", ""}, "eng"},
      {{"", over, ""}, "chi"},
      {{"", "", over}, "remark00"},
      {{fits.substr(1) + emoji, "", ""}, "eng"},
      {{"", Repeated("中", kMaxCellCodeUnits + 1), ""}, "chi"},  // three bytes, one unit
      // Row by row, and English, Chinese, Remark00 within a row.
      {{"a\r\nb\r\n" + over, "x\n" + over, over}, "remark00"},
      {{"a\r\n" + over, over, ""}, "chi"},
      {{over + "\r\nb", over, over}, "eng"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section != nullptr ? c.section : "fits");
    // Gives port an empty log and message list, so that the checks below see this case alone. The
    // object is assigned to, not replaced, and keeps its address.
    ScriptedPort fresh;
    port = std::move(fresh);
    // Removing a file that does not exist is no error, so the first pass needs no special case.
    std::filesystem::remove(dir.File("out.xls"));
    // A good entry goes first: the fault is then in entry 00000001, and the texts before it must
    // not have led to a file either.
    const std::string xml = Export({{"before", "", ""}, c.entry});
    if (c.section == nullptr) {
      EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
      EXPECT_FALSE(xml.empty());
      continue;
    }
    const std::string message =
        std::string("第00000001个资源的") + c.section +
        "部分的字符串字符数量大于25999个！Excel单个格子中最多保存32767个字符！结束Excel的输出！\r\n";
    // The log is compared whole: it ends with the error, and the line about saving to a file must
    // not appear.
    EXPECT_EQ(port.log, "资源数量：2\r\n创建 Excel 文件中 ……\r\n" + message);
    ASSERT_EQ(port.messages.size(), 2u);
    EXPECT_EQ(port.messages[1].caption, "错误");
    EXPECT_EQ(port.messages[1].icon, MessageIcon::Warning);
    EXPECT_EQ(port.messages[1].text, message);
    EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
    // The progress bar must be hidden after a failed run too.
    EXPECT_FALSE(port.progressVisible);
    // Not even a temporary file was made.
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"dict.txt"});
  }
}

// A GBK dictionary (function 41 forgotten) would be written as cells of
// U+FFFD: every text is checked first, and the first fault is named.
TEST_F(ExcelWorkbookTest, ADictionaryThatIsNotUtf8IsRefusedBeforeAnyFileExists) {
  struct Case {
    std::vector<Entry> entries;
    std::string fault;  // empty: exported
  };
  const std::string gbk = "\xC4\xE3\xBA\xC3";  // 你好 in GBK
  const std::string fits(kMaxCellCodeUnits, 'a');
  // The message lists the bytes of the first malformed sequence. C4 opens a two-byte character but
  // E3 cannot continue it, so C4 stands alone; E4 B8 is a correct start cut off by the end of the
  // text, so both bytes are listed. In the case with the GBK text twice, only entry 1 is named,
  // but entry 2 is counted too.
  const std::vector<Case> cases = {
      {{{"a", "\xEF\xBF\xBD", "\xF0\x9F\x98\x80"}}, ""},  // U+FFFD and U+1F600 are characters
      {{{"ok", "", ""}, {"Hello", gbk, ""}, {"x", gbk, ""}},
       "第00000001个资源的chi部分含有不是UTF-8编码的字节：C4\r\n共有2个资源不是UTF-8编码"},
      {{{"caf\xE9", "", ""}}, "第00000000个资源的eng部分含有不是UTF-8编码的字节：E9\r\n共有1个资源"},
      {{{"a", "b", "\xE4\xB8"}}, "第00000000个资源的remark00部分含有不是UTF-8编码的字节：E4 B8\r\n"},
      {{{"\xC0\x80", "", ""}}, "的eng部分含有不是UTF-8编码的字节：C0\r\n"},          // overlong
      {{{"\xED\xA0\x80", "", ""}}, "的eng部分含有不是UTF-8编码的字节：ED\r\n"},      // a surrogate
      {{{"\xF4\x90\x80\x80", "", ""}}, "的eng部分含有不是UTF-8编码的字节：F4\r\n"},  // beyond U+10FFFF
      // Within an entry, the encoding is told before a line too long.
      {{{fits + "a", gbk, ""}}, "第00000000个资源的chi部分含有不是UTF-8编码的字节"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    ScriptedPort fresh;
    port = std::move(fresh);
    std::filesystem::remove(dir.File("out.xls"));
    const std::string xml = Export(c.entries);
    if (c.fault.empty()) {
      EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
      EXPECT_FALSE(xml.empty());
      continue;
    }
    EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
    // Filtered by caption because the question before the start is also among the messages.
    const std::vector<Message> errors = port.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].text.find(c.fault), std::string::npos) << errors[0].text;
    EXPECT_NE(errors[0].text.find("没有输出文件！\r\n请先用功能号41把GBK字典转换为UTF-8字典"), std::string::npos);
    EXPECT_NE(port.log.find(errors[0].text), std::string::npos);
    EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"dict.txt"});
  }
}

// Three refusals at different points of the run: at the chosen save path, at the question before
// the start, and at loading the source.
TEST_F(ExcelWorkbookTest, RefusalsWriteNothing) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, DictBytes({{"x", "", ""}}));
  port.dict01 = source;
  // This differs from the source only in letter case. It must count as the same file even where
  // the file system tells the two names apart.
  port.savePath = dir.Path() + "/DICT.txt";
  Run();
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[1].caption, "提示");
  EXPECT_EQ(port.messages[1].text,
            "保存后的新资源文件不能是来源文件！！！\n\n即：必须保存为新文件！！！防止丢失原版资源！！！");

  // Each further run gets a port and context of its own, so that messages of the earlier runs do
  // not enter its counts. After a No, the save dialog must not open at all.
  ScriptedPort declining;
  declining.dict01 = source;
  declining.answerYes = false;
  declining.savePath = dir.File("out.xls");
  JobContext second;
  second.port = &declining;
  RunNow(Worker{"40"}, second);
  EXPECT_TRUE(declining.saveDialogs.empty());
  EXPECT_EQ(second.outcome.load(), RunOutcome::Declined);

  // The only message is the error: a source that cannot be loaded ends the run before the question
  // is asked.
  ScriptedPort missing;
  missing.dict01 = dir.File("missing.txt");
  JobContext third;
  third.port = &missing;
  RunNow(Worker{"40"}, third);
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_EQ(missing.messages[0].text,
            "文件：" + missing.dict01 + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");
  EXPECT_FALSE(FileExists(dir.File("out.xls")));
}

// Only the Chinese column can be edited: every sheet is protected, and the
// third column alone carries the style whose cells are not protected.
TEST_F(ExcelWorkbookTest, OnlyTheChineseColumnIsUnprotected) {
  // One entry more than a sheet holds, so that the protection is checked on a second sheet as
  // well.
  auto entries = NumberedEntries(kWorkbookRowsPerSheet + 1);
  const std::string xml = Export(entries);
  size_t at = 0, sheets = 0;
  while ((at = xml.find("<Worksheet ", at)) != std::string::npos) {
    ++sheets;
    // The part of the sheet before its first row, where the protection options and the columns
    // stand.
    const std::string head = xml.substr(at, xml.find("<Row>", at) - at);
    EXPECT_NE(head.find("ss:Protected=\"1\">"), std::string::npos);
    EXPECT_NE(head.find("<ProtectObjects>True</ProtectObjects>"), std::string::npos);
    // The number of column elements is checked along with the styled ones, so that a style on a
    // further column cannot slip in unnoticed.
    size_t columns = 0, styled = 0;
    for (size_t c = head.find("<Column "); c != std::string::npos; c = head.find("<Column ", c + 1)) {
      ++columns;
      const std::string column = head.substr(c, head.find("/>", c) - c);
      if (column.find("ss:StyleID=") != std::string::npos) {
        ++styled;
        EXPECT_NE(column.find("ss:Index=\"3\" ss:StyleID=\"ReadWrite\""), std::string::npos);
      }
    }
    EXPECT_EQ(columns, 2u);
    EXPECT_EQ(styled, 1u);
    // Steps off the tag just found; without this, find would return the same place forever.
    ++at;
  }
  EXPECT_EQ(sheets, 2u);
  EXPECT_NE(xml.find("<Style ss:ID=\"ReadWrite\"><Protection ss:Protected=\"0\"/></Style>"), std::string::npos);
  // An empty Protection element leaves the format's default, which is locked. A cell's lock has
  // effect only while its sheet is protected, so the style and ss:Protected on the sheet work
  // together.
  EXPECT_NE(xml.find("<Style ss:ID=\"ReadOnly\"><Borders/><Interior/><NumberFormat/><Protection/></Style>"),
            std::string::npos);
  // No cell or row sets a style of its own.
  EXPECT_EQ(xml.find("<Cell ss:"), std::string::npos);
  // A style on a row or cell takes precedence over that of its column and could lock the Chinese
  // cells again.
  EXPECT_EQ(xml.find("<Row ss:"), std::string::npos);
}

// --- a real client ----------------------------------------------------------

#ifdef _WIN32
TEST_F(ExcelWorkbookTest, LibreOfficeCalcReadsTheWorkbook) {
  GTEST_SKIP() << "LibreOffice Calc is checked on Linux; the workbook's bytes are the same on Windows";
}
#else

// Returns what the command prints to standard output. The exit status is not passed on: a command
// that cannot start or prints nothing gives an empty string, which the callers then see as missing
// cells.
std::string CommandOutput(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

// Replaces the five named entities in a single pass, so "&amp;lt;" becomes "&lt;" and is not
// decoded a second time. Any other reference, a numeric one for instance, stays as it stands.
std::string XmlText(const std::string& xml) {
  static const std::map<std::string, char> kEntities = {
      {"&quot;", '"'}, {"&amp;", '&'}, {"&apos;", '\''}, {"&lt;", '<'}, {"&gt;", '>'}};
  std::string out;
  for (size_t i = 0; i < xml.size(); ++i) {
    bool replaced = false;
    if (xml[i] == '&') {
      for (const auto& [entity, c] : kEntities)
        if (xml.compare(i, entity.size(), entity) == 0) {
          out += c;
          // The loop's own ++i does the last step: for "&amp;" at 0, i becomes 4 here and 5 in the
          // next round.
          i += entity.size() - 1;
          replaced = true;
          break;
        }
    }
    if (!replaced) out += xml[i];
  }
  return out;
}

// The cells of an .xlsx as "Sheet name!A1" -> text, read from its XML.
std::map<std::string, std::string> XlsxCells(const std::string& xlsx) {
  // unzip -p writes the named member to standard output, so nothing is unpacked to disk.
  auto member = [&](const std::string& name) { return CommandOutput("unzip -p '" + xlsx + "' " + name); };
  // An .xlsx keeps its texts in one shared table, and a cell holds only an index into it. The
  // table must therefore be read first, with one string for each <si> in file order.
  std::vector<std::string> strings;
  const std::string shared = member("xl/sharedStrings.xml");
  size_t at = 0;
  while (true) {
    std::string item = Between(shared, at, "<si>", "</si>");
    if (at == std::string::npos) break;
    std::string text;
    // The search goes for "<t" and then for the next ">", so a tag with attributes, such as
    // xml:space, is read as well.
    size_t t = 0;
    while (true) {
      // Runs of rich text each hold a <t> of their own.
      size_t open = item.find("<t", t);
      if (open == std::string::npos) break;
      std::string part = Between(item, open, ">", "</t>");
      if (open == std::string::npos) break;
      text += XmlText(part);
      t = open;
    }
    strings.push_back(text);
  }
  std::map<std::string, std::string> cells;
  const std::string workbook = member("xl/workbook.xml");
  at = 0;
  // Pairs the n-th sheet named in workbook.xml with the member sheetN.xml, and so relies on Calc
  // numbering the members in the order of the sheets.
  for (int sheet = 1;; ++sheet) {
    std::string name = Between(workbook, at, "<sheet name=\"", "\"");
    if (at == std::string::npos) break;
    const std::string xml = member("xl/worksheets/sheet" + std::to_string(sheet) + ".xml");
    size_t c = 0;
    while (true) {
      std::string cell = Between(xml, c, "<c r=\"", "</c>");
      if (c == std::string::npos) break;
      const std::string ref = cell.substr(0, cell.find('"'));
      size_t v = 0;
      std::string value = Between(cell, v, "<v>", "</v>");
      // Only cells that refer to the shared table are kept. A cell without a value is left out of
      // the map, so an empty cell and an absent one look alike to the caller.
      if (v == std::string::npos || cell.find("t=\"s\"") == std::string::npos) continue;
      // at() throws when the index lies outside the table, where [] would read past its end.
      cells[name + "!" + ref] = strings.at(std::stoul(value));
    }
  }
  return cells;
}

TEST_F(ExcelWorkbookTest, LibreOfficeCalcReadsTheWorkbook) {
  PX_REQUIRE_SOFFICE();
  // A missing unzip fails the test here, since XlsxCells would otherwise find no cells and give a
  // misleading list of mismatches.
  ASSERT_EQ(std::system("command -v unzip >/dev/null 2>&1"), 0) << "unzip is missing; scripts/setup.sh installs it";
  // Of these 49998 entries the first two take one and three rows, and the 49995 after them one
  // each, which makes 49999. The first line of the last one is then data row 50000. Below the
  // header that is row 50001 in Calc, with the end row at 50002.
  auto entries = NumberedEntries(kWorkbookRowsPerSheet - 2);
  // Holds all five characters that XML escapes, and a backslash that must come back doubled.
  entries[0] = {"Say \"hi\" & <b> 'ok'? C:\\x41", "你好，世界", "r"};
  // ENG has three lines and CHI two, so the third row has an empty CHI cell. The remark holds two
  // characters outside GBK, which must come back as escapes.
  entries[1] = {"a\rb\nc", "甲\r\n乙", "\xC3\x84\xF0\x9F\x98\x80"};
  // Every control character but tab, CR and LF in its escaped form: with
  // one raw, the file is no XML and Calc would not open it.
  std::string controls;
  // Starts at 1, so NUL is left out; 28 characters remain.
  for (char c = 1; c < 0x20; ++c)
    if (c != '\t' && c != '\r' && c != '\n') controls += c;
  entries[2] = {"c" + controls, "丙\x1F", "\x0B"};
  // Entries 0 and 1 take four rows, so this entry's first row is the last of
  // sheet 1 and its other two begin sheet 2.
  entries.back() = {"first\r\nsecond\r\nthird", "一\r\n二\r\n三", ""};
  // Added after the split entry, to show that numbering goes on normally on sheet 2.
  entries.push_back({"last", "末", ""});
  ASSERT_FALSE(Export(entries).empty());

  const std::string out = dir.File("converted");
  // The profile inside the temporary directory keeps this run apart from the user's settings and
  // from a LibreOffice that is already open. All output goes to soffice.log, which the checks
  // below print on failure.
  const std::string command = "cd '" + dir.Path() + "' && soffice --headless -env:UserInstallation=file://" +
                              dir.File("profile") + " --convert-to xlsx --outdir '" + out + "' '" +
                              dir.File("out.xls") + "' >'" + dir.File("soffice.log") + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(dir.File("soffice.log"));
  // The exit code alone does not show that a file was written.
  ASSERT_TRUE(FileExists(out + "/out.xlsx")) << ReadFileBytes(dir.File("soffice.log"));
  std::map<std::string, std::string> cells = XlsxCells(out + "/out.xlsx");

  // Row numbers are those of Calc, where row 1 is the header: entry 0 is row 2, entry 1 takes rows
  // 3 to 5, and entry 2 is row 6.
  const std::map<std::string, std::string> expected = {
      {"Page 1!A1", "Number"},
      {"Page 1!D1", "Remark00"},
      {"Page 1!A2", "00000000"},
      {"Page 1!B2", "Say \"hi\" & <b> 'ok'? C:\\\\x41"},
      {"Page 1!C2", "你好，世界"},
      {"Page 1!D2", "r"},
      {"Page 1!E2", "ENG_res_is_End!"},
      {"Page 1!A3", "00000001"},
      {"Page 1!B3", "a"},
      {"Page 1!C3", "甲"},
      {"Page 1!D3", "\\xC3\\x84\\xF0\\x9F\\x98\\x80"},
      {"Page 1!E3", "ENG_res_NewLineFlag:[0D]"},
      {"Page 1!B4", "b"},
      {"Page 1!C4", "乙"},
      {"Page 1!E4", "ENG_res_NewLineFlag:[0A]"},
      {"Page 1!B5", "c"},
      {"Page 1!E5", "ENG_res_is_End!"},
      {"Page 1!A6", "00000002"},
      {"Page 1!B6",
       "c\\x01\\x02\\x03\\x04\\x05\\x06\\x07\\x08\\x0B\\x0C\\x0E\\x0F\\x10\\x11\\x12\\x13\\x14"
       "\\x15\\x16\\x17\\x18\\x19\\x1A\\x1B\\x1C\\x1D\\x1E\\x1F"},
      {"Page 1!C6", "丙\\x1F"},
      {"Page 1!D6", "\\x0B"},
      {"Page 1!A50001", "00049997"},
      {"Page 1!B50001", "first"},
      {"Page 1!C50001", "一"},
      {"Page 1!E50001", "ENG_res_NewLineFlag:[0D0A]"},
      {"Page 1!A50002", "kqmrt_All_res_End"},
      {"Page 2!A1", "Number"},
      {"Page 2!B2", "second"},
      {"Page 2!C2", "二"},
      {"Page 2!E2", "ENG_res_NewLineFlag:[0D0A]"},
      {"Page 2!B3", "third"},
      {"Page 2!C3", "三"},
      {"Page 2!E3", "ENG_res_is_End!"},
      {"Page 2!A4", "00049998"},
      {"Page 2!B4", "last"},
      {"Page 2!C4", "末"},
      {"Page 2!A5", "kqmrt_All_res_End"},
  };
  // A missing cell is read as an empty string by [], so it shows up as a mismatch under its
  // reference and the remaining cells are still compared.
  for (const auto& [ref, text] : expected) EXPECT_EQ(cells[ref], text) << ref;
  // Empty cells stay empty: the continued rows have no number, row 5 no CHI.
  for (const char* ref : {"Page 1!A4", "Page 1!A5", "Page 1!C5", "Page 2!A2", "Page 2!A3", "Page 2!D4"})
    EXPECT_EQ(cells.count(ref) ? cells[ref] : "", "") << ref;
  // The 50002 data rows fill one sheet and leave two rows too many, so no third sheet may follow.
  EXPECT_EQ(cells.count("Page 3!A1"), 0u);
}
#endif

}  // namespace
}  // namespace px::test
