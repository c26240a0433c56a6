// Functions 02, 04, 13, 14 and 18: merge by place, translate by lookup,
// pick by keywords, mark duplicates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "dict/string_dict.h"
#include "functions/duplicate_mark.h"
#include "functions/keyword_pick.h"
#include "functions/merge_lookup.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/halving_lookup.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

// Drives the five functions through the job runner as the program would, with a scripted port
// standing in for the window. A test writes dictionary files to a temporary folder, points a port
// at them, calls RunNow, and then judges the run by what is left: the output file, the log, the
// messages and the locks the port recorded. One test compares whole files with stored golden ones;
// the others use small tables, or work out the expected answer with a plain model. Inputs and port
// have to be set before the run, since results are read as soon as it returns.
const std::string kData = std::string(PXDICT_TEST_DATA) + "/merge_lookup/";
// The widest lock set in the golden table: 02 and 04 expect all of it, 13 leaves out the browse
// button of dictionary 02, 14 and 18 expect kAlwaysLocked alone.
constexpr InputSet kBothDicts = kAlwaysLocked | kDict02Edit | kDict02Browse;

// Respells a path in capitals. On a file system that minds case the result names no existing file,
// so a refusal there has to come from comparing the path texts without regard to case.
std::string Upper(std::string text) {
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char above 0x7F can be.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The entries of a written file, read back through the store.
std::vector<Entry> ReadEntries(const std::string& path) {
  PXCStringDict dict;
  std::vector<Entry> entries;
  // A failed load and a file without entries both give an empty list here. A test that must tell
  // them apart has to look at the bytes of the file too.
  if (dict.LoadFromTXTFileA(path.c_str()) == 0) return entries;
  // Texts are built from pointer and length and copied, because the dictionary they are read from
  // ends with this function.
  for (const StringDictRes& res : dict.View())
    entries.push_back({std::string(res.eng, res.engLength), std::string(res.chi, res.chiLength),
                       std::string(res.remark00, res.remark00Length)});
  return entries;
}

// Reduces entries to one section, so that a whole output can be compared with a list in one
// expectation that also covers order and count.
std::vector<std::string> Engs(const std::vector<Entry>& entries) {
  std::vector<std::string> engs;
  for (const Entry& e : entries) engs.push_back(e.eng);
  return engs;
}

std::vector<std::string> Chis(const std::vector<Entry>& entries) {
  std::vector<std::string> chis;
  for (const Entry& e : entries) chis.push_back(e.chi);
  return chis;
}

// Gives a test its own folder, paths, port and context. Tests with a table run their cases on
// local ports instead, because a port gathers logs and messages and those of an earlier case would
// otherwise be counted again.
class MergeLookupTest : public ::testing::Test {
 protected:
  // Runs a worker on the two dictionaries with a fresh port; the output goes
  // to out.txt unless the test chose another path.
  void Run(Worker worker, const std::string& dict01Bytes, const std::string& dict02Bytes = "") {
    WriteFileBytes(dict01, dict01Bytes);
    // An empty text means that dictionary 02 is not written at all, which suits function 18. The
    // port still gets its path, so a function that reads dictionary 02 would find no file there.
    if (!dict02Bytes.empty()) WriteFileBytes(dict02, dict02Bytes);
    port.dict01 = dict01;
    port.dict02 = dict02;
    if (!port.savePath) port.savePath = output;
    context.port = &port;
    RunNow(worker, context);
  }

  // Runs one case of a table on the port given, fresh for the case.
  void RunCase(Worker worker, const std::string& dict01Bytes, const std::string& dict02Bytes, ScriptedPort& casePort,
               JobContext& caseContext, const std::string& savePath) {
    // Unlike Run, this writes both files whatever the texts hold, so that no dictionary of an
    // earlier case stays in place for the next one.
    WriteFileBytes(dict01, dict01Bytes);
    WriteFileBytes(dict02, dict02Bytes);
    casePort.dict01 = dict01;
    casePort.dict02 = dict02;
    casePort.savePath = savePath;
    caseContext.port = &casePort;
    RunNow(worker, caseContext);
  }
  // The same with a port of its own; the output goes to out.txt.
  void RunCase(Worker worker, const std::string& dict01Bytes, const std::string& dict02Bytes) {
    // Port and context end with this call, so this form suits only cases judged by the output
    // file.
    ScriptedPort casePort;
    JobContext caseContext;
    RunCase(worker, dict01Bytes, dict02Bytes, casePort, caseContext, output);
  }

  // Must stay ahead of the three paths: members are initialised in the order of their declaration,
  // and the paths are made from this folder.
  TempDir dir;
  const std::string dict01 = dir.File("dict01.txt");
  const std::string dict02 = dir.File("dict02.txt");
  const std::string output = dir.File("out.txt");
  // Declared before the context, which holds a pointer to it, and so destroyed after it.
  ScriptedPort port;
  JobContext context;
};

struct GoldenCase {
  const char* name;
  Worker worker;
  // Compared with everything disabled at some time in the run, not with what is disabled at the
  // end.
  InputSet locked;
  std::string question;
  std::string log;  // with OUT for the output path
};

std::string WithPath(std::string text, const std::string& path) {
  // The search goes on behind the inserted path. Starting again at the same place would find an
  // OUT inside the path itself and never end.
  for (size_t at = text.find("OUT"); at != std::string::npos; at = text.find("OUT", at + path.size()))
    text.replace(at, 3, path);
  return text;
}

TEST_F(MergeLookupTest, GoldenFilesLogsQuestionsAndLocks) {
  const GoldenCase cases[] = {
      {"02", Worker{"02"}, kBothDicts, "需要开始 整理资源，字典1 ENG＋字典2 CHI＝新字典 吗？",
       "资源数量：6\r\n开始 整理资源，字典1英文＋字典2中文＝新字典 ……\r\n正在保存内存数据到文件中，请等待……\r\n"
       "整理资源，字典1 ENG＋字典2 CHI＝新字典 完成！\r\n保存到文件：OUT\r\n资源总数量：6\r\n"},
      {"04", Worker{"04"}, kBothDicts, "需要开始 整理资源，使用字典2 翻译 字典1 吗？",
       "资源数量：6\r\n开始 整理资源，使用字典2 翻译 字典1 ……\r\n正在保存内存数据到文件中，请等待……\r\n"
       "有2条资源原有的CHI被清空（字典02中没有找到它们的ENG，或者找到的CHI为空）。"
       "要保留已有的翻译，请使用功能号45：它只填入空的CHI，已有的翻译不变。\r\n"
       "整理资源，使用字典2 翻译 字典1 完成！\r\n保存到文件：OUT\r\n资源总数量：6\r\n"},
      {"13", Worker{"13"}, kAlwaysLocked | kDict02Edit,
       "需要开始 整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 吗？",
       "资源数量：6\r\n开始 整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 ……\r\n"
       "整理资源，把ENG资源中含有关键字的资源输出到新文件中，源文件不做改动 完成！\r\n保存到文件：OUT\r\n"
       "资源总数量：6\r\n"},
      {"14", Worker{"14"}, kAlwaysLocked,
       "需要开始 根据字典02中的内容，对字典01中的内容做专门挑拣输出，源文件不做改动 吗？",
       "当前字典01资源数量：6\r\n开始 整理资源 ……\r\n完成，处理后剩余的资源数量：4\r\n"
       "正在保存内存数据到文件中，请等待……\r\n保存新的字典资源 完成！\r\n保存到文件：OUT\r\n\r\n"},
      {"18", Worker{"18"}, kAlwaysLocked, "需要开始 给重复的资源做标记，标记放在CHI部分 吗？",
       "资源数量：6\r\n开始 整理重复的资源 ……\r\n功能号18已完成，处理的资源数量：6\r\n开始 保存新资源到文件：OUT\r\n"
       "正在保存内存数据到文件中，请等待……\r\n保存新的字典资源 完成！\r\n保存到文件：OUT\r\n资源的数量：6\r\n"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPort casePort;
    JobContext caseContext;
    // A separate output per function, so that a run that writes nothing cannot pass on the file of
    // the case before.
    const std::string out = dir.File(std::string("out") + c.name + ".txt");
    WriteFileBytes(dict01, ReadFileBytes(kData + "dict01.txt"));
    WriteFileBytes(dict02, ReadFileBytes(kData + "dict02.txt"));
    casePort.dict01 = dict01;
    casePort.dict02 = dict02;
    casePort.savePath = out;
    caseContext.port = &casePort;
    RunNow(c.worker, caseContext);

    EXPECT_EQ(ReadFileBytes(out), ReadFileBytes(kData + "expected" + c.name + ".txt"));
    // The golden input is read again from the test data and compared with the working copy, which
    // shows that the run left its source alone.
    EXPECT_EQ(ReadFileBytes(dict01), ReadFileBytes(kData + "dict01.txt"));
    EXPECT_EQ(casePort.log, WithPath(c.log, out));
    // Two messages are expected, the question before the work and the information after it. The
    // check is an ASSERT because the lines below index both.
    ASSERT_EQ(casePort.messages.size(), 2u);
    EXPECT_EQ(casePort.messages[0].caption, "问题");
    EXPECT_EQ(casePort.messages[0].text, c.question);
    EXPECT_EQ(casePort.messages[1].caption, "信息");
    // The closing message repeats the last text sent to the log, so the two cannot drift apart in
    // wording.
    EXPECT_EQ(casePort.messages[1].text, casePort.logCalls.back());
    ASSERT_EQ(casePort.saveDialogs.size(), 1u);
    EXPECT_EQ(casePort.saveDialogs[0].filter.label, "字典文件（*.txt）");
    EXPECT_EQ(casePort.saveDialogs[0].filter.patterns, "*.txt");
    // Together with the next check this shows that the controls were locked during the run and
    // that all of them were given back.
    EXPECT_EQ(casePort.everDisabled, c.locked);
    EXPECT_EQ(casePort.disabled, 0u);
    EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Completed);
    EXPECT_FALSE(casePort.progressVisible);
  }
}

TEST_F(MergeLookupTest, AllFiveAreAvailableInTheCatalogue) {
  for (const char* number : {"02", "04", "13", "14", "18"}) {
    const DictFunction* row = FindFunctionByNumber(number);
    // ASSERT ends the test on a missing row, so the dereferences below are not reached with a null
    // pointer.
    ASSERT_NE(row, nullptr);
  }
  // Addresses are compared, so a row has to point at that very job object; one that merely behaves
  // alike would not do.
  EXPECT_EQ(FindFunctionByNumber("02")->job, &kMergeEngChi);
  EXPECT_EQ(FindFunctionByNumber("04")->job, &kTranslateByDict02);
  EXPECT_EQ(FindFunctionByNumber("13")->job, &kPickByEngKeywords);
  EXPECT_EQ(FindFunctionByNumber("14")->job, &kPickBySectionKeywords);
  EXPECT_EQ(FindFunctionByNumber("18")->job, &kMarkDuplicates);
}

TEST_F(MergeLookupTest, OutputEqualToEitherSourceIsRefused) {
  struct Case {
    Worker worker;
    // False for 18 alone, which is expected to accept the path of dictionary 02 as its output.
    bool refusesDict02;
  };
  const Case cases[] = {
      {Worker{"02"}, true}, {Worker{"04"}, true}, {Worker{"13"}, true}, {Worker{"14"}, true}, {Worker{"18"}, false}};
  // The same bytes serve as both dictionaries. Function 02 turns down unequal counts before it
  // asks for a save path, so with different counts it would never get to the refusal tested here.
  const std::string bytes = DictBytes({{"a", "", ""}});
  for (const Case& c : cases) {
    for (const std::string& target : {Upper(dict01), Upper(dict02)}) {
      const bool isDict02 = target == Upper(dict02);
      SCOPED_TRACE(target);
      ScriptedPort casePort;
      JobContext caseContext;
      // An ASSERT that fails inside a helper leaves only the helper. The wrapper makes it end the
      // test, so that the checks below do not run on half-prepared files.
      ASSERT_NO_FATAL_FAILURE(RunCase(c.worker, bytes, bytes, casePort, caseContext, target));
      auto notices = casePort.MessagesWithCaption("提示");
      if (isDict02 && !c.refusesDict02) {
        EXPECT_TRUE(notices.empty());
        continue;
      }
      ASSERT_EQ(notices.size(), 1u);
      EXPECT_EQ(notices[0].text,
                "保存后的新资源文件不能是来源文件！！！\n\n即：必须保存为新文件！！！防止丢失原版资源！！！");
      EXPECT_EQ(notices[0].icon, MessageIcon::Warning);
      // Where file names ignore case, the capital path is the source file itself, and unchanged
      // bytes show that it was refused before anything was written.
      EXPECT_EQ(ReadFileBytes(dict01), bytes);
      EXPECT_EQ(ReadFileBytes(dict02), bytes);
      EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Failed);
    }
  }
}

TEST_F(MergeLookupTest, LoadFailuresNameTheDictionary) {
  const std::string good = DictBytes({{"a", "", ""}});
  struct Case {
    Worker worker;
    bool dict01Missing;
    // How the message begins. Functions with two dictionaries say which one failed, while 18 names
    // just a file.
    std::string prefix;
  };
  const Case cases[] = {
      {Worker{"02"}, true, "字典01 文件："}, {Worker{"02"}, false, "字典02 文件："},
      {Worker{"04"}, true, "字典01 文件："}, {Worker{"04"}, false, "字典02 文件："},
      {Worker{"13"}, true, "字典01 文件："}, {Worker{"13"}, false, "字典02 文件："},
      {Worker{"14"}, true, "字典01 文件："}, {Worker{"14"}, false, "字典02 文件："},
      {Worker{"18"}, true, "文件："},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefix);
    ScriptedPort casePort;
    JobContext caseContext;
    // In the cases for dictionary 02 the first path is a good file, written below, so the failure
    // can come only from the second.
    casePort.dict01 = c.dict01Missing ? dir.File("missing01.txt") : dict01;
    casePort.dict02 = dir.File("missing02.txt");  // never reached when dictionary 01 fails
    casePort.savePath = output;
    WriteFileBytes(dict01, good);
    caseContext.port = &casePort;
    RunNow(c.worker, caseContext);
    // The error is the sole message, so the question whether to start was never put.
    ASSERT_EQ(casePort.messages.size(), 1u);
    EXPECT_EQ(casePort.messages[0].caption, "错误");
    EXPECT_EQ(casePort.messages[0].text, c.prefix + (c.dict01Missing ? casePort.dict01 : casePort.dict02) +
                                             "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");
    // No case in this test gets as far as saving, so the file must not exist after any of them.
    EXPECT_FALSE(FileExists(output));
  }
}

TEST_F(MergeLookupTest, MergeRefusesDifferentCountsBeforeAnyQuestion) {
  // Text put in the log beforehand. Finding it unaltered after the run shows that the refusal
  // neither cleared the log nor added to it.
  port.log = "help text";
  Run(Worker{"02"}, DictBytes(NumberedEntries(3)), DictBytes(NumberedEntries(4)));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].caption, "错误");
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Stop);
  EXPECT_EQ(port.messages[0].text, "字典01的资源数量：3 和 字典02的资源数量：4 不等！");
  EXPECT_EQ(port.log, "help text");
  // The progress bar must not even appear, since the counts are compared before the work starts.
  for (const auto& event : port.progressEvents) EXPECT_NE(event.first, "show");
  EXPECT_TRUE(port.saveDialogs.empty());
  EXPECT_FALSE(FileExists(output));
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
}

constexpr const char* kUnsortedLine = "字典02没有按 ENG 排序，已经在整个字典02中查找。\r\n";

// The summary line of function 04, for a dictionary 01 whose entries all
// had a CHI of their own, which no translation equals: an entry left
// without one has lost it, and a translated one has it replaced.
std::vector<std::string> TallyLine(size_t translated, size_t left, size_t emptiedFound = 0) {
  // Found entries whose CHI in dictionary 02 is empty count as translated and also as emptied, so
  // they are added to one figure and taken from the other. With translated 1, left 1 and
  // emptiedFound 1 the line says: read 2, translated 1, not translated 1, emptied 2, replaced 0.
  // emptiedFound must not exceed translated, or the unsigned subtraction wraps.
  return {"结果：读入 " + std::to_string(translated + left) + " 条，翻译 " + std::to_string(translated) +
          " 条，未翻译 " + std::to_string(left) + " 条，原有CHI被清空 " + std::to_string(left + emptiedFound) +
          " 条，被替换为不同的 " + std::to_string(translated - emptiedFound) + " 条。\r\n"};
}
// Begins after the number, which the caller puts in front.
constexpr const char* kEmptiedLine =
    "条资源原有的CHI被清空（字典02中没有找到它们的ENG，或者找到的CHI为空）。"
    "要保留已有的翻译，请使用功能号45：它只填入空的CHI，已有的翻译不变。\r\n";

// What 04 does to the CHI that dictionary 01 had: each way, in one run.
TEST_F(MergeLookupTest, TranslationTellsWhatBecameOfTheOwnChi) {
  // In ascending order, so the lookups here run without the warning about an unsorted dictionary.
  // It has no a and no e, and its f has an empty CHI.
  const std::vector<Entry> dict02Entries{{"b", "B", ""}, {"c", "x", ""}, {"d", "y", ""}, {"f", "", ""}};
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    const char* summary;
  };
  // In the second case b, c, d and f are found, which makes 4 translated, and a and e are not. Of
  // the own texts, c stays x, d turns from x to y and is the one replaced, and e and f lose
  // theirs, which makes 2 emptied. a and b had none to lose, so they count in neither of the last
  // two figures.
  const Case cases[] = {
      {"none had a CHI",
       {{"a", "", ""}, {"b", "", ""}},
       "读入 2 条，翻译 1 条，未翻译 1 条，原有CHI被清空 0 条，被替换为不同的 0 条"},
      {"kept alike, replaced, emptied for none found and for an empty one found",
       {{"a", "", ""}, {"b", "", ""}, {"c", "x", ""}, {"d", "x", ""}, {"e", "x", ""}, {"f", "x", ""}},
       "读入 6 条，翻译 4 条，未翻译 2 条，原有CHI被清空 2 条，被替换为不同的 1 条"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPort casePort;
    JobContext caseContext;
    ASSERT_NO_FATAL_FAILURE(
        RunCase(Worker{"04"}, DictBytes(c.entries), DictBytes(dict02Entries), casePort, caseContext, output));
    EXPECT_EQ(casePort.summaries, std::vector<std::string>{"结果：" + std::string(c.summary) + "。\r\n"});
    // The pointer to 45 only when a translation was lost.
    const bool emptied = c.entries.size() > 2;
    EXPECT_EQ(casePort.log.find(std::string("有2") + kEmptiedLine) != std::string::npos, emptied) << casePort.log;
    // Looks for the function number alone, so that in the first case the hint would be noticed
    // with any count in front of it.
    EXPECT_EQ(casePort.log.find("功能号45") != std::string::npos, emptied);
  }
}

TEST_F(MergeLookupTest, TranslationLooksUpTheTrimmedKey) {
  struct Case {
    const char* name;
    std::vector<Entry> dict02;
    std::vector<std::string> engs;
    std::vector<std::string> chis;  // expected output CHI per ENG
    bool sorted;
    // Counts the entries found in dictionary 02, also those that got an empty CHI from it.
    size_t translated;
  };
  // The middle ENG ends in a space. A key loses its outer spaces before the lookup, so neither
  // "Quit" nor "Quit " can ever equal it.
  const std::vector<Entry> sorted{{"Open", "open-chi", ""}, {"Quit ", "quit-chi", ""}, {"Start Game", "sg", ""}};
  const Case cases[] = {
      {"spaces around the key are trimmed, case matters, tab stays",
       sorted,
       {"  Start Game  ", "start game", "\tOpen", "Open"},
       {"sg", "", "", "open-chi"},
       true,
       2},
      {"dictionary 02's ENG is not trimmed", sorted, {"Quit", "Quit "}, {"", ""}, true, 0},
      {"an unsorted dictionary 02 is searched whole",
       {{"c", "C", ""}, {"a", "A", ""}, {"b", "B", ""}},
       {"a", "b", "c", "d"},
       {"A", "B", "C", ""},
       false,
       3},
      {"of equal ENG texts the first in the file",
       {{"a", "1", ""}, {"b", "B", ""}, {"a", "2", ""}, {"a", "3", ""}},
       {"a", "b"},
       {"1", "B"},
       false,
       2},
      {"a found entry of empty CHI counts as translated",
       {{"a", "", ""}, {"b", "B", ""}},
       {"a", "c"},
       {"", ""},
       true,
       1},
      {"a key of spaces only looks for the empty text",
       {{"", "empty", ""}, {"x", "X", ""}},
       {"   ", ""},
       {"empty", "empty"},
       true,
       2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Entry> entries;
    // No CHI in the tables equals "own chi", which TallyLine relies on when it counts a translated
    // entry as replaced.
    for (const std::string& eng : c.engs) entries.push_back({eng, "own chi", "rem"});
    ScriptedPort casePort;
    JobContext caseContext;
    ASSERT_NO_FATAL_FAILURE(
        RunCase(Worker{"04"}, DictBytes(entries), DictBytes(c.dict02), casePort, caseContext, output));
    std::vector<Entry> written = ReadEntries(output);
    EXPECT_EQ(Engs(written), c.engs);
    EXPECT_EQ(Chis(written), c.chis);
    for (const Entry& e : written) EXPECT_EQ(e.remark00, "rem");
    // The warning after the start line, the tally in the summary.
    const std::string start = "开始 整理资源，使用字典2 翻译 字典1 ……\r\n";
    // Start line, warning and saving line are searched as one text, so the warning must stand
    // exactly between the other two, and with a sorted dictionary nothing may.
    EXPECT_NE(casePort.log.find(start + (c.sorted ? "" : kUnsortedLine) + "正在保存"), std::string::npos);
    EXPECT_EQ(casePort.log.find(kUnsortedLine) != std::string::npos, !c.sorted);
    size_t emptiedFound = 0;
    // Counts the empty CHI in the expected output, then takes off the entries not found, which
    // leaves those found with an empty CHI. For the keys a and c, where only a is found and its
    // CHI is empty, that is 2 - 1 = 1.
    for (const std::string& chi : c.chis) emptiedFound += chi.empty();
    emptiedFound -= c.engs.size() - c.translated;
    EXPECT_EQ(casePort.summaries, TallyLine(c.translated, c.engs.size() - c.translated, emptiedFound));
  }
}

TEST_F(MergeLookupTest, TranslationOutputMayOutgrowBothInputs) {
  // Repeated for 200 entries this makes 1,000,000 bytes of CHI from two small inputs, so space for
  // the output cannot be reckoned from the sizes of the files read.
  const std::string longChi(5000, 'C');
  std::vector<Entry> entries(200, Entry{"x", "", ""});
  Run(Worker{"04"}, DictBytes(entries), DictBytes({{"x", longChi, ""}}));
  std::vector<Entry> written = ReadEntries(output);
  ASSERT_EQ(written.size(), 200u);
  for (const Entry& e : written) EXPECT_EQ(e.chi, longChi);
}

// Enough entries for several output batches and index runs, so that the
// lookups, the order check and the index run on the helper threads. In
// strictly ascending order the answers are the halving's; out of order,
// every held text is found, its first entry in the file.
TEST_F(MergeLookupTest, TranslationOfManyEntries) {
  constexpr unsigned kKeys = 20000;
  std::vector<Entry> sorted;
  for (unsigned k = 0; k < kKeys; ++k) {
    char eng[16];
    // Padding to five digits makes the order of the texts that of the numbers: "key 00009" comes
    // before "key 00010", where unpadded digits would not sort.
    std::snprintf(eng, sizeof eng, "key %05u", k);
    sorted.push_back({eng, "chi " + std::to_string(k), ""});
  }
  std::vector<Entry> swappedNearEnd = sorted;
  // Puts the break at entries 19997 and 19998, so an order check that stops early would take the
  // dictionary for sorted.
  std::swap(swappedNearEnd[kKeys - 3], swappedNearEnd[kKeys - 2]);
  std::vector<Entry> repeatInLowerHalf = sorted;
  // Entry 5000 now has the text of entry 4999. Equal neighbours are not strictly ascending, so
  // this counts as unsorted; key 05000 is gone and key 04999 has two holders, of which the first
  // must win.
  repeatInLowerHalf[5000].eng = repeatInLowerHalf[4999].eng;
  // Reversed, then every seventh text again with another CHI.
  std::vector<Entry> reversedWithRepeats(sorted.rbegin(), sorted.rend());
  // These repeats stand behind the first holders of the same texts, so "late" must never reach the
  // output.
  for (unsigned k = 0; k < kKeys; k += 7) reversedWithRepeats.push_back({sorted[k].eng, "late", ""});
  // Keys in scattered order: held ones, with and without spaces around them,
  // and absent ones.
  std::vector<Entry> entries;
  for (unsigned k = 0; k < 12000; ++k) {
    // 7919 and 20500 share no factor, so the 12000 keys are all different, and the product stays
    // far below the limit of unsigned. k = 3 gives 23757 % 20500 = 3257. Keys from 20000 on are
    // not in the dictionary and have to stay untranslated.
    const unsigned key = k * 7919 % (kKeys + 500);
    char eng[24];
    std::snprintf(eng, sizeof eng, k % 5 == 0 ? "  key %05u " : "key %05u", key);
    entries.push_back({eng, "own", "rem " + std::to_string(k)});
  }
  struct Case {
    const char* name;
    const std::vector<Entry>* dict02;
    bool sorted;
  };
  const Case cases[] = {
      {"strictly ascending", &sorted, true},
      {"two entries out of order near the end", &swappedNearEnd, false},
      {"two equal neighbours in the lower half", &repeatInLowerHalf, false},
      {"reversed, with repeats after", &reversedWithRepeats, false},
  };
  WriteFileBytes(dict01, DictBytes(entries));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFileBytes(dict02, DictBytes(*c.dict02));
    // The model: the halving on the sorted dictionary, else the first
    // holder of each text.
    PXCStringDict halving;
    // Makes sure that the model holds the whole dictionary; after a partial load its answers would
    // be no measure.
    ASSERT_EQ(halving.LoadFromTXTFileA(dict02.c_str()), c.dict02->size());
    std::unordered_map<std::string, std::string> firstChi;
    // emplace leaves an existing key as it is, so the map keeps the CHI of the first holder in
    // file order.
    for (const Entry& e : *c.dict02) firstChi.emplace(e.eng, e.chi);
    ScriptedPort casePort;
    JobContext caseContext;
    casePort.dict01 = dict01;
    casePort.dict02 = dict02;
    casePort.savePath = output;
    caseContext.port = &casePort;
    RunNow(Worker{"04"}, caseContext);
    const std::vector<Entry> written = ReadEntries(output);
    ASSERT_EQ(written.size(), entries.size());
    size_t found = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string chi;
      if (c.sorted) {
        // The ENG goes in with its outer spaces, whereas the other branch has to trim the key
        // itself before it asks the map.
        const StringDictRes* res = FindResByENG(halving, entries[i].eng.c_str());
        if (res != nullptr) chi.assign(res->chi, res->chiLength);
        found += res != nullptr;
      } else {
        std::string key = entries[i].eng;
        // Holds for a text of spaces only as well: npos as the length erases everything, and in
        // the next line npos + 1 wraps to 0.
        key.erase(0, key.find_first_not_of(' '));
        key.erase(key.find_last_not_of(' ') + 1);
        const auto held = firstChi.find(key);
        if (held != firstChi.end()) chi = held->second;
        found += held != firstChi.end();
      }
      ASSERT_EQ(written[i].eng, entries[i].eng) << i;
      ASSERT_EQ(written[i].chi, chi) << i;
      ASSERT_EQ(written[i].remark00, entries[i].remark00) << i;
    }
    // Keeps the comparison meaningful: most keys must be found and at least one must not, or one
    // of the two outcomes would go untested.
    EXPECT_GT(found, entries.size() / 2);
    EXPECT_LT(found, entries.size());
    EXPECT_EQ(casePort.summaries, TallyLine(found, entries.size() - found));
    EXPECT_EQ(casePort.log.find(kUnsortedLine) != std::string::npos, !c.sorted);
  }
}

struct PickCase {
  const char* name;
  Worker worker;
  std::vector<Entry> dict01;
  // Written as dictionary 02. Function 13 uses only the ENG of these entries, 14 all three
  // sections.
  std::vector<Entry> keywords;
  std::vector<std::string> picked;  // ENG of the picked entries, in order
};

TEST_F(MergeLookupTest, PickingRules) {
  const std::vector<Entry> entries{{"New Game", "新游戏", "menu"}, {"Load game", "载入", ""}, {"Quit", "退出", "x"}};
  // Picked entries keep the order of dictionary 01, not that of the keywords: in the last case the
  // keyword for Quit comes first, yet New Game is written before it. In the trail byte case the
  // second byte of the character is 0x40, which is also "@", so a search by bytes picks both
  // entries.
  const PickCase cases[] = {
      {"13: an empty keyword picks every entry",
       Worker{"13"},
       entries,
       {{"zzz", "", ""}, {"", "", ""}},
       {"New Game", "Load game", "Quit"}},
      {"13: letter case matters", Worker{"13"}, entries, {{"game", "", ""}}, {"Load game"}},
      {"13: an entry with several keywords is written once",
       Worker{"13"},
       entries,
       {{"New", "", ""}, {"Game", "", ""}, {"e", "", ""}},
       {"New Game", "Load game"}},
      {"13: only ENG is searched", Worker{"13"}, entries, {{"新", "", ""}, {"menu", "", ""}}, {}},
      {"13: a match may start on a trail byte",
       Worker{"13"},
       {{"\x81\x40", "", ""}, {"@", "", ""}, {"x", "", ""}},
       {{"@", "", ""}},
       {"\x81\x40", "@"}},
      {"14: a keyword entry of empty sections picks nothing", Worker{"14"}, entries, {{"", "", ""}}, {}},
      {"14: CHI alone picks", Worker{"14"}, entries, {{"", "载", ""}}, {"Load game"}},
      {"14: Remark00 alone picks", Worker{"14"}, entries, {{"", "", "x"}}, {"Quit"}},
      {"14: each section only against its own", Worker{"14"}, entries, {{"menu", "Quit", "新游戏"}}, {}},
      {"14: an empty ENG keyword leaves the other sections searched",
       Worker{"14"},
       entries,
       {{"", "退出", ""}, {"Game", "", ""}},
       {"New Game", "Quit"}},
  };
  for (const PickCase& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_NO_FATAL_FAILURE(RunCase(c.worker, DictBytes(c.dict01), DictBytes(c.keywords)));
    // ReadEntries gives an empty list for an unreadable file too, so when nothing is picked the
    // bytes have to show that a proper file was written.
    const std::string bytes = ReadFileBytes(output);
    if (c.picked.empty()) {
      // The header, the writer's header line and the tail alone.
      EXPECT_EQ(bytes.find("kqmrt_res_No."), std::string::npos);
      EXPECT_NE(bytes.find("Pemberlux PXCStringDict::SaveToTXTFileA"), std::string::npos);
      EXPECT_TRUE(bytes.ends_with("04:30:00\r\n\r\n\r\n\r\n\r\n\r\nkqmrt_res_All_End\r\n"));
    }
    EXPECT_EQ(Engs(ReadEntries(output)), c.picked);
  }
}

// A tiny generator so that the texts below are the same on every machine.
class Lcg {
 public:
  explicit Lcg(uint32_t seed) : state_(seed) {}
  // Gives a number from 0 to n - 1; n must not be 0.
  uint32_t Below(uint32_t n) {
    // Unsigned arithmetic wraps at 64 bits by definition, so the sequence is the same with any
    // compiler.
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper bits, because the low bits of a generator with a power of two as modulus
    // repeat after short periods.
    return static_cast<uint32_t>((state_ >> 33) % n);
  }
  // The + 1 lets the full maxLength occur as well as the empty text.
  std::string Text(size_t maxLength) { return TextOf(Below(static_cast<uint32_t>(maxLength + 1))); }
  // Empty one time in four, else of two or three bytes: a keyword that
  // picks some entries but not all.
  std::string Keyword() { return Below(4) == 0 ? "" : TextOf(2 + Below(2)); }

 private:
  std::string TextOf(size_t length) {
    std::string text(length, ' ');
    // The index runs from 0 to 3 and so never reaches the terminating zero. With an alphabet of
    // four bytes, one of them above 0x7F, short keywords turn up often in short texts.
    for (char& c : text) c = "abc\xB0"[Below(4)];
    return text;
  }
  uint64_t state_;
};

// The picked set is exactly that of testing every entry against every
// keyword of dictionary 02 in turn.
TEST_F(MergeLookupTest, PickingAgreesWithTheKeywordByKeywordLoop) {
  // One generator serves all rounds, so they differ from one another while a failing round can be
  // repeated exactly.
  Lcg random(7);
  for (int round = 0; round < 6; ++round) {
    std::vector<Entry> entries, keywords;
    // Braces evaluate their elements from left to right, unlike the arguments of a call, so the
    // three texts are drawn in the same order everywhere.
    for (int i = 0; i < 300; ++i) entries.push_back({random.Text(8), random.Text(8), random.Text(8)});
    for (int j = 0; j < 12; ++j) {
      // Keywords of 13 are never empty here, or every entry would be picked.
      std::string eng = random.Keyword();
      if (eng.empty()) eng = "ab";
      keywords.push_back({eng, random.Keyword(), random.Keyword()});
    }
    // Finds an empty keyword in any text, which is why the conditions for 14 first ask whether the
    // keyword is empty.
    auto contains = [](const std::string& text, const std::string& keyword) {
      return text.find(keyword) != std::string::npos;
    };
    std::vector<std::string> want13, want14;
    for (const Entry& e : entries) {
      bool by13 = false, by14 = false;
      for (const Entry& k : keywords) {
        by13 = by13 || contains(e.eng, k.eng);
        by14 = by14 || (!k.eng.empty() && contains(e.eng, k.eng)) || (!k.chi.empty() && contains(e.chi, k.chi)) ||
               (!k.remark00.empty() && contains(e.remark00, k.remark00));
      }
      // Sections are joined so that CHI and Remark00 are compared along with ENG. The bar is not
      // in the generator's alphabet, so different entries cannot give the same joined text.
      if (by13) want13.push_back(e.eng + "|" + e.chi + "|" + e.remark00);
      if (by14) want14.push_back(e.eng + "|" + e.chi + "|" + e.remark00);
    }
    for (auto [worker, want] : {std::pair<Worker, std::vector<std::string>>{Worker{"13"}, want13},
                                std::pair<Worker, std::vector<std::string>>{Worker{"14"}, want14}}) {
      ASSERT_NO_FATAL_FAILURE(RunCase(worker, DictBytes(entries), DictBytes(keywords)));
      std::vector<std::string> got;
      for (const Entry& e : ReadEntries(output)) got.push_back(e.eng + "|" + e.chi + "|" + e.remark00);
      EXPECT_EQ(got, want) << "round " << round;
      // A round that picks nothing or everything would agree with many wrong rules, so both are
      // ruled out.
      EXPECT_GT(want.size(), 0u);
      EXPECT_LT(want.size(), entries.size());
    }
  }
}

TEST_F(MergeLookupTest, DuplicateMarkingRules) {
  struct Case {
    std::vector<std::string> engs;
    std::vector<std::string> chis;  // of the written entries
  };
  // All holders of a repeated ENG are marked, the first included, and the old CHI of the others is
  // cleared. Case and trailing spaces make texts different. Entries with an empty ENG are not
  // written: of "", x, "", y, x three are left, and of two empty ones none.
  const Case cases[] = {
      {{"A", "B", "A", "C", "A"}, {"Alike_A", "", "Alike_A", "", "Alike_A"}},
      {{"Open", "open", "Open "}, {"", "", ""}},
      {{"", "x", "", "y", "x"}, {"Alike_x", "", "Alike_x"}},
      {{"", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.engs.size());
    std::vector<Entry> entries;
    for (const std::string& eng : c.engs) entries.push_back({eng, "old", "r"});
    ScriptedPort casePort;
    JobContext caseContext;
    WriteFileBytes(dict01, DictBytes(entries));
    casePort.dict01 = dict01;
    // The port gets no path for dictionary 02, since 18 works on the first alone.
    casePort.savePath = output;
    caseContext.port = &casePort;
    RunNow(Worker{"18"}, caseContext);
    std::vector<Entry> written = ReadEntries(output);
    EXPECT_EQ(Chis(written), c.chis);
    for (const Entry& e : written) EXPECT_EQ(e.remark00, "r");
    // Gives the number of entries read, not written: the third case logs 5 although its output has
    // 3.
    EXPECT_NE(casePort.log.find("资源的数量：" + std::to_string(c.engs.size()) + "\r\n"), std::string::npos);
  }
}

// Windows of 8000: each function counts its own entries for its window
// lines, and its bar spans the whole pass (18 makes two).
TEST_F(MergeLookupTest, ProgressWindows) {
  struct Case {
    const char* name;
    Worker worker;
    // One range for each pass over the dictionary, whether or not the pass fills a window.
    std::vector<uint32_t> ranges;
    std::vector<std::string> windowLines;
  };
  const std::string line8000 = "已经处理了00008000条资源！\r\n";
  const Case cases[] = {
      {"02", Worker{"02"}, {8001}, {line8000}},
      {"04", Worker{"04"}, {8001}, {line8000}},
      {"13", Worker{"13"}, {8001}, {line8000}},
      {"14", Worker{"14"}, {8001}, {line8000}},
      {"18", Worker{"18"}, {8001, 8001}, {line8000, line8000}},
  };
  // One entry more than a window, so a pass logs a single line and the last entry adds none. Both
  // dictionaries get these bytes, which also gives 02 the equal counts it insists on.
  const std::string bytes = DictBytes(NumberedEntries(8001));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedPort casePort;
    JobContext caseContext;
    ASSERT_NO_FATAL_FAILURE(RunCase(c.worker, bytes, bytes, casePort, caseContext, output));
    EXPECT_EQ(casePort.ranges, c.ranges);
    std::vector<std::string> windowLines;
    // rfind with position 0 can match only at the start, so this keeps the calls that begin with
    // the window text.
    for (const std::string& call : casePort.logCalls)
      if (call.rfind("已经处理了", 0) == 0) windowLines.push_back(call);
    EXPECT_EQ(windowLines, c.windowLines);
  }
}

// The first pass steps only for the entries it examines: the first of each
// ENG text. The second steps for every entry it writes.
TEST_F(MergeLookupTest, DuplicateMarkingStepsForExaminedEntriesOnly) {
  // Two equal entries ahead of 8001 numbered ones make 8003, the range expected of both passes
  // although the first one skips an entry.
  std::vector<Entry> entries{{"dup", "", ""}, {"dup", "", ""}};
  for (const Entry& e : NumberedEntries(8001)) entries.push_back(e);
  Run(Worker{"18"}, DictBytes(entries));
  EXPECT_EQ(port.ranges, (std::vector<uint32_t>{8003, 8003}));
  // The first pass does not step for the second "dup", so its step 8000 falls on entry 8001, and
  // that is the number logged. The second pass steps for both, and its step 8000 is entry 8000.
  // The text that follows in each search ties the line to its pass.
  const size_t first = port.log.find("已经处理了00008001条资源！\r\n功能号18已完成");
  const size_t second = port.log.find("已经处理了00008000条资源！\r\n正在保存内存数据到文件中");
  EXPECT_NE(first, std::string::npos);
  EXPECT_NE(second, std::string::npos);
  // The npos checks above are needed for this one: npos is the largest value, so a missing second
  // line would pass as coming later.
  EXPECT_LT(first, second);
}

}  // namespace
}  // namespace px::test
