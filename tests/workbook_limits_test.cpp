// The bounds of the round trip's reading and writing: workbooks made to
// build too much (long cells, one shared string named in every cell), the
// "_xHHHH_" form of .xlsx texts against the XML workbook's, entities that
// are not read, and the size limits of the dictionaries that functions 40
// to 43 read and write.

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dict/format.h"
#include "dict/string_dict.h"
#include "export/excel_workbook.h"
#include "export/workbook_import.h"
#include "functions/dict_encoding.h"
#include "runner/job.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"
#include "workbook/workbook_reader.h"

namespace px::test {
namespace {

using Texts = std::vector<std::string>;  // ENG, CHI, Remark00

std::vector<Texts> EntriesOf(const std::string& path) {
  PXCStringDict dict;
  std::vector<Texts> entries;
  if (dict.LoadFromTXTFileA(path.c_str(), kMaxUtf8DictFileSize) == 0) return entries;
  for (const StringDictRes& res : dict.View())
    entries.push_back({{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}});
  return entries;
}

std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  out.reserve(piece.size() * times);
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// --- workbooks made in the test ----------------------------------------------------

// Bytes made piece by piece, each piece from `next` (empty at the end): a
// member of a gigabyte is compressed as it is made, never held.
using Pieces = std::function<std::string()>;

Pieces Once(std::string bytes) {
  return [bytes = std::move(bytes), done = false]() mutable {
    if (done) return std::string();
    done = true;
    return std::move(bytes);
  };
}

// `count` pieces, the k-th of them made by piece(k).
Pieces Counted(size_t count, std::function<std::string(size_t)> piece) {
  return [=, k = size_t{0}]() mutable { return k < count ? piece(k++) : std::string(); };
}

Pieces Joined(std::vector<Pieces> parts) {
  return [parts = std::move(parts), at = size_t{0}]() mutable {
    for (; at < parts.size(); ++at) {
      std::string piece = parts[at]();
      if (!piece.empty()) return piece;
    }
    return std::string();
  };
}

struct Generator {
  Pieces next;
  std::string piece;
  size_t at = 0;
};

zip_int64_t Generated(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto& g = *static_cast<Generator*>(state);
  switch (command) {
    case ZIP_SOURCE_OPEN:
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_READ: {
      if (g.at == g.piece.size()) {
        g.piece = g.next();
        g.at = 0;
      }
      const size_t n = std::min(static_cast<size_t>(length), g.piece.size() - g.at);
      std::memcpy(data, g.piece.data() + g.at, n);
      g.at += n;
      return static_cast<zip_int64_t>(n);
    }
    case ZIP_SOURCE_STAT:
      zip_stat_init(static_cast<zip_stat_t*>(data));
      return sizeof(zip_stat_t);
    case ZIP_SOURCE_ERROR:
      return 2 * sizeof(int);
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                            ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      return -1;
  }
}

void WriteZip(const std::string& path, const std::vector<std::pair<std::string, Pieces>>& members) {
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr) << error;
  std::vector<Generator> generators(members.size());
  for (size_t k = 0; k < members.size(); ++k) {
    generators[k].next = members[k].second;
    zip_source_t* source = zip_source_function(zip, Generated, &generators[k]);
    ASSERT_NE(source, nullptr);
    ASSERT_GE(zip_file_add(zip, members[k].first.c_str(), source, ZIP_FL_OVERWRITE), 0) << zip_strerror(zip);
  }
  // The members are made and compressed here.
  ASSERT_EQ(zip_close(zip), 0) << zip_strerror(zip);
}

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// A one-sheet .xlsx ("Page 1") with these shared strings (each an <si>'s
// content; none: no such part) and this <sheetData> content; `doctype`
// opens both parts.
void WriteXlsx(const std::string& path, const std::vector<std::string>& shared, Pieces rows,
               const std::string& doctype = "") {
  std::string rels =
      "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
      "<Relationship Id=\"rId1\" Type=\"" +
      kRels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>";
  if (!shared.empty())
    rels += "<Relationship Id=\"rId2\" Type=\"" + kRels + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  rels += "</Relationships>";
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doctype;
  std::string sst = declaration + "<sst xmlns=\"" + kMain + "\">";
  for (const std::string& item : shared) sst += "<si>" + item + "</si>";
  sst += "</sst>";
  std::vector<std::pair<std::string, Pieces>> members = {
      {"_rels/.rels", Once("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                           "<Relationship Id=\"rId1\" Type=\"" +
                           kRels +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/>"
                           "</Relationships>")},
      {"xl/workbook.xml", Once("<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels +
                               "\"><sheets><sheet name=\"Page 1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>")},
      {"xl/_rels/workbook.xml.rels", Once(rels)},
      {"xl/worksheets/sheet1.xml", Joined({Once(declaration + "<worksheet xmlns=\"" + kMain + "\"><sheetData>"),
                                           std::move(rows), Once("</sheetData></worksheet>")})},
  };
  if (!shared.empty()) members.push_back({"xl/sharedStrings.xml", Once(sst)});
  WriteZip(path, members);
}

// Cells of an .xlsx row: a text typed in place, and a shared string.
std::string Inline(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}
std::string Shared(const std::string& ref, size_t index) {
  return "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(index) + "</v></c>";
}
std::string XRow(uint32_t r, const std::string& cells) {
  return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>";
}
std::string XHeader() {
  return XRow(1, Inline("A1", "Number") + Inline("B1", "English") + Inline("C1", "Chinese") + Inline("D1", "Remark00"));
}
// The row of a whole entry whose column B and C cells are given.
std::string XEntry(uint32_t r, uint32_t entry, const std::string& b, const std::string& c = "") {
  const std::string n = std::to_string(r);
  return XRow(r, Inline("A" + n, Format("%08u", entry)) + b + c + Inline("E" + n, "ENG_res_is_End!"));
}
// The same with texts typed in place.
std::string XTexts(uint32_t r, uint32_t entry, const std::string& eng, const std::string& chi = "") {
  const std::string n = std::to_string(r);
  return XEntry(r, entry, Inline("B" + n, eng), Inline("C" + n, chi));
}
std::string XEnd(uint32_t r) { return XRow(r, Inline("A" + std::to_string(r), "kqmrt_All_res_End")); }

// The same for XML Spreadsheet 2003.
std::string Cell2003(const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; }
std::string Book2003(const std::string& rows, const std::string& doctype = "") {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>" + doctype +
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Page 1\"><Table><Row>" +
         Cell2003("Number") + Cell2003("English") + Cell2003("Chinese") + Cell2003("Remark00") + "</Row>" + rows +
         "<Row>" + Cell2003("kqmrt_All_res_End") + "</Row></Table></Worksheet></Workbook>";
}
std::string Entry2003(uint32_t entry, const std::string& eng, const std::string& chi = "") {
  return "<Row>" + Cell2003(Format("%08u", entry)) + Cell2003(eng) + Cell2003(chi) + Cell2003("") +
         Cell2003("ENG_res_is_End!") + "</Row>";
}

struct Outcome {
  RunOutcome outcome;
  ScriptedPort port;
};

Outcome RunJobOn(const FunctionJob& function, const std::string& input, const std::string& output,
                 const std::string& dict02 = "") {
  Outcome o;
  o.port.dict01 = input;
  o.port.dict02 = dict02;
  o.port.savePath = output;
  JobContext context;
  context.port = &o.port;
  RunJob(context, function);
  o.outcome = context.outcome.load();
  return o;
}

Outcome Run43(const std::string& workbook, const std::string& output) {
  Outcome o;
  o.port.dict01 = workbook;
  o.port.savePath = output;
  JobContext context;
  context.port = &o.port;
  RunNow(Worker{"43"}, context);
  o.outcome = context.outcome.load();
  return o;
}

// Expects the run refused with `line` ("工作表…第N行：…"), in the box and the
// log, and nothing written.
void ExpectRefusedAt(const Outcome& run, const std::string& workbook, const std::string& output,
                     const std::string& line) {
  EXPECT_EQ(run.outcome, RunOutcome::Failed);
  const std::vector<Message> errors = run.port.MessagesWithCaption("错误");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].text, "文件：" + workbook + "\n\n" + line);
  EXPECT_EQ(run.port.log, line + "\r\n");
  EXPECT_FALSE(FileExists(output));
}

const std::string kCellTooLong = "列单元格的字符数量大于32767个！Excel单个格子中最多保存32767个字符！";

// --- workbooks that would build too much ------------------------------------------

// `count` bytes of the letter 'a', a megabyte at a time.
Pieces Letters(size_t count) {
  static constexpr size_t kPiece = 1 << 20;
  return Counted((count + kPiece - 1) / kPiece,
                 [count](size_t k) { return std::string(std::min(kPiece, count - k * kPiece), 'a'); });
}

// A header row, then `rows` entries whose ENG is shared string 0.
Pieces SharedInEveryRow(size_t rows) {
  return Joined({Once(XHeader()), Counted(rows, [](size_t k) {
                   const auto r = static_cast<uint32_t>(k + 2);
                   return XEntry(r, r - 2, Shared("B" + std::to_string(r), 0));
                 })});
}

TEST(WorkbookBoundsTest, AWorkbookThatWouldBuildTooMuchIsRefusedAtItsRow) {
  TempDir dir;
  struct Case {
    const char* what;
    std::vector<std::string> shared;
    Pieces rows;
    std::string line;
  };
  std::vector<Case> cases;
  // Rows 2 to 60001 name one shared string of 20000 characters: a
  // dictionary of 3.6 GB from a package of some hundred kilobytes. Each
  // entry takes 161 marker bytes and 60000 of text, and 300000000 bytes hold
  // 4986 of them with 37254 bytes to spare for the header: the 4987th, in
  // row 4988, passes the limit.
  cases.push_back({"one shared string in every row",
                   {"<t>" + Repeat("中", 20000) + "</t>"},
                   SharedInEveryRow(60000),
                   "工作表“Page 1”第4988行：到这一行，输出的字典文件已经大于300000000字节的上限！"});
  cases.push_back({"a cell of 100 MB typed in place",
                   {},
                   Joined({Once(XHeader() + XTexts(2, 0, "a") + "<row r=\"3\">" + Inline("A3", "00000001") +
                                "<c r=\"C3\" t=\"inlineStr\"><is><t>"),
                           Letters(100'000'000), Once("</t></is></c></row>" + XEnd(4))}),
                   "工作表“Page 1”第3行：C" + kCellTooLong});
  cases.push_back({"a shared string of 40000 characters",
                   {"<t>a</t>", "<t>" + Repeat("b", 40000) + "</t>"},
                   Once(XHeader() + XTexts(2, 0, "a") + XEntry(3, 1, Shared("B3", 0), Shared("D3", 1)) + XEnd(4)),
                   "工作表“Page 1”第3行：D" + kCellTooLong});
  cases.push_back({"a number of a million digits",
                   {},
                   Once(XHeader() + XEntry(2, 0, "<c r=\"B2\"><v>" + Repeat("1", 1'000'000) + "</v></c>") + XEnd(3)),
                   "工作表“Page 1”第2行：B" + kCellTooLong});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string book = dir.File("book.xlsx");
    WriteXlsx(book, c.shared, std::move(c.rows));
    ExpectRefusedAt(Run43(book, dir.File("out.txt")), book, dir.File("out.txt"), c.line);
  }

  // An XML workbook's cells are measured the same way.
  const std::string xml = dir.File("book.xml");
  WriteFileBytes(xml, Book2003(Entry2003(0, "a") + Entry2003(1, "b", Repeat("中", 32768))));
  ExpectRefusedAt(Run43(xml, dir.File("out.txt")), xml, dir.File("out.txt"), "工作表“Page 1”第3行：C" + kCellTooLong);
}

TEST(WorkbookBoundsTest, ACellIsMeasuredAsExcelMeasuresIt) {
  // Excel counts UTF-16 code units: a character beyond U+FFFF counts two,
  // "_xHHHH_" in an .xlsx one, and 32767 fit in a cell. Function 40's
  // escapes count as what they stand for: its cells never stand for more.
  struct Case {
    std::string text;  // as written in the cell
    bool fits;
    bool xlsxOnly;
  };
  const Case cases[] = {
      {Repeat("a", 32767), true, false},
      {Repeat("a", 32768), false, false},
      {Repeat("中", 32767), true, false},
      {Repeat("中", 32768), false, false},
      {Repeat("😀", 16383) + "a", true, false},
      {Repeat("😀", 16384), false, false},
      {Repeat("&amp;", 32767), true, false},
      {Repeat("&amp;", 32768), false, false},
      {Repeat("\\\\", 32767), true, false},
      {Repeat("\\\\", 32768), false, false},
      {Repeat("\\xE4\\xB8\\xAD", 32767), true, false},
      {Repeat("\\xE4\\xB8\\xAD", 32768), false, false},
      {Repeat("_x000A_", 32767), true, true},
      {Repeat("_x000A_", 32768), false, true},
      {Repeat("_xD83D__xDE00_", 16383) + "_x0041_", true, true},
      {Repeat("_xD83D__xDE00_", 16384), false, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    for (const bool xlsx : {false, true}) {
      if (c.xlsxOnly && !xlsx) continue;
      SCOPED_TRACE(std::string(xlsx ? "xlsx: " : "xml: ") + c.text.substr(0, 14) +
                   Format("... (%zu bytes)", c.text.size()));
      const std::string path = dir.File(xlsx ? "book.xlsx" : "book.xml");
      if (xlsx) {
        WriteXlsx(path, {}, Once(XHeader() + XTexts(2, 0, c.text) + XEnd(3)));
      } else {
        WriteFileBytes(path, Book2003(Entry2003(0, c.text)));
      }
      PXCStringDict store;
      WorkbookEntries entries(store);
      std::string why;
      const WorkbookRead read = ReadWorkbook(path, entries, &why);
      if (c.fits) {
        EXPECT_EQ(read, WorkbookRead::kDone) << why << entries.FaultReason();
        EXPECT_TRUE(entries.Finish());
      } else {
        EXPECT_EQ(read, WorkbookRead::kStoppedBySink) << why;
        EXPECT_EQ(entries.FaultRow(), 2u);
        EXPECT_EQ(entries.FaultReason(), "B" + kCellTooLong);
      }
    }
  }
}

TEST(WorkbookBoundsTest, SharedStringsAreHeldNoFurtherThanTheLimit) {
  TempDir dir;
  const std::string path = dir.File("book.xlsx");
  // A hundred strings of 1000 bytes, none of them used.
  WriteXlsx(path, std::vector<std::string>(100, "<t>" + Repeat("x", 1000) + "</t>"),
            Once(XHeader() + XTexts(2, 0, "a") + XEnd(3)));
  for (const uint64_t limit : {uint64_t{200'000}, uint64_t{50'000}}) {
    SCOPED_TRACE(limit);
    PXCStringDict store;
    WorkbookEntries entries(store, limit);
    std::string why;
    const WorkbookRead read = ReadWorkbook(path, entries, &why);
    if (limit == 200'000) {
      EXPECT_EQ(read, WorkbookRead::kDone) << why;
      EXPECT_TRUE(entries.Finish());
    } else {
      EXPECT_EQ(read, WorkbookRead::kStoppedBySink);
      EXPECT_EQ(entries.FaultRow(), 0u);
      EXPECT_EQ(entries.FaultReason(), "共享字符串（xl/sharedStrings.xml）大于 50000 字节的上限。");
    }
  }
}

// Workbooks that are small but would be read without end: sheets that all
// name one part, empty rows past the end row, more XML than a dictionary
// within the limit is ever exported to.
TEST(WorkbookBoundsTest, AWorkbookIsReadOncePartByPartAndNoFurtherThanItsBounds) {
  TempDir dir;
  const std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + kMain + "\"><sheetData>" +
                            XHeader() + XTexts(2, 0, "a") + XEnd(3) + "</sheetData></worksheet>";
  // 2000 sheets, every one of them the same part.
  std::string sheets;
  for (int k = 1; k <= 2000; ++k) sheets += Format("<sheet name=\"Page %d\" sheetId=\"%d\" r:id=\"rId1\"/>", k, k);
  const std::string many = dir.File("many.xlsx");
  WriteZip(many, {{"_rels/.rels", Once("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                                       "relationships\"><Relationship Id=\"rId1\" Type=\"" +
                                       kRels + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>")},
                  {"xl/workbook.xml", Once("<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels + "\"><sheets>" +
                                           sheets + "</sheets></workbook>")},
                  {"xl/_rels/workbook.xml.rels",
                   Once("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" +
                        kRels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>")},
                  {"xl/worksheets/sheet1.xml", Once(sheet)}});
  {
    const Outcome run = Run43(many, dir.File("out.txt"));
    EXPECT_EQ(run.outcome, RunOutcome::Failed);
    EXPECT_EQ(run.port.log, "xlsx 文件中的 xl/worksheets/sheet1.xml 被引用了不止一次。\r\n");
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
  }

  // Two million empty rows after the end row: the rows of a sheet are
  // counted, empty or not, and Excel's bound is passed at its 1048577th.
  const std::string empty = dir.File("empty.xlsx");
  WriteXlsx(empty, {}, Joined({Once(XHeader() + XTexts(2, 0, "a") + XEnd(3)), Counted(2000, [](size_t) {
                                 return Repeat("<row/>", 1000);
                               })}));
  ExpectRefusedAt(Run43(empty, dir.File("out.txt")), empty, dir.File("out.txt"),
                  "工作表“Page 1”第1048577行：工作表的行数大于1048576行（Excel 工作表最多的行数）。");
  // Those the sheet may hold are passed over, as before.
  const std::string fewer = dir.File("fewer.xlsx");
  WriteXlsx(fewer, {}, Joined({Once(XHeader() + XTexts(2, 0, "a") + XEnd(3)), Counted(1000, [](size_t) {
                                 return Repeat("<row/>", 1000);
                               })}));
  EXPECT_EQ(Run43(fewer, dir.File("out.txt")).outcome, RunOutcome::Completed);

  // The XML of every part counts against one bound: 16 bytes for each byte
  // that the output may take, and a megabyte for the fixed parts. Two
  // megabytes of elements that the reader passes over pass the bound of a
  // 1000-byte output; the same as an XML workbook is refused before it is
  // read.
  const std::string padded = dir.File("padded.xlsx");
  WriteXlsx(padded, {}, Joined({Counted(2000, [](size_t) { return Repeat("<x/>", 250); }), Once(XHeader() + XEnd(2))}));
  const std::string padded2003 = dir.File("padded.xml");
  WriteFileBytes(padded2003, Book2003(Repeat("<x/>", 500'000)));
  for (const std::string& path : {padded, padded2003}) {
    SCOPED_TRACE(path);
    PXCStringDict store;
    WorkbookEntries entries(store, 1000);
    std::string why;
    EXPECT_EQ(ReadWorkbook(path, entries, &why), WorkbookRead::kStoppedBySink) << why;
    EXPECT_EQ(entries.FaultRow(), 0u);
    EXPECT_EQ(entries.FaultReason(), "工作簿的 XML 共大于 1064576 字节，不是导出的工作簿。");
    // Within a bound that holds it, the same workbook is read to its end.
    PXCStringDict roomy;
    WorkbookEntries within(roomy, 1'000'000);
    EXPECT_NE(ReadWorkbook(path, within, &why), WorkbookRead::kStoppedBySink) << within.FaultReason();
  }
}

#ifndef _WIN32
// Under a bound on the address space, the program either refuses what
// passes its bounds, as it reads (a cell of a gigabyte, which the old reader
// held three times over as it grew), or, running out of memory on the way
// (a dictionary of 300 MB in 250 MB), says so: status 1, nothing written,
// never an abort.
TEST(WorkbookBoundsTest, UnderAMemoryBoundTheProgramRefusesRatherThanAborts) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the bound allows";
#endif
  TempDir dir;
  WriteXlsx(dir.File("cell.xlsx"), {},
            Joined({Once(XHeader() + "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>"), Letters(1'000'000'000),
                    Once("</t></is></c></row>")}));
  WriteXlsx(dir.File("bomb.xlsx"), {"<t>" + Repeat("a", 20000) + "</t>"}, SharedInEveryRow(60000));
  struct Case {
    const char* book;
    const char* kilobytes;
    std::string message;
  };
  const Case cases[] = {
      {"cell.xlsx", "1000000", "工作表“Page 1”第2行：B" + kCellTooLong},
      {"bomb.xlsx", "250000", "[错误] 内存不足，无法完成本次运行。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.book);
    const ProgramResult run = RunProgram("/bin/sh",
                                         {"-c", std::string("ulimit -v ") + c.kilobytes + " && exec '" + PXDICT_CLI +
                                                    "' run 43 --dict01 " + c.book + " --output out.txt --yes"},
                                         dir.Path());
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
  }
}
#endif

// --- "_xHHHH_" in .xlsx cells -----------------------------------------------------------

TEST(WorkbookEscapesTest, XlsxEscapesGiveWhatTheXmlWorkbookGivesForTheSameText) {
  struct Case {
    std::string xlsx;  // the cell as an .xlsx writes it
    std::string xml;   // the same text in an XML workbook
    std::string text;  // the entry's text
  };
  const Case cases[] = {
      // A zero character ends no text: it stays in the form "\x00", as in an
      // XML workbook, which cannot hold one at all.
      {"before_x0000_after", "before\\x00after", "before\\x00after"},
      {"_x0000__x0000_", "\\x00\\x00", "\\x00\\x00"},
      {"_x0001_ _x001F_", "\\x01 \\x1F", "\x01 \x1F"},
      {"tab_x0009_", "tab&#9;", "tab\t"},
      {"a_x000D__x000A_b", "a&#13;&#10;b", "a\r\nb"},
      {"_x0041__x4e2d_", "A中", "A中"},
      {"_xD83D__xDE00_", "&#x1F600;", "😀"},
      {"_x005F_x0041_", "_x0041_", "_x0041_"},
      {"_xD83D_ _x00_ _xZZZZ_", "_xD83D_ _x00_ _xZZZZ_", "_xD83D_ _x00_ _xZZZZ_"},
      {"\\x00 \\xC3\\xA9 \\\\", "\\x00 \\xC3\\xA9 \\\\", "\\x00 é \\"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.xlsx);
    WriteXlsx(dir.File("book.xlsx"), {}, Once(XHeader() + XTexts(2, 0, "e", c.xlsx) + XEnd(3)));
    WriteFileBytes(dir.File("book.xml"), Book2003(Entry2003(0, "e", c.xml)));
    ASSERT_EQ(Run43(dir.File("book.xlsx"), dir.File("x.txt")).outcome, RunOutcome::Completed);
    ASSERT_EQ(Run43(dir.File("book.xml"), dir.File("y.txt")).outcome, RunOutcome::Completed);
    EXPECT_EQ(EntriesOf(dir.File("x.txt")), (std::vector<Texts>{{"e", c.text, ""}}));
    EXPECT_EQ(EntriesOf(dir.File("y.txt")), EntriesOf(dir.File("x.txt")));
  }
}

// --- entities whose text is not read ----------------------------------------------------

TEST(WorkbookEntitiesTest, AnEntityLeftUnreadIsAWarningNamingSheetAndRow) {
  const std::string external = "<!DOCTYPE x [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>";
  const std::string warning =
      "警告：工作表“Page 1”第%u行：单元格中引用的外部实体（或未定义的实体）没有读入，它的文字不在读出的资源中。\r\n";
  auto warnings = [&](std::vector<unsigned> rows) {
    std::string out;
    for (unsigned r : rows) out += Format(warning.c_str(), r);
    return out;
  };
  std::string twelve;
  std::vector<Texts> twelveEntries;
  for (uint32_t i = 0; i < 12; ++i) {
    twelve += Entry2003(i, "&x;t");
    twelveEntries.push_back({"t", "", ""});
  }
  TempDir dir;
  const std::string xml = dir.File("book.xml"), xlsx = dir.File("book.xlsx");
  struct Case {
    const char* what;
    std::string book;
    std::function<void()> write;
    std::vector<Texts> entries;
    std::string warnings;
  };
  const Case cases[] = {
      {"an external entity in an XML workbook",
       xml,
       [&] { WriteFileBytes(xml, Book2003(Entry2003(0, "a") + Entry2003(1, "b&x;c", "&x;"), external)); },
       {{"a", "", ""}, {"bc", "", ""}},
       warnings({3})},
      {"an undeclared entity beside an external DTD",
       xml,
       [&] { WriteFileBytes(xml, Book2003(Entry2003(0, "a&y;"), "<!DOCTYPE x SYSTEM \"book.dtd\">")); },
       {{"a", "", ""}},
       warnings({2})},
      {"rows past the tenth are counted", xml, [&] { WriteFileBytes(xml, Book2003(twelve, external)); }, twelveEntries,
       warnings({2, 3, 4, 5, 6, 7, 8, 9, 10, 11}) + "警告：共有12行的单元格缺少实体的文字，以上只列出前10行。\r\n"},
      {"an external entity in an .xlsx's shared string, used twice",
       xlsx,
       [&] {
         WriteXlsx(xlsx, {"<t>s&x;</t>"},
                   Once(XHeader() + XTexts(2, 0, "a") + XEntry(3, 1, "", Shared("C3", 0)) +
                        XEntry(4, 2, Shared("B4", 0)) + XEnd(5)),
                   external);
       },
       {{"a", "", ""}, {"", "s", ""}, {"s", "", ""}},
       warnings({3, 4})},
      {"an external entity typed in place in an .xlsx",
       xlsx,
       [&] { WriteXlsx(xlsx, {}, Once(XHeader() + XTexts(2, 0, "a&x;b") + XEnd(3)), external); },
       {{"ab", "", ""}},
       warnings({2})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.write();
    const Outcome run = Run43(c.book, dir.File("out.txt"));
    ASSERT_EQ(run.outcome, RunOutcome::Completed) << run.port.log;
    // Under the count line, where a dictionary's load warnings are.
    EXPECT_EQ(run.port.log.substr(0, run.port.log.find("整理")),
              Format("资源数量：%zu\r\n", c.entries.size()) + c.warnings);
    EXPECT_EQ(EntriesOf(dir.File("out.txt")), c.entries);
  }
}

// --- the size limits of the round trip's dictionaries -------------------------------------

TEST(RoundTripLimitsTest, TheUtf8SideOfTheRoundTripHasTheLargerLimit) {
  EXPECT_EQ(kExcelWorkbook.spec.loadLimit, kMaxUtf8DictFileSize);
  EXPECT_EQ(kUtf8ToGbkDict.spec.loadLimit, kMaxUtf8DictFileSize);
  EXPECT_EQ(kGbkToUtf8Dict.spec.loadLimit, kMaxDictFileSize);
  EXPECT_EQ(OutputLimit(kGbkToUtf8Dict.spec), kMaxUtf8DictFileSize);
  EXPECT_EQ(OutputLimit(kUtf8ToGbkDict.spec), kMaxDictFileSize);
  EXPECT_EQ(OutputLimit(kWorkbookImport.spec), kMaxUtf8DictFileSize);

  // A function loads up to its own limit, and names it when refusing.
  TempDir dir;
  WriteFileBytes(dir.File("dict.txt"), DictBytes({{"a", "甲", ""}}));
  const uint64_t size = ReadFileBytes(dir.File("dict.txt")).size();
  FunctionJob export40 = kExcelWorkbook;
  export40.spec.loadLimit = size;
  EXPECT_EQ(RunJobOn(export40, dir.File("dict.txt"), dir.File("book.xls")).outcome, RunOutcome::Completed);
  export40.spec.loadLimit = size - 1;
  const Outcome refused = RunJobOn(export40, dir.File("dict.txt"), dir.File("other.xls"));
  EXPECT_EQ(refused.outcome, RunOutcome::Failed);
  EXPECT_NE(
      refused.port.log.find(Format("文件大于 %llu 字节的上限（%llu 字节）", static_cast<unsigned long long>(size - 1),
                                   static_cast<unsigned long long>(size))),
      std::string::npos)
      << refused.port.log;
  EXPECT_FALSE(FileExists(dir.File("other.xls")));
}

TEST(RoundTripLimitsTest, AConversionThatWouldPassItsOutputLimitWritesNothing) {
  // Enough entries for several batches on both composing threads; GBK's
  // two-byte characters grow to three bytes in UTF-8, the euro sign (0x80)
  // from one to three.
  std::vector<Entry> gbk, utf8;
  for (int i = 0; i < 20000; ++i) {
    gbk.push_back({Format("line %d \x80", i), "\xC4\xE3\xBA\xC3", i % 3 == 0 ? "r" : ""});
    utf8.push_back({Format("line %d €", i), "你好", i % 3 == 0 ? "r" : ""});
  }
  struct Case {
    const FunctionJob* function;
    std::vector<Entry>* entries;
    const char* what;
  };
  const Case cases[] = {{&kGbkToUtf8Dict, &gbk, "41"}, {&kUtf8ToGbkDict, &utf8, "42"}};
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFileBytes(dir.File("in.txt"), DictBytes(*c.entries));
    FunctionJob function = *c.function;
    function.spec.outputLimit = 0;
    ASSERT_EQ(RunJobOn(function, dir.File("in.txt"), dir.File("whole.txt")).outcome, RunOutcome::Completed);
    const std::string whole = ReadFileBytes(dir.File("whole.txt"));

    function.spec.outputLimit = whole.size();
    ASSERT_EQ(RunJobOn(function, dir.File("in.txt"), dir.File("fits.txt")).outcome, RunOutcome::Completed);
    EXPECT_EQ(ReadFileBytes(dir.File("fits.txt")), whole);

    function.spec.outputLimit = whole.size() - 1;
    const Outcome refused = RunJobOn(function, dir.File("in.txt"), dir.File("out.txt"));
    EXPECT_EQ(refused.outcome, RunOutcome::Failed);
    const std::string message =
        Format("转换后的字典文件大于%zu字节的上限，无法再载入，没有输出文件！\r\n", whole.size() - 1);
    const std::vector<Message> errors = refused.port.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, message);
    EXPECT_TRUE(refused.port.log.ends_with(message)) << refused.port.log;
    EXPECT_FALSE(FileExists(dir.File("out.txt")));
  }
}

TEST(RoundTripLimitsTest, FortyThreeStopsAtTheRowWhereItsOutputPassesTheLimit) {
  TempDir dir;
  // The last entry runs over two rows; its second row brings the bytes that
  // pass the limit.
  const std::string book = dir.File("book.xlsx");
  WriteXlsx(book, {},
            Once(XHeader() + XTexts(2, 0, "a", "甲") +
                 XRow(3, Inline("A3", "00000001") + Inline("B3", "b") + Inline("E3", "ENG_res_NewLineFlag:[0D0A]")) +
                 XRow(4, Inline("B4", "c") + Inline("C4", "乙") + Inline("E4", "ENG_res_is_End!")) + XEnd(5)));
  FunctionJob import43 = kWorkbookImport;
  import43.spec.outputLimit = 0;
  ASSERT_EQ(RunJobOn(import43, book, dir.File("whole.txt")).outcome, RunOutcome::Completed);
  const std::string whole = ReadFileBytes(dir.File("whole.txt"));
  EXPECT_EQ(EntriesOf(dir.File("whole.txt")), (std::vector<Texts>{{"a", "甲", ""}, {"b\r\nc", "\r\n乙", ""}}));

  import43.spec.outputLimit = whole.size();
  ASSERT_EQ(RunJobOn(import43, book, dir.File("fits.txt")).outcome, RunOutcome::Completed);
  EXPECT_EQ(MaskTimes(ReadFileBytes(dir.File("fits.txt"))), MaskTimes(whole));

  import43.spec.outputLimit = whole.size() - 1;
  ExpectRefusedAt(RunJobOn(import43, book, dir.File("out.txt")), book, dir.File("out.txt"),
                  Format("工作表“Page 1”第4行：到这一行，输出的字典文件已经大于%zu字节的上限！", whole.size() - 1));
}

}  // namespace
}  // namespace px::test
