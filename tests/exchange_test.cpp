// Functions 51 and 52: a dictionary out to PO, XLIFF and TMX and back, byte
// for byte; edits made in a file come back as edits, damage as refusals that
// name the units.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "export/exchange_text.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

// Runs function 51 to write a dictionary as an exchange file and function 52 to read such a file
// back into a dictionary, both through a scripted port in place of a user. Entries go from a
// vector to source_, from there to out.po, out.xlf or out.tmx, then to back_, which is loaded
// again and compared with what went in. Several tests change the exchange file between the two
// runs, so each step relies on the file the one before it left on disk. Dictionary texts are GBK
// and appear as byte escapes, while exchange files and messages are UTF-8 and appear as plain
// characters. The last test needs no worker and checks the control pictures directly against the
// codec.
const char* const kFormats[] = {"po", "xlf", "tmx"};

bool operator==(const Entry& a, const Entry& b) { return a.eng == b.eng && a.chi == b.chi && a.remark00 == b.remark00; }

// A file that does not load gives an empty list, so ExpectSameEntries reports it as a difference
// in size. Each text is built from its pointer and length, not up to a terminator, so the
// comparison covers all the bytes that were loaded.
std::vector<Entry> EntriesOf(const std::string& path) {
  PXCStringDict dict;
  std::vector<Entry> entries;
  if (dict.LoadFromTXTFileA(path.c_str()) == 0) return entries;
  for (const StringDictRes& res : dict.View())
    entries.push_back({{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}});
  return entries;
}

void ExpectSameEntries(const std::vector<Entry>& actual, const std::vector<Entry>& expected) {
  // Stops before the loop could index past the shorter list. An ASSERT leaves only this helper:
  // the calling test is marked as failed but goes on.
  ASSERT_EQ(actual.size(), expected.size());
  for (size_t i = 0; i < actual.size(); ++i)
    EXPECT_TRUE(actual[i] == expected[i]) << "entry " << i << " differs: [" << actual[i].eng << "] [" << actual[i].chi
                                          << "] [" << actual[i].remark00 << "]";
}

// Keeps the port together with the result, because the tests read its messages, log and summaries
// after the run is over.
struct Outcome {
  RunOutcome outcome;
  ScriptedPort port;
};

// The meaning of the two paths depends on the function: 51 takes the dictionary as dict01 and no
// dict02, while 52 takes the exchange file as dict01 and the reference dictionary, or an empty
// string for none, as dict02.
Outcome RunWorker(const char* number, const std::string& dict01, const std::string& dict02, const std::string& output) {
  Outcome result;
  result.port.dict01 = dict01;
  result.port.dict02 = dict02;
  result.port.savePath = output;
  JobContext context;
  // The context only points at the port inside result, so result must outlive the run.
  context.port = &result.port;
  RunNow(Worker{number}, context);
  result.outcome = context.outcome.load();
  return result;
}

// Takes the last message whatever its caption, or an empty text when there was none, so it can be
// streamed into any failure report.
std::string ErrorText(const Outcome& r) { return r.port.messages.empty() ? "" : r.port.messages.back().text; }

// Every byte that a format must carry in a form of its own, and texts that
// look like the formats' or the dictionary's own syntax.
std::vector<Entry> AwkwardEntries() {
  // Holds 32 bytes: 0x01 to 0x1F and 0x7F. Zero is left out.
  std::string controls;
  for (int b = 1; b < 0x20; ++b) controls += static_cast<char>(b);
  controls += '\x7F';
  std::string big;
  while (big.size() < 100000) big += "Line\r\n\xD6\xD0\t<&>\"'\\n\x01 ";
  // The piece is 18 bytes long, so the loop stops at 5556 * 18 = 100008 and the cut leaves 10
  // bytes of the last piece, ending after "<". The two-byte character at bytes 7 and 8 stays
  // whole; another length or piece could leave a lone lead byte, which function 51 refuses.
  big.resize(100000);
  // In the entry of marker lines, no text has its own section's end marker on a line of its own,
  // since the load would cut the text there. Two entries have an empty CHI, which matters for the
  // TMX counts.
  return {
      {"CR\ronly", "\xBB\xD8\r\xB3\xB5", "r\r"},
      {"LF\nonly", "\xBB\xBB\n\xD0\xD0", "a\nb"},
      {"CR LF\r\nline\r\n", "\xB5\xDA\xD2\xBB\r\n\r\n", "\r\n"},
      {"\ttab\t", "\t\xD6\xC6\t", "\t"},
      {controls, "\xBF\xD8" + controls, controls},
      {"literal \\n, \\t, \\\\ and \\\"", "\\n", "\\x41 \\001"},
      {"kqmrt_res_CHI_End\r\nkqmrt_res_Remark00_Start", "kqmrt_res_ENG_End x",
       "kqmrt_res_CHI_Start\r\nkqmrt_res_All_End"},
      {"msgid \"x\"\nmsgstr \"\"", "#. comment", "#, fuzzy\n\"quoted\""},
      {"<b>&amp;</b> \"q\" 'a' ]]> &#13; <![CDATA[", "<>&\"'", "</note><note>"},
      {"\x80 \x81\x40 \xFE\x4F \xA1\xA1 \xA6\xF0", "\x81\x40\xFE\x4F\x80", "\xA1\xA1"},
      {"", "", ""},
      {"only ENG", "", ""},
      {"", "\xD6\xD0", "only CHI and a remark"},
      {big, big, big},
      {"  blanks  ", "  ", " lead\n\n  trail  \n"},
  };
}

class ExchangeTest : public ::testing::Test {
 protected:
  // Leaves the entries in source_, where the tests find them as the reference for function 52. A
  // second call overwrites both source_ and the exchange file, which undoes any edit made to it.
  std::string Export(const std::vector<Entry>& entries, const char* extension) {
    WriteFileBytes(source_, DictBytes(entries));
    const std::string out = dir_.File(std::string("out.") + extension);
    const Outcome r = RunWorker("51", source_, "", out);
    // An ASSERT cannot be used in a function that returns a value, so a failed export is recorded
    // here and the path is returned all the same.
    EXPECT_EQ(r.outcome, RunOutcome::Completed) << ErrorText(r);
    return out;
  }

  // Must stay ahead of the two paths below: members are initialised in the order of declaration,
  // and both ask dir_ for their names.
  TempDir dir_;
  std::string source_ = dir_.File("source.txt");
  std::string back_ = dir_.File("back.txt");
};

TEST_F(ExchangeTest, EveryFormatComesBackByteForByte) {
  const std::vector<Entry> entries = AwkwardEntries();
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    const std::string file = Export(entries, format);
    const Outcome r = RunWorker("52", file, source_, back_);
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << ErrorText(r);
    // With the reference all 15 entries are expected even from TMX: the two without a CHI have no
    // unit there and come from source_.
    ExpectSameEntries(EntriesOf(back_), entries);
    size_t units = 0;
    // The condition groups as (not tmx, or CHI not empty) ? 1 : 0, which gives 15 units for PO and
    // XLIFF and 13 for TMX.
    for (const Entry& e : entries) units += std::string(format) != "tmx" || !e.chi.empty() ? 1u : 0u;
    EXPECT_EQ(r.port.summaries.back(), "结果：读入 " + std::to_string(units) + " 个单元，CHI有改动 0 个。\r\n");

    // Without the reference the texts still come back whole, in the file's
    // order; TMX holds only the entries with a CHI.
    const Outcome alone = RunWorker("52", file, "", back_);
    ASSERT_EQ(alone.outcome, RunOutcome::Completed) << ErrorText(alone);
    EXPECT_NE(alone.port.log.find("没有指定字典02"), std::string::npos);
    std::vector<Entry> expected;
    for (const Entry& e : entries)
      if (std::string(format) != "tmx" || !e.chi.empty()) expected.push_back(e);
    ExpectSameEntries(EntriesOf(back_), expected);
  }
}

// A text written by hand into a file of function 51's, as a client would
// change it.
void Replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = ReadFileBytes(path);
  // Only the first match is changed, so the text must single out its place. An empty msgstr, for
  // instance, is given together with its msgid.
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  WriteFileBytes(path, bytes);
}

// A unit's number is the entry's index from 0 in eight digits: Open is 00000000 and Load is
// 00000003. Quit and Load have no CHI and so no unit in TMX.
const std::vector<Entry> kSmall = {
    {"Open", "\xB4\xF2\xBF\xAA", "menu"}, {"Quit", "", ""}, {"Save", "\xB1\xA3\xB4\xE6", ""}, {"Load", "", "r"}};

TEST_F(ExchangeTest, EditsComeBackAsEditsAndMissingUnitsKeepTheReference) {
  // 保存 becomes 存盘, and Quit gets 退出; the first unit is removed.
  const struct {
    const char* format;
    // An empty quitFrom skips that edit, as TMX has no unit for Quit. Only the PO case removes the
    // first unit; the other two add an attribute or an empty element to it, which must change
    // nothing.
    std::string saveFrom, saveTo, quitFrom, quitTo, firstFrom, firstTo;
    bool warnsMissing;
  } cases[] = {
      {"po", "msgstr \"保存\"", "msgstr \"存盘\"", "msgid \"Quit\"\nmsgstr \"\"", "msgid \"Quit\"\nmsgstr \"退出\"",
       "#. menu\nmsgctxt \"00000000\"\nmsgid \"Open\"\nmsgstr \"打开\"\n", "", true},
      {"xlf", ">保存</target>", ">存盘</target>", "<target state=\"needs-translation\"/>", "<target>退出</target>",
       "<trans-unit id=\"00000000\"", "<trans-unit id=\"00000000\" translate=\"no\"", false},
      {"tmx", "<seg>保存</seg>", "<seg>存盘</seg>", "", "", "<tu tuid=\"00000000\">", "<tu tuid=\"00000000\"><prop/>",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    const std::string file = Export(kSmall, c.format);
    Replace(file, c.saveFrom, c.saveTo);
    if (!c.quitFrom.empty()) Replace(file, c.quitFrom, c.quitTo);
    Replace(file, c.firstFrom, c.firstTo);
    const Outcome r = RunWorker("52", file, source_, back_);
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << ErrorText(r);
    // Starting from the originals expects Open to keep its CHI even where its unit was removed.
    std::vector<Entry> expected = kSmall;
    expected[2].chi = "\xB4\xE6\xC5\xCC";
    if (!c.quitFrom.empty()) expected[1].chi = "\xCD\xCB\xB3\xF6";
    ExpectSameEntries(EntriesOf(back_), expected);
    // Counts Save, and Quit where it was edited. The removed unit is not a change.
    const int changed = c.quitFrom.empty() ? 1 : 2;
    EXPECT_NE(r.port.summaries.back().find("CHI有改动 " + std::to_string(changed) + " 个"), std::string::npos);
    // Compares two truth values, so the warning is required for PO and forbidden for the other
    // two.
    EXPECT_EQ(r.port.log.find("警告：字典02中有1个资源在文件中没有对应的单元（第00000000个资源）") != std::string::npos,
              c.warnsMissing)
        << r.port.log;
  }
}

TEST_F(ExchangeTest, DamageIsRefusedByNameAndNothingIsWritten) {
  const struct {
    const char* format;
    std::string from, to;
    // The part of the message that must name the unit. Renumbering 00000003 gives a number outside
    // 0 to 3, a second 00000001, or no number at all; a trailing blank or a change of case is
    // enough to make an ENG differ.
    const char* named;
  } cases[] = {
      {"po", "msgid \"Save\"", "msgid \"Save as\"", "单元“00000002”：ENG（原文）与字典02中的资源不同。"},
      {"po", "msgctxt \"00000003\"", "msgctxt \"00000009\"", "单元“00000009”：字典02中没有这个编号的资源。"},
      {"po", "msgctxt \"00000003\"", "msgctxt \"00000001\"", "单元“00000001”：这个编号在文件中出现了不止一次。"},
      {"po", "msgctxt \"00000003\"", "msgctxt \"L\"", "单元“L”：字典02中没有这个编号的资源。"},
      {"xlf", "<source>Open</source>", "<source>Open </source>", "单元“00000000”：ENG（原文）与字典02中的资源不同。"},
      {"tmx", "<seg>Save</seg>", "<seg>save</seg>", "单元“00000002”：ENG（原文）与字典02中的资源不同。"},
      // Characters that GBK lacks, with their bytes; and bytes that are not UTF-8.
      {"po", "msgstr \"保存\"", "msgstr \"保存😀\"",
       "单元“00000002”的chi部分含有GBK编码中没有的字符：“😀”（F0 9F 98 80）"},
      {"xlf", "<note>menu</note>", "<note>menu ☃</note>",
       "单元“00000000”的remark00部分含有GBK编码中没有的字符：“☃”（E2 98 83）"},
      {"po", "msgstr \"保存\"", "msgstr \"\xFF\"", "单元“00000002”的chi部分含有不是UTF-8编码的字节：FF"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    const std::string file = Export(kSmall, c.format);
    Replace(file, c.from, c.to);
    const Outcome r = RunWorker("52", file, source_, back_);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_NE(ErrorText(r).find(c.named), std::string::npos) << ErrorText(r);
    EXPECT_NE(ErrorText(r).find("没有输出文件"), std::string::npos) << ErrorText(r);
    // Every run in this test must fail and the fixture's directory is new, so the check covers the
    // earlier cases too.
    EXPECT_FALSE(FileExists(back_));
  }
}

TEST_F(ExchangeTest, TheExportRefusesWhatItCannotWriteWhole) {
  // 0xFE 0xFE is user-defined: no UTF-8 form; nor has a lone lead byte.
  std::vector<Entry> entries = kSmall;
  entries[1].chi = "\xFE\xFE";
  entries[3].remark00 = "a\x81";
  for (const char* format : kFormats) {
    SCOPED_TRACE(format);
    // Written directly because Export expects the run to complete.
    WriteFileBytes(source_, DictBytes(entries));
    const std::string out = dir_.File(std::string("bad.") + format);
    const Outcome r = RunWorker("51", source_, "", out);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_NE(ErrorText(r).find("第00000001个资源的chi部分含有不是GBK编码的字节：FE FE"), std::string::npos)
        << ErrorText(r);
    // Both entries must be reported by the same run, each with only its offending bytes: 81
    // without the "a" before it.
    EXPECT_NE(ErrorText(r).find("第00000003个资源的remark00部分含有不是GBK编码的字节：81"), std::string::npos);
    EXPECT_NE(ErrorText(r).find("共有2个资源无法转换为UTF-8，没有输出文件！"), std::string::npos);
    EXPECT_FALSE(FileExists(out));
  }
  // A dictionary that exports well, so that the extension is the only reason left to refuse.
  WriteFileBytes(source_, DictBytes(kSmall));
  const Outcome r = RunWorker("51", source_, "", dir_.File("out.txt"));
  EXPECT_EQ(r.outcome, RunOutcome::Failed);
  EXPECT_NE(ErrorText(r).find("扩展名必须是 .po、.xlf、.xliff 或 .tmx"), std::string::npos);
  EXPECT_FALSE(FileExists(dir_.File("out.txt")));
}

// Files as other tools write them: every form their readers take.
TEST_F(ExchangeTest, ReadsWhatOtherToolsWrite) {
  const struct {
    // The extension selects the reader, so these names are part of the test.
    const char* name;
    std::string bytes;
    // In PO the header and the obsolete entry give no entry, and one blank after "#." is dropped,
    // so the second line keeps its other one. In XLIFF inline elements are flattened, seg-source
    // and alt-trans are ignored, and notes are joined by a line feed. In TMX the language decides
    // which text is ENG, not the order, and its case does not matter.
    std::vector<Entry> entries;
  } cases[] = {
      {"wrapped.po",
       "# translator's comment\r\n#, fuzzy\r\nmsgid \"\"\r\nmsgstr \"\"\r\n\"Content-Type: text/plain; "
       "charset=UTF-8\\n\"\r\n\r\n#. first\r\n#.  second\r\n#: src/a.c:1\r\n#, c-format\r\nmsgctxt "
       "\"00000000\"\r\nmsgid \"\"\r\n\"wrapped \"\r\n\"text\"\r\nmsgstr \"\\a\\b\\f\\v\\001\\x41\\'\\?\\r\"\r\n"
       "\r\n#~ msgid \"old\"\r\n#~ msgstr \"旧\"\r\n",
       {{"wrapped text",
         "\a\b\f\v\x01"
         "A'?\r",
         "first\n second"}}},
      {"inline.xliff",
       "<?xml version=\"1.0\"?><xliff version=\"1.2\"><file><body><group><trans-unit id=\"7\">"
       "<source>a<g id=\"1\">b</g><mrk mtype=\"term\">c</mrk>&#13;&#10;<![CDATA[<d>]]></source>"
       "<seg-source><mrk mtype=\"seg\">x</mrk></seg-source><target>中</target>"
       "<alt-trans><source>no</source><target>不</target></alt-trans>"
       "<note>one</note><note>two</note></trans-unit></group></body></file></xliff>",
       {{"abc\r\n<d>", "\xD6\xD0", "one\ntwo"}}},
      {"languages.tmx",
       "<tmx version=\"1.4\"><header srclang=\"EN-US\"/><body>"
       "<tu tuid=\"3\"><prop type=\"x\">p</prop><tuv xml:lang=\"ZH-CN\"><seg>中<hi>文</hi></seg></tuv>"
       "<tuv xml:lang=\"en-us\"><seg>Chinese</seg></tuv><note>n</note></tu></body></tmx>",
       {{"Chinese", "\xD6\xD0\xCE\xC4", "n"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    WriteFileBytes(path, c.bytes);
    // Without a reference the ids 7 and 3 leave no gaps: each file gives exactly one entry.
    const Outcome r = RunWorker("52", path, "", back_);
    ASSERT_EQ(r.outcome, RunOutcome::Completed) << ErrorText(r);
    ExpectSameEntries(EntriesOf(back_), c.entries);
  }
}

TEST_F(ExchangeTest, RefusesWhatHasNoPlaceInADictionary) {
  const struct {
    const char* name;
    std::string bytes;
    // PO errors carry the line, counted from 1; XLIFF errors carry the unit's position and id. A
    // file that is well formed but holds no unit is refused as well.
    const char* reason;
  } cases[] = {
      {"plural.po", "msgid \"a\"\nmsgid_plural \"as\"\nmsgstr[0] \"x\"\n", "第2行：不支持复数形式"},
      {"escape.po", "msgctxt \"1\"\nmsgid \"a\\q\"\nmsgstr \"\"\n", "第2行：字符串的格式不对"},
      {"cut.po", "msgctxt \"1\"\nmsgid \"a\"\n", "文件在条目的中间结束"},
      {"code.xlf",
       "<xliff version=\"1.2\"><file><body><trans-unit id=\"00000004\"><source>a<ph id=\"1\">{0}</ph></source>"
       "</trans-unit></body></file></xliff>",
       "第1个单元（id=\"00000004\"）的文字中有 <ph> 元素"},
      {"broken.tmx", "<tmx><body><tu><tuv><seg>a</tuv></tu></body></tmx>", "XML 格式错误"},
      {"empty.tmx", "<tmx version=\"1.4\"><header/><body/></tmx>", "文件中没有单元"},
      {"other.txt", "msgid \"a\"\nmsgstr \"\"\n", "扩展名必须是 .po、.xlf、.xliff 或 .tmx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    WriteFileBytes(path, c.bytes);
    const Outcome r = RunWorker("52", path, "", back_);
    EXPECT_EQ(r.outcome, RunOutcome::Failed);
    EXPECT_NE(ErrorText(r).find(c.reason), std::string::npos) << ErrorText(r);
    EXPECT_FALSE(FileExists(back_));
  }
}

// The control pictures stand for the control bytes because GBK has none of
// them: no dictionary text can hold one of its own.
TEST(ExchangeTextTest, GbkHasNoControlPicture) {
  Utf8ToGbkStrict codec;
  for (unsigned b = 0; b < 0x20; ++b) {
    std::string picture;
    AppendControlPicture(picture, static_cast<unsigned char>(b));
    CodecFault fault;
    // Has to come before the undo below, which rewrites the picture in place. A fault found here
    // means that GBK cannot encode the picture.
    EXPECT_TRUE(codec.FindFault(picture, &fault)) << b;
    UndoControlPictures(picture);
    // Built with a length of 1 so that the case of byte 0 compares a real zero byte and not an
    // empty string.
    EXPECT_EQ(picture, std::string(1, static_cast<char>(b)));
  }
}

}  // namespace
}  // namespace px::test
