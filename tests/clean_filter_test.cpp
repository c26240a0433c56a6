// Functions 01, 03, 09, 20 to 25: their rules, their bytes and their texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "functions/identity_rules.h"
#include "functions/measure_filters.h"
#include "functions/non_english.h"
#include "functions/remark_valid_filters.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {

bool operator==(const Entry& a, const Entry& b) { return a.eng == b.eng && a.chi == b.chi && a.remark00 == b.remark00; }

namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/clean_filter/";

// One run of a worker on dictionary 01 (and 02), answering Yes and saving
// to out.txt unless a test says otherwise.
class FilterRun {
 public:
  // param lands in the dictionary 02 edit as it is, so it can be a byte count, a section name or a
  // path, whichever the worker reads there. The members are built before this body runs, so dir is
  // ready for use.
  explicit FilterRun(const std::vector<Entry>& entries, std::string param = {}) {
    WriteFileBytes(dir.File("d1.txt"), DictBytes(entries));
    port.dict01 = dir.File("d1.txt");
    port.dict02 = std::move(param);
    port.savePath = Out();
  }
  void Run(Worker worker) {
    // The context points at this object's own port, so a FilterRun has to stay where it is once it
    // has run.
    context.port = &port;
    RunNow(worker, context);
  }
  std::string Out() const { return dir.File("out.txt"); }
  // The output's entries, as the store reads them back.
  std::vector<Entry> OutEntries() const {
    // A load result of 0 gives an empty list, so a test that expects no entries must look at the
    // log or the file as well to know that something was written.
    PXCStringDict dict;
    if (dict.LoadFromTXTFileA(Out().c_str()) == 0) return {};
    std::vector<Entry> out;
    // The texts are copied by pointer and length, because the dictionary they point into is gone
    // when this method returns.
    for (const StringDictRes& res : dict.View())
      out.push_back({{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}});
    return out;
  }
  std::vector<std::string> OutEngs() const {
    std::vector<std::string> engs;
    for (const Entry& e : OutEntries()) engs.push_back(e.eng);
    return engs;
  }

  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

// --- the rules, case by case -------------------------------------------------

TEST(CleanFilterRules, LooksEnglish) {
  // Two things are needed together: a run of three ASCII letters and a space, in either order.
  // "New game" has both, "ab cd" has only runs of two, and thirty letters without a space fail. In
  // 81 41 62 63 the trail byte A makes the run Abc long enough, while a lead byte between letters
  // breaks the run.
  const struct {
    const char* eng;
    bool kept;
  } cases[] = {
      {"OK", false},
      {"Go on", false},
      {"Hello", false},
      {"abcdefghijklmnopqrstuvwxyzabcd", false},
      {"New game", true},
      {"1 2 3", false},
      {"abc\tdef", false},
      {"", false},
      {"abc ", true},
      {" abc", true},
      {"ab cd", false},
      {"\xD6\xD0\xCE\xC4 abc", true},  // Chinese, a blank, abc
      {"\x81"
       "Abc d",
       true},                                // a GBK trail byte in the letter range counts
      {"\xC4\xE3\xBA\xC3 \xB0\xA1", false},  // no letters at all
      {"ab\x81"
       "cd x",
       false},  // a lead byte ends the run
  };
  for (const auto& c : cases) EXPECT_EQ(LooksEnglish(c.eng), c.kept) << c.eng;
}

TEST(CleanFilterRules, EngEqualsChi) {
  // Equality is by length and exact bytes, so a trailing space or a change of case makes a
  // difference, and two empty texts are equal.
  const struct {
    std::string eng, chi;
    bool same;
  } cases[] = {
      {"Start", "Start", true},
      {"Start", "start", false},
      {"Start", "Start game", false},
      {"Start ", "Start", false},
      {"", "", true},
      {"", "abc", false},
      {"abc", "", false},
  };
  for (const auto& c : cases) {
    std::string eng = c.eng, chi = c.chi;
    // The record only points into eng and chi, so both must live until the check is done. Remark00
    // is null with length 0, which is enough for a rule about ENG and CHI.
    StringDictRes res{
        eng.data(), chi.data(), nullptr, static_cast<uint32_t>(eng.size()), static_cast<uint32_t>(chi.size()), 0};
    EXPECT_EQ(EngEqualsChi(res), c.same) << c.eng << "|" << c.chi;
  }
}

// A run of spaces counts once something follows it. " a b" therefore has two, its leading space
// included, while "a b " has one because the last run ends the text. Tabs and the full-width blank
// A1 A1 are not spaces here.
TEST(CleanFilterRules, HasTwoBlankRuns) {
  const struct {
    const char* eng;
    bool picked;
  } cases[] = {
      {"a b c", true},
      {"a b", false},
      {"a  b", false},
      {"a b ", false},
      {" a b", true},
      {"a b  c", true},
      {"a\tb\tc", false},
      {"a\xA1\xA1"
       "b\xA1\xA1"
       "c",
       false},
      {"", false},
      {"  ", false},
      {"a b  ", false},
  };
  for (const auto& c : cases) EXPECT_EQ(HasTwoBlankRuns(c.eng), c.picked) << c.eng;
}

// One ASCII letter or one whole double-byte character is enough; digits and half-width punctuation
// are not. "@[`{" holds neighbours of the two letter ranges, and 81 3F against 81 40 marks where
// trail bytes begin. A lead byte without a proper trail byte does not count.
TEST(CleanFilterRules, HasValidChar) {
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"123 !?", false},
      {"a1", true},
      {"", false},
      {"\xD6\xD0\xCE\xC4", true},  // Chinese characters
      {"\xA3\xAC\xA1\xA3", true},  // full-width punctuation only
      {"\xB0", false},
      {"\x81 ", false},
      {"1\x81", false},  // a lead byte at the end
      {"\xFF\xFF", true},
      {"\x80\x80", false},
      {"\x81\x3F", false},
      {"\x81\x40", true},
      {"@[`{", false},
      {"Z", true},
  };
  for (const auto& c : cases) EXPECT_EQ(HasValidChar(c.text), c.valid) << c.text;
}

// --- what each function writes ------------------------------------------------

TEST(CleanFilterOutput, NonEnglishTrimsAndKeepsPhrases) {
  // OK and Hello fail the rule and the empty ENG has nothing to keep, which leaves two entries.
  // Only ENG loses its outer blanks: the remark " r " comes through with both of its own.
  FilterRun run({{"OK", "a", "1"},
                 {"  New game  ", "\xD0\xC2", " r "},
                 {"Hello", "", ""},
                 {"", "abc", ""},
                 {"\xD6\xD0 abc", "x", ""}});
  run.Run(Worker{"01"});
  EXPECT_EQ(run.OutEntries(), (std::vector<Entry>{{"New game", "\xD0\xC2", " r "}, {"\xD6\xD0 abc", "x", ""}}));
}

TEST(CleanFilterOutput, FillEmptyChiCopiesEng) {
  // Only a CHI of length zero is filled; a single blank counts as content and stays. With ENG
  // empty too, the copy leaves the entry as it was.
  FilterRun run({{"Options", "", "r"}, {"Back", " ", ""}, {"", "", ""}, {"Exit", "\xCD\xCB", ""}});
  run.Run(Worker{"09"});
  EXPECT_EQ(
      run.OutEntries(),
      (std::vector<Entry>{{"Options", "Options", "r"}, {"Back", " ", ""}, {"", "", ""}, {"Exit", "\xCD\xCB", ""}}));
}

TEST(CleanFilterOutput, LongChiCountsBytes) {
  // Both CHI texts have five characters, but the first takes 10 bytes and the second 4 * 2 + 1 =
  // 9, so only a count in bytes tells them apart at a limit of 10.
  FilterRun run({{"a", "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4\xD6\xD0", ""}, {"b", "\xD6\xD0\xCE\xC4\xD6\xD0\xCE\xC4x", ""}},
                "10");
  run.Run(Worker{"23"});
  EXPECT_EQ(run.OutEngs(), std::vector<std::string>{"a"});
}

// Edit 1003's byte count for 22 and 23, as the parser reads it and as each
// function then picks or refuses before loading dictionary 01 (here a file
// that does not exist, so that a load would fail first).
TEST(CleanFilterOutput, ByteCountsAcceptedAndRefused) {
  // ENG of 0, 9 and 10 bytes; CHI of 0, 2 and 1.
  const std::vector<Entry> entries{{"", "", ""}, {"123456789", "\xD6\xD0", ""}, {"1234567890", "x", ""}};
  const std::vector<std::string> all{"", "123456789", "1234567890"};
  const std::vector<std::string> none;
  // The limit itself is included: 10 picks the ENG of 10 bytes, and 2 picks the CHI of 2. A count
  // of 4294967296 must not wrap to 0 in 32 bits, since 0 picks every entry, and longer digit
  // strings stop at UINT64_MAX. Blanks and tabs are allowed around the digits but not between
  // them, and a line break is refused.
  const struct {
    const char* text;  // UTF-8, as the edit holds it
    std::optional<uint64_t> count;
    std::vector<std::string> picked22, picked23;
  } cases[] = {
      {"10", 10, {"1234567890"}, none},
      {"0", 0, all, all},
      {"2", 2, {"123456789", "1234567890"}, {"123456789"}},
      {"007", 7, {"123456789", "1234567890"}, none},
      {" \t9\t ", 9, {"123456789", "1234567890"}, none},
      {"4294967295", 4294967295u, none, none},
      {"4294967296", 4294967296u, none, none},
      {"18446744073709551615", UINT64_MAX, none, none},
      {"99999999999999999999999", UINT64_MAX, none, none},
      {"", std::nullopt, none, none},
      {" \t ", std::nullopt, none, none},
      {"abc", std::nullopt, none, none},
      {"12abc", std::nullopt, none, none},
      {"-5", std::nullopt, none, none},
      {"+5", std::nullopt, none, none},
      {"0x20", std::nullopt, none, none},
      {"1 0", std::nullopt, none, none},
      {"1\t0", std::nullopt, none, none},
      {"5\r\n", std::nullopt, none, none},
      {"\xEF\xBC\x95", std::nullopt, none, none},  // a full-width 5
      {"/home/me/keys.txt", std::nullopt, none, none},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // The parser is given GBK bytes, so the UTF-8 text of the edit is converted first; the
    // full-width 5 arrives as a double-byte character and not as a digit.
    EXPECT_EQ(ParseByteCount(Utf8ToGbk(c.text)), c.count);
    for (const char* number : {"22", "23"}) {
      SCOPED_TRACE(number);
      FilterRun run(entries, c.text);
      run.port.log = "help text";
      if (!c.count) run.port.dict01 = run.dir.File("missing.txt");
      run.Run(Worker{number});
      if (c.count) {
        EXPECT_EQ(run.OutEngs(), std::string(number) == "22" ? c.picked22 : c.picked23);
        EXPECT_EQ(run.port.messages.size(), 2u);  // the question and the report
        EXPECT_EQ(run.context.outcome.load(), RunOutcome::Completed);
        continue;
      }
      ASSERT_EQ(run.port.messages.size(), 1u);
      EXPECT_EQ(run.port.messages[0].caption, "错误");
      EXPECT_EQ(run.port.messages[0].icon, MessageIcon::Stop);
      EXPECT_EQ(run.port.messages[0].text, "指定的字节数不合法，只能输入半角的十进制数字。");
      // The help text is still in the log and no progress range was set, so a refused count leaves
      // the window as it was before the run.
      EXPECT_EQ(run.port.log, "help text");
      EXPECT_TRUE(run.port.ranges.empty());
      EXPECT_FALSE(FileExists(run.Out()));
      EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
      EXPECT_EQ(run.port.disabled, 0u);
    }
  }
}

TEST(CleanFilterOutput, RemarkKeysDropEntries) {
  const std::vector<Entry> entries{{"a", "", "from old build"}, {"b", "", "OLD"}, {"c", "", "tm p"}, {"d", "", ""},
                                   {"e", "", "xtmpx"},          {"f", "", "ol"}};
  {
    // The keys are the Remark00 texts old and tmp, not the ENG names k1 and k2. They match
    // anywhere and by exact bytes: "from old build" and "xtmpx" go, while "OLD", "tm p" and "ol"
    // stay, which makes the 4 in the log.
    FilterRun run(entries);
    WriteFileBytes(run.dir.File("keys.txt"), DictBytes({{"k1", "", "old"}, {"k2", "", "tmp"}}));
    run.port.dict02 = run.dir.File("keys.txt");
    run.Run(Worker{"24"});
    EXPECT_EQ(run.OutEngs(), (std::vector<std::string>{"b", "c", "d", "f"}));
    EXPECT_NE(run.port.log.find("去除相同资源 完成，处理后剩余的资源数量：4\r\n"), std::string::npos);
  }
  {
    // An empty key occurs in every remark, an empty one included.
    FilterRun run(entries);
    WriteFileBytes(run.dir.File("keys.txt"), DictBytes({{"k1", "", "zzz"}, {"k2", "", ""}}));
    run.port.dict02 = run.dir.File("keys.txt");
    run.Run(Worker{"24"});
    EXPECT_TRUE(run.OutEngs().empty());
    EXPECT_NE(run.port.log.find("处理后剩余的资源数量：0\r\n"), std::string::npos);
    // The tail of the file is compared from the writer's own line on, because OutEngs alone could
    // not tell an output without entries from one that did not load. Header and end mark are
    // written even when nothing is left.
    const std::string out = MaskTimes(ReadFileBytes(run.Out()));
    EXPECT_EQ(out.substr(out.find("\r\nPemberlux PXCStringDict")),
              "\r\nPemberlux PXCStringDict::SaveToTXTFileA Ver.0.19 YYYY-MM-DD hh:mm:ss\r\n\r\n\r\n"
              "\r\n\r\n\r\nkqmrt_res_All_End\r\n");
  }
}

TEST(CleanFilterOutput, RemarkKeysOnALargeDictionary) {
  // Large enough to be scanned in two halves; matches on both sides of the
  // middle and at both ends.
  std::vector<Entry> entries = NumberedEntries(70001);
  std::vector<std::string> expected;
  for (size_t i = 0; i < entries.size(); ++i) {
    // Of 70001 entries, 35000 and 35001 lie around the middle and 70000 is the last. The last
    // needs naming because 997 does not divide it; index 0 is covered by the remainder test.
    const bool match = i % 997 == 0 || i == 35000 || i == 35001 || i == 70000;
    entries[i].remark00 = match ? "x old y" : "ol d";
    // The expected list is built in input order, so the comparison also fails if the results of
    // the two halves are joined the wrong way round.
    if (!match) expected.push_back(entries[i].eng);
  }
  FilterRun run(entries);
  WriteFileBytes(run.dir.File("keys.txt"), DictBytes({{"k1", "", "old"}, {"k2", "", "zzz"}}));
  run.port.dict02 = run.dir.File("keys.txt");
  run.Run(Worker{"24"});
  EXPECT_EQ(run.OutEngs(), expected);
}

TEST(CleanFilterOutput, ValidCharSections) {
  // Each section gives a different answer for the same entries. The first has a valid CHI only,
  // the third has full-width punctuation in CHI but just a digit in its remark, and the last has a
  // lone lead byte as CHI, so CHI keeps the first and third and the other two sections keep the
  // second and fourth.
  const std::vector<Entry> entries{
      {"123 !?", "a", ""}, {"a1", "", "x"}, {"", "\xA1\xA3", "1"}, {"\xD6\xD0", "\xB0", "\xB0\xA1"}};
  // The names are written in mixed case on purpose: the choice of section ignores case.
  const struct {
    const char* name;
    std::vector<std::string> kept;
  } cases[] = {
      {"eng", {"a1", "\xD6\xD0"}},
      {"Chi", {"123 !?", ""}},
      {"REMARK00", {"a1", "\xD6\xD0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FilterRun run(entries, c.name);
    run.Run(Worker{"25"});
    EXPECT_EQ(run.OutEngs(), c.kept);
  }
}

TEST(CleanFilterOutput, ValidCharRefusesOtherNamesBeforeTheCount) {
  // The name must match as a whole: a trailing blank, a shortened Remark00 or a full-width first
  // letter is refused, although case is not looked at.
  for (const char* name : {"ENG ", "Remark", "Remark0", "", "\xEF\xBC\xA5NG"}) {
    SCOPED_TRACE(name);
    FilterRun run({{"a", "b", "c"}}, name);
    run.port.log = "help text";
    run.Run(Worker{"25"});
    ASSERT_EQ(run.port.messages.size(), 1u);
    EXPECT_EQ(run.port.messages[0].caption, "错误");
    EXPECT_EQ(run.port.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(run.port.messages[0].text, "用户指定的标记不合法，不是“ENG、CHI、Remark00”之一。");
    EXPECT_EQ(run.port.log, "help text");
    EXPECT_TRUE(run.port.ranges.empty());
    EXPECT_FALSE(FileExists(run.Out()));
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
    EXPECT_EQ(run.port.disabled, 0u);
  }
}

TEST(CleanFilterOutput, RemarkFilterRefusesDictionary02AsOutput) {
  FilterRun run({{"a", "", "r"}});
  WriteFileBytes(run.dir.File("keys.txt"), DictBytes({{"k", "", "zz"}}));
  run.port.dict02 = run.dir.File("keys.txt");
  // The save path differs from dictionary 02 in case only, and it must still be taken for the same
  // file. Otherwise, where names ignore case, the output would overwrite the keys.
  run.port.savePath = run.dir.File("KEYS.TXT");
  const std::string keysBefore = ReadFileBytes(run.port.dict02);
  run.Run(Worker{"24"});
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[1].caption, "提示");
  EXPECT_EQ(ReadFileBytes(run.port.dict02), keysBefore);
  // By the names listed: on Windows "KEYS.TXT" is keys.txt itself.
  const std::vector<std::string> names = NamesIn(run.dir.Path());
  EXPECT_EQ(std::count(names.begin(), names.end(), "KEYS.TXT"), 0);
  EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
}

// One golden file per written form: the store's writer (20), function 03's
// own blocks, and the blocks without a header line (22).
TEST(CleanFilterOutput, GoldenFiles) {
  // Each entry sits on one side of a rule: equal texts, texts equal but for case, empty ENG, empty
  // CHI, both empty. With a limit of 5, function 22 takes the two Start entries and the long one,
  // and Exit with 4 bytes stays out. The remark of two lines checks how a line break inside a text
  // is written.
  const std::vector<Entry> entries{{"Start", "Start", "r0"},
                                   {"Start", "start", ""},
                                   {"", "abc", "r2"},
                                   {"Exit", "EXIT", "two\r\nlines"},
                                   {"", "", ""},
                                   {"Long text here", "\xB3\xA4", ""},
                                   {"abc", "", "r6"}};
  const struct {
    Worker worker;
    const char* param;
    const char* golden;
  } cases[] = {
      {Worker{"20"}, "", "drop_untranslated.txt"},
      {Worker{"03"}, "", "clear_same_chi.txt"},
      {Worker{"22"}, "5", "long_eng.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.golden);
    FilterRun run(entries, c.param);
    run.Run(c.worker);
    EXPECT_EQ(MaskTimes(ReadFileBytes(run.Out())), ReadFileBytes(kData + c.golden));
  }
}

// --- the texts of each run ----------------------------------------------------

struct TextCase {
  Worker worker;
  // Goes into the dictionary 02 edit; functions 22, 23 and 25 read it.
  const char* param;
  // Every input disabled at some moment of the run, compared as an exact set, so one lock too many
  // fails as well.
  InputSet locked;
  // Stops before the reason for the failure, which the test appends.
  const char* loadFailed;  // with %s for the path
  const char* question;
  const char* log;    // with %s for the output path
  const char* title;  // the RunHeader's title line
};

// The rows differ in small ways that have to stay: 01 and 20 name the file without 字典01, some runs
// log a saving line and others do not, and 25 ends with an empty line instead of a total. The
// counts belong to the three entries of the test that uses them: 20 reports 1 because Same equals
// its CHI and abc has none.
const TextCase kTextCases[] = {
    {Worker{"01"}, "", kAlwaysLocked | kDict02Edit | kDict02Browse, "文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，去除非英文资源 吗？",
     "资源数量：3\r\n开始 整理资源，去除非英文资源 ……\r\n整理资源，去除非英文资源 完成！\r\n保存到文件：%s\r\n",
     "功能号01：整理资源，去除非英文资源（暂）。"},
    {Worker{"03"}, "", kAlwaysLocked, "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，整理 ENG 和 CHI 完全相同的资源 吗？",
     "资源数量：3\r\n开始 整理资源，整理 ENG 和 CHI 完全相同的资源 ……\r\n正在保存内存数据到文件中，请等待……\r\n"
     "整理资源，整理 ENG 和 CHI 完全相同的资源 完成！\r\n保存到文件：%s\r\n资源总数量：3\r\n",
     "功能号03：整理资源，整理 ENG 和 CHI 完全相同的资源"},
    {Worker{"09"}, "", kAlwaysLocked, "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。 吗？",
     "资源数量：3\r\n开始 整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同 ……\r\n"
     "整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同 完成！\r\n保存到文件：%s\r\n资源总数量：3\r\n",
     "功能号09：整理资源，把CHI部分为空的资源 设置为 CHI 和 ENG 完全相同。"},
    {Worker{"20"}, "", kAlwaysLocked | kDict02Edit | kDict02Browse, "文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的 吗？",
     "资源数量：3\r\n开始 输出新资源 ……\r\n功能号20已完成，处理的资源数量：3\r\n正在保存内存数据到文件中，请等待……\r\n"
     "保存新的字典资源 完成！\r\n保存到文件：%s\r\n资源的数量：1\r\n",
     "功能号20：整理资源，将 ENG 和 CHI 完全相同的资源，以及 CHI 为空的资源删除，输出剩余的。"},
    {Worker{"21"}, "", kAlwaysLocked | kDict02Edit | kDict02Browse,
     "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动 吗？",
     "资源数量：3\r\n开始 整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，"
     "源文件不做改动 ……\r\n整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，"
     "源文件不做改动 完成！\r\n保存到文件：%s\r\n资源总数量：3\r\n",
     "功能号21：整理资源，将 ENG 部分的字符串中，有2个及2个以上的不连续的半角空格的资源输出到新文件中，源文件不做改动。"},
    {Worker{"22"}, "3", kAlwaysLocked | kDict02Edit | kDict02Browse,
     "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 吗？",
     "资源数量：3\r\n开始 整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 ……\r\n"
     "整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 完成！\r\n"
     "保存到文件：%s\r\n资源总数量：3\r\n",
     "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。"},
    {Worker{"23"}, "3", kAlwaysLocked | kDict02Edit | kDict02Browse,
     "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 吗？",
     "资源数量：3\r\n开始 整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 ……\r\n"
     "整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动 完成！\r\n"
     "保存到文件：%s\r\n资源总数量：3\r\n",
     "功能号23：整理资源，将 CHI 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。"},
    {Worker{"25"}, "eng", kAlwaysLocked, "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！",
     "需要开始 功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，"
     "输出剩余的到新资源，源文件不做改动 吗？",
     "当前字典01资源数量：3\r\n开始 整理资源 ……\r\n数据处理完成，处理后剩余的资源数量：3\r\n"
     "正在保存内存数据到文件中，请等待……\r\n保存新的字典资源 完成！\r\n保存到文件：%s\r\n\r\n",
     "功能号25：整理资源，根据输入框中标记（ENG、CHI、Remark00），将对应资源中没有“有效字符”的删除，"
     "输出剩余的到新资源，源文件不做改动。"},
};

// Puts the path in place of the first %s. The format must contain one: without it find returns
// npos and replace throws std::out_of_range. Other percent signs would stay as they are.
std::string WithPath(const char* format, const std::string& path) {
  std::string text = format;
  return text.replace(text.find("%s"), 2, path);
}

TEST(CleanFilterTexts, EachRunLogsAsksAndReports) {
  // The first entry satisfies the rules of all the functions in the table: it has a run of three
  // letters, two separate runs of spaces, and a CHI that differs from ENG.
  const std::vector<Entry> entries{{"New  game  now", "\xD0\xC2", "r"}, {"Same", "Same", ""}, {"abc", "", ""}};
  for (const TextCase& c : kTextCases) {
    FilterRun run(entries, c.param);
    SCOPED_TRACE(c.question);
    run.Run(c.worker);
    EXPECT_EQ(run.port.log, WithPath(c.log, run.Out()));
    ASSERT_EQ(run.port.messages.size(), 2u);
    EXPECT_EQ(run.port.messages[0].caption, "问题");
    EXPECT_EQ(run.port.messages[0].text, c.question);
    EXPECT_EQ(run.port.messages[1].caption, "信息");
    EXPECT_EQ(run.port.messages[1].icon, MessageIcon::Information);
    // The closing message must be the very end of the log, so the two texts cannot drift apart.
    EXPECT_EQ(run.port.log.substr(run.port.log.size() - run.port.messages[1].text.size()), run.port.messages[1].text);
    EXPECT_EQ(run.port.everDisabled, c.locked);
    EXPECT_EQ(run.port.disabled, 0u);
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Completed);
    const std::string out = ReadFileBytes(run.Out());
    // Both searches give the same offset only if the title follows directly after the first line
    // of the file. The title is converted because the file is in GBK while the table is in UTF-8.
    EXPECT_EQ(out.find("\r\n" + Utf8ToGbk(c.title) + "\r\n\r\n\r\n"), out.find("\r\n"));
  }
}

TEST(CleanFilterTexts, EachLoadFailureNamesItsFile) {
  for (const TextCase& c : kTextCases) {
    // The parameter is kept although no entry is needed: 22 and 23 check it before loading, and an
    // empty one would bring up their own error instead of the load failure.
    FilterRun run({}, c.param);
    SCOPED_TRACE(c.question);
    run.port.dict01 = run.dir.File("missing.txt");
    run.Run(c.worker);
    ASSERT_EQ(run.port.messages.size(), 1u);
    EXPECT_EQ(run.port.messages[0].text, WithPath(c.loadFailed, run.port.dict01) + "\n\n原因：文件不存在。");
    EXPECT_EQ(run.port.messages[0].caption, "错误");
    EXPECT_FALSE(FileExists(run.Out()));
  }
}

TEST(CleanFilterTexts, RemarkFilterTexts) {
  FilterRun run({{"a", "", "r"}, {"b", "", "old"}});
  // Dictionary 01 is present here, so the single message has to name dictionary 02.
  run.port.dict02 = run.dir.File("missing.txt");
  run.Run(Worker{"24"});
  ASSERT_EQ(run.port.messages.size(), 1u);
  EXPECT_EQ(run.port.messages[0].text,
            "字典02 文件：" + run.port.dict02 + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");

  FilterRun ok({{"a", "", "r"}, {"b", "", "old"}});
  WriteFileBytes(ok.dir.File("keys.txt"), DictBytes({{"k", "", "old"}}));
  ok.port.dict02 = ok.dir.File("keys.txt");
  ok.Run(Worker{"24"});
  EXPECT_EQ(ok.port.log,
            "当前字典01资源数量：2\r\n开始 整理资源 ……\r\n去除相同资源 完成，处理后剩余的资源数量：1\r\n"
            "正在保存内存数据到文件中，请等待……\r\n保存新的字典资源 完成！\r\n保存到文件：" +
                ok.Out() + "\r\n\r\n");
  ASSERT_EQ(ok.port.messages.size(), 2u);
  EXPECT_EQ(ok.port.messages[0].text,
            "需要开始 整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都删除，"
            "输出剩余的到新资源，源文件不做改动 吗？");
  // Unlike 01 and 20 to 23, this function leaves the dictionary 02 inputs out of its locks.
  EXPECT_EQ(ok.port.everDisabled, kAlwaysLocked);
  const std::string out = ReadFileBytes(ok.Out());
  EXPECT_EQ(
      out.find("\r\n" +
               Utf8ToGbk("功能号24：整理资源，使用字典02中的Remark00为关键字，将字典01中任何Remark00中包含字典02的都"
                         "删除，输出剩余的到新资源，源文件不做改动。") +
               "\r\n\r\n\r\n"),
      out.find("\r\n"));
}

// --- progress windows -----------------------------------------------------------

TEST(CleanFilterProgress, WindowsCountWhatEachRuleCounts) {
  // 8003 entries; the first is empty in ENG and CHI, so functions 20 and 21
  // skip it and their 8001st step falls on the entry with index 8001.
  std::vector<Entry> entries = NumberedEntries(8002);
  // Two further runs of spaces make function 21 write each of these entries, so its count leaves
  // out only the empty one put in front.
  for (Entry& e : entries) e.eng += " a b";
  entries.insert(entries.begin(), Entry{"", "", ""});
  // The line prints the index of the entry at the 8001st step. Rules that count each entry reach
  // it at index 8000; those that skip the empty first entry reach it at 8001. Function 22 runs
  // with 0 so that the empty ENG is picked too, and 25 still counts the first entry although its
  // CHI has no valid character.
  const struct {
    Worker worker;
    const char* param;
    const char* line;
  } cases[] = {
      {Worker{"01"}, "", "已经处理了00008000条资源！\r\n"},  // every entry
      {Worker{"20"}, "", "已经处理了00008001条资源！\r\n"},  // kept ones
      {Worker{"21"}, "", "已经处理了00008001条资源！\r\n"},  // written ones
      {Worker{"22"}, "0", "已经处理了00008000条资源！\r\n"}, {Worker{"25"}, "CHI", "已经处理了00008000条资源！\r\n"},
  };
  for (const auto& c : cases) {
    FilterRun run(entries, c.param);
    SCOPED_TRACE(c.line);
    run.Run(c.worker);
    EXPECT_NE(run.port.log.find(c.line), std::string::npos);
    // The bar spans the whole pass, whatever the rule counts.
    EXPECT_EQ(run.port.ranges, std::vector<uint32_t>{8003});
  }
  // Function 24 runs apart from the table because it needs a file of keys.
  FilterRun run(entries);
  WriteFileBytes(run.dir.File("keys.txt"), DictBytes({{"k", "", "zz"}}));
  run.port.dict02 = run.dir.File("keys.txt");
  run.Run(Worker{"24"});
  EXPECT_NE(run.port.log.find("已经处理了00008000条资源！\r\n"), std::string::npos);
  // A single range of 8003 entries: reading the keys does not set one of its own.
  EXPECT_EQ(run.port.ranges, std::vector<uint32_t>{8003});
}

}  // namespace
}  // namespace px::test
