// pxdict end to end: exit status, files and output, byte for byte.

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "runner/job.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace px::test {
namespace {

using CliResult = ProgramResult;

// Runs pxdict in `dir` with standard input from the null device (no
// terminal, and on Windows no console).
CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args) {
  // The temporary folder is the child's working directory, so the bare names that the tests pass,
  // such as D or o.txt, are the same files that dir.File("D") and dir.File("o.txt") name from this
  // side.
  return RunProgram(PXDICT_CLI, args, dir.Path());
}

TEST(CliTest, ListPrintsEveryFunctionInOrder) {
  TempDir dir;
  CliResult r = RunCli(dir, {"list"});
  EXPECT_EQ(r.status, 0);
  std::string expected;
  // The expected text is built from the catalogue itself, number, blank, title, so a new function
  // or a reworded title needs no change here.
  for (const DictFunction& row : FunctionCatalogue())
    expected += std::string(row.number) + " " + std::string(row.title) + "\n";
  EXPECT_EQ(r.out, expected);
  // An empty catalogue would agree with an empty output above. This literal pins the first row
  // without using the catalogue.
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "00 功能号00：整理资源，去前后空格、查重、排序。");
}

TEST(CliTest, HelpPrintsTheHelpTextWithLineBreaks) {
  TempDir dir;
  CliResult r = RunCli(dir, {"help", "22"});
  EXPECT_EQ(r.status, 0);
  // The help text has a line break inside it. It must come out as a real line end, with exactly
  // one more after the last line.
  EXPECT_EQ(r.out,
            "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。\n"
            "第二个输入框中只能输入十进制数字。\n");
}

TEST(CliTest, VersionAndUsageText) {
  TempDir dir;
  const std::string usage =
      "usage:\n"
      "  pxdict list\n"
      "  pxdict help NN\n"
      "  pxdict run NN --dict01 PATH [--dict02 TEXT] [--output PATH] [--yes] [--quiet]\n"
      "  pxdict run NN --help\n"
      "  pxdict --version\n";
  // The three runs differ in where the text goes. What the user asked for is on standard output
  // with status 0, and the same usage text is an error on standard error when no command was
  // given.
  CliResult version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pxdict 39\n");  // the number in the dialog's title "... Ver.39"
  EXPECT_EQ(version.err, "");
  CliResult help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage);
  CliResult bare = RunCli(dir, {});
  EXPECT_EQ(bare.status, 2);
  // Standard output stays empty, so a script that captures it never takes the usage text for a
  // result.
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, usage);
}

TEST(CliTest, UsageErrorsExitTwo) {
  TempDir dir;
  // The dictionary exists and loads, so a run that fails here fails by its arguments and not by a
  // missing file, which would exit 1.
  WriteFileBytes(dir.File("d.txt"), DictBytes({{"x", "", ""}}));
  // No run among these passes --yes. One that got through the argument check by mistake would stop
  // at the question with status 3, and so could not pass for a usage error.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"help", "26"},
      {"run", "99", "--dict01", "d.txt"},
      {"run", "00"},
      {"run", "00", "--dict01"},
      {"run", "00", "--dict01", "d.txt", "--colour"},
      {"run", "00", "--dict01", "d.txt", "extra"},
      {"list", "extra"},
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
  }
  // Function 00 names its outputs after its source, so for d.txt this is one of the two files it
  // would write. One look after the loop is enough, as all cases share the folder.
  EXPECT_FALSE(FileExists(dir.File("d.txt.repeat.txt")));
}

// The conventions of the command line, each by one run: its status and
// both streams, byte for byte.
TEST(CliTest, FollowsTheCommandLineConventions) {
  // Both streams are compared whole, so text that lands on the wrong one fails the case twice:
  // missing on one side, unexpected on the other.
  struct Case {
    std::string name;
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  // The tail that the three "run NN --help" cases share. It stands last in their output, so none
  // of them ends with the summary line, which the check on o.txt below relies on.
  const std::string options =
      "  --yes          answers Yes to its question\n"
      "  --quiet        prints only the summary line and the messages\n";
  // The file name appears as typed after --output, and the count 1 is the single entry that the
  // loop writes into D.
  const std::string done07 = "整理资源，把ENG部分的资源 转换成小写字母 完成！\n保存到文件：o.txt\n资源总数量：1\n";
  // One entry written and one changed: function 07 turns the ENG "Ab" into "ab". An entry already
  // in lower case would not give this count of changes.
  const std::string summary07 = "结果：写出 1 条，修改 1 条。\n";
  // Runs that should write name o.txt, and runs that must stop before writing name x.txt. The two
  // file checks at the end of the loop depend on this split, so a new case has to keep it.
  const std::vector<Case> cases = {
      {"run NN --help: the help text and what the run needs",
       {"run", "4", "--help"},
       0,
       "功能号04：整理资源，使用字典2 翻译字典1。\n"
       "实际操作就是使用字典2作为外挂字典，对字典1的ENG部分进行动态翻译，并且输出到新字典文件中。\n\n"
       "usage: pxdict run 04 --dict01 PATH --dict02 PATH --output PATH [--yes] [--quiet]\n"
       "  --dict01 PATH  dictionary 01\n"
       "  --dict02 PATH  dictionary 02\n"
       "  --output PATH  the file it writes (*.txt)\n" +
           options,
       ""},
      {"run NN --help of a function with a parameter",
       {"run", "22", "--help"},
       0,
       "功能号22：整理资源，将 ENG 部分的大于等于 指定字节 的资源输出到新的字典文件中，源文件不做改动。\n"
       "第二个输入框中只能输入十进制数字。\n\n"
       "usage: pxdict run 22 --dict01 PATH --dict02 TEXT --output PATH [--yes] [--quiet]\n"
       "  --dict01 PATH  dictionary 01\n"
       "  --dict02 TEXT  its parameter, in dictionary 02's place (see above)\n"
       "  --output PATH  the file it writes (*.txt)\n" +
           options,
       ""},
      {"run NN --help of a function that names its outputs",
       {"run", "0", "--help"},
       0,
       "功能号00：整理资源，去前后空格、查重、排序。\n\n"
       "usage: pxdict run 00 --dict01 PATH [--yes] [--quiet]\n"
       "  --dict01 PATH  dictionary 01\n"
       "  (no --output: it writes PATH.repeat.txt and PATH.sort.txt, PATH being --dict01's)\n" +
           options,
       ""},
      {"help takes a number without its leading zero",
       {"help", "4"},
       0,
       "功能号04：整理资源，使用字典2 翻译字典1。\n"
       "实际操作就是使用字典2作为外挂字典，对字典1的ENG部分进行动态翻译，并且输出到新字典文件中。\n",
       ""},
      {"the completion text comes once, in the log, and the summary line after it",
       {"run", "7", "--dict01", "D", "--output", "o.txt", "--yes"},
       0,
       "资源数量：1\n开始 整理资源，把ENG部分的资源 转换成小写字母 ……\n" + done07 + summary07,
       ""},
      {"--opt=value, and --quiet leaves the summary line alone",
       {"run", "07", "--dict01=D", "--output=o.txt", "--yes", "--quiet"},
       0,
       summary07,
       ""},
      {"--opt= gives the empty text",
       {"run", "12", "--dict01", "D", "--dict02=", "--output", "x.txt", "--yes", "--quiet"},
       1,
       "",
       "[错误] 字典02 中的关键字是空的！\n"},
      {"--quiet keeps the errors",
       {"run", "05", "--dict01", "D", "--dict02", "7F", "--output", "x.txt", "--yes", "--quiet"},
       1,
       "",
       "[错误] 自定义字节编码非法！现阶段只能支持 0x20 - 0x7E 的半角字符编码。\n"},
      {"--quiet keeps the question",
       {"run", "07", "--dict01", "D", "--output", "x.txt", "--quiet"},
       3,
       "",
       "[问题] 需要开始 整理资源，把ENG部分的资源 转换成小写字母 吗？\n"
       "(no terminal to answer; taken as No — use --yes)\n"},
      {"a missing --output is named",
       {"run", "07", "--dict01", "D", "--yes"},
       2,
       "",
       "pxdict run 07: --output PATH is missing: the file that function 07 writes\n"
       "usage: pxdict run 07 --dict01 PATH --output PATH [--yes] [--quiet]\n"},
      {"a missing dictionary 02 is named",
       {"run", "04", "--dict01", "D", "--output", "x.txt", "--yes"},
       2,
       "",
       "pxdict run 04: --dict02 PATH is missing: dictionary 02, which function 04 reads\n"
       "usage: pxdict run 04 --dict01 PATH --dict02 PATH --output PATH [--yes] [--quiet]\n"},
      {"a missing parameter is named",
       {"run", "22", "--dict01", "D", "--output", "x.txt", "--yes"},
       2,
       "",
       "pxdict run 22: --dict02 TEXT is missing: the parameter of function 22, in dictionary 02's place\n"
       "usage: pxdict run 22 --dict01 PATH --dict02 TEXT --output PATH [--yes] [--quiet]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own folder. In a shared one the o.txt of an earlier good run would still
    // be there when a later case expects none.
    TempDir dir;
    // The ENG has a capital for function 07 to change. The CHI is the GBK bytes of 中 and a comma,
    // and the literal holds raw bytes because the dictionary file is not UTF-8.
    WriteFileBytes(dir.File("D"), DictBytes({{"Ab", "\xD6\xD0,", ""}}));
    CliResult r = RunCli(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, c.err);
    // Status 0 alone does not mean that a file was written, since the help cases exit 0 too. Only
    // a run whose output ends with the summary line must leave o.txt behind.
    EXPECT_EQ(FileExists(dir.File("o.txt")), c.status == 0 && c.out.ends_with(summary07));
    EXPECT_FALSE(FileExists(dir.File("x.txt")));
  }
}

TEST(CliTest, RunWritesBothFilesAndLogsToStandardOutput) {
  TempDir dir;
  // The ENG " b " is trimmed to "b" and so equals the third entry. The first of the two is kept
  // with 乙, and the later one is dropped and counted as a duplicate whose CHI differs. That gives
  // 3 read, 1 duplicate, 1 with another CHI and 2 written.
  WriteFileBytes(dir.File("D"), DictBytes({{" b ", "乙", ""}, {"a", "甲", "r"}, {"b", "dup", ""}}));
  CliResult r = RunCli(dir, {"run", "00", "--dict01", "D", "--yes"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "资源数量：3\n"
            "开始 做查重、排序 工作 ……\n"
            "去除相同资源 完成，处理的资源数量：3\n"
            "正在保存内存数据到文件中，请等待……\n"
            "保存新的字典资源 完成！\n保存到文件：D.repeat.txt\n保存到文件：D.sort.txt\n\n"
            "结果：读入 3 条，ENG为空而略去 0 条，重复而略去 1 条，其中CHI与保留的不同 1 条，每个文件写出 2 条。\n");
  EXPECT_EQ(r.err, "");  // the completion box repeats the log's completion text
  // The header carries the time of the run. With date and time masked to fixed letters, the rest
  // can be compared as bytes.
  std::string sorted = MaskTimes(ReadFileBytes(dir.File("D.sort.txt")));
  EXPECT_EQ(sorted.substr(0, sorted.find("\r\n")), "Pemberlux String Dict Ver.0.19 YYYY-MM-DD hh:mm:ss");
  // In sorted order "a" comes before "b" although it was second in the source, and the entries are
  // numbered afresh from 0.
  std::vector<Entry> expected{{"a", "甲", "r"}, {"b", "乙", ""}};
  std::string entries;
  for (unsigned i = 0; i < expected.size(); ++i) entries += EntryBytes(i, expected[i]);
  // The searched text runs without a gap from the header's time through both entries to the end
  // mark. A third entry, or one in the wrong place, would break the match.
  EXPECT_NE(sorted.find("Ver.0.19 YYYY-MM-DD hh:mm:ss\r\n\r\n\r\n" + entries + "\r\n\r\n\r\nkqmrt_res_All_End\r\n"),
            std::string::npos);
}

TEST(CliTest, RunReplacesEarlierAndReadOnlyOutputs) {
  TempDir dir;
  WriteFileBytes(dir.File("D"), DictBytes({{"b", "", ""}, {"a", "", ""}}));
  WriteFileBytes(dir.File("D.repeat.txt"),
                 "an earlier output, longer than the new one will be" + std::string(4000, '.'));
  WriteFileBytes(dir.File("D.sort.txt"), "read-only");
  // A read-only file under an output's name must not stop the run: the status is still 0 and the
  // new entries are found under that name.
  SetReadOnly(dir.File("D.sort.txt"));
  CliResult r = RunCli(dir, {"run", "00", "--dict01", "D", "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The source holds b before a, so the sorted file has a as number 0 and b as number 1.
  std::string entries = EntryBytes(0, {"a", "", ""}) + EntryBytes(1, {"b", "", ""});
  EXPECT_NE(ReadFileBytes(dir.File("D.sort.txt")).find(entries), std::string::npos);
  // The word stands in the first line of the old file, so finding it would mean that the old text
  // was kept, for instance with the new one appended.
  EXPECT_EQ(ReadFileBytes(dir.File("D.repeat.txt")).find("earlier"), std::string::npos);
}

#ifndef _WIN32
// An output name taken by something that is no regular file is refused, and
// the thing is left as it was: a rename would replace a device's node, a
// FIFO or a link to a folder with a file. A link to a regular file is a file.
TEST(CliTest, AnOutputThatIsNoRegularFileIsRefusedAndLeftAlone) {
  TempDir dir;
  WriteFileBytes(dir.File("D"), DictBytes({{"Ab", "", ""}}));
  // Nothing reads this FIFO, so a program that simply opened it for writing would block there and
  // the test would hang. The refusal has to come from looking at the type first.
  ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
  // A link to the null device stands in for a device, since making a real device node needs
  // privileges that a test run seldom has.
  std::filesystem::create_symlink("/dev/null", dir.File("device"));
  std::filesystem::create_directory(dir.File("folder"));
  std::filesystem::create_directory_symlink(dir.File("folder"), dir.File("to-folder"));
  WriteFileBytes(dir.File("file"), "old");
  std::filesystem::create_symlink(dir.File("file"), dir.File("to-file"));
  const std::string notRegular = "已经存在，但不是普通文件（例如设备或管道），不能替换";
  // The link to a folder gets the folder's message and the link to the device the device's, so the
  // reason is judged by what the link leads to.
  const std::pair<const char*, std::string> cases[] = {
      {"fifo", notRegular}, {"device", notRegular}, {"folder", "这是一个文件夹"}, {"to-folder", "这是一个文件夹"}};
  for (const auto& [name, reason] : cases) {
    SCOPED_TRACE(name);
    // symlink_status looks at the link itself. Following it would miss the case where the link had
    // been replaced by something else.
    const auto before = std::filesystem::symlink_status(dir.File(name)).type();
    const CliResult r = RunCli(dir, {"run", "07", "--dict01", "D", "--output", name, "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[错误] 写入文件失败：" + std::string(name) + "\n\n" + reason + "\n"), std::string::npos)
        << r.err;
    EXPECT_EQ(std::filesystem::symlink_status(dir.File(name)).type(), before);
  }
  // A link that leads to a regular file is accepted. Reading through the name finds the "ab" made
  // from "Ab" whether or not the link itself is still there, so this pins the content and not the
  // link.
  EXPECT_EQ(RunCli(dir, {"run", "07", "--dict01", "D", "--output", "to-file", "--yes"}).status, 0);
  EXPECT_NE(ReadFileBytes(dir.File("to-file")).find("ab"), std::string::npos);
}
#endif

#ifndef _WIN32
// The command line is read in the locale's encoding: on a GBK terminal "中"
// comes as D6 D0 and reaches function 15 as 中, and a file named in GBK is
// found; what does not decode is refused, saying so, and nothing runs.
TEST(CliTest, TheCommandLineIsReadInTheLocalesEncoding) {
  TempDir dir;
  // The name is given as raw GBK bytes, which is how a GBK terminal would pass it and how the file
  // system stores it.
  const std::string gbkName = "\xB4\xCA.txt";  // 词.txt in GBK
  WriteFileBytes(dir.File(gbkName), DictBytes({{"a", "\xB9\xFA", ""}}));
  WriteFileBytes(dir.File("D"), DictBytes({{"a", "\xB9\xFA", ""}}));
  // One row is one locale with one typed prefix. What "found" means depends on the status: for 0
  // it is the whole CHI line in the output, otherwise the whole of standard error.
  struct Case {
    const char* locale;  // LC_ALL
    std::string dict01;
    std::string prefix;  // --dict02, as typed
    int status;
    std::string found;  // in the output's bytes, or the start of standard error
  };
  // Function 15 writes the prefix and then B9FA for the one CHI character. The prefix 中 reaches
  // the file as D6 D0 whether it was typed in GBK or in UTF-8. The literals are split after \xD0
  // because a hex escape would otherwise swallow the digits B9FA. The refusals say argument 6,
  // counted from 1: run, 15, --dict01, D, --dict02 and then the prefix.
  const Case cases[] = {
      {"zh_CN.GBK", gbkName, "\xD6\xD0", 0,
       "\xD6\xD0"
       "B9FA"},
      {"zh_CN.gbk", "D", "|", 0, "|B9FA"},
      {"C.UTF-8", "D", "中", 0,
       "\xD6\xD0"
       "B9FA"},
      {"C", "D", "中", 0,
       "\xD6\xD0"
       "B9FA"},  // a locale without its encoding: UTF-8
      {"zh_CN.GBK", "D", "\xFF\xFF", 2,
       "pxdict: argument 6 is not GBK text, the encoding of the locale; nothing was run\n"},
      {"C.UTF-8", "D", "\xD6\xD0", 2,
       "pxdict: argument 6 is not UTF-8 text, the encoding of the locale; nothing was run\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.locale) + " " + c.prefix);
    // The cases share the folder, so the output of the last one has to go first. Otherwise a
    // refused run would seem to have written it.
    std::filesystem::remove(dir.File("o.txt"));
    // env sets LC_ALL for the child only and then becomes pxdict, so the test's own locale is
    // untouched and the exit status is the program's.
    const ProgramResult r = RunProgram("/usr/bin/env",
                                       {"LC_ALL=" + std::string(c.locale), PXDICT_CLI, "run", "15", "--dict01",
                                        c.dict01, "--dict02", c.prefix, "--output", "o.txt", "--yes", "--quiet"},
                                       dir.Path());
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.status == 0) {
      // The line ends on both sides make this a match of the whole line, so stray bytes before the
      // prefix or after the digits fail it.
      EXPECT_NE(ReadFileBytes(dir.File("o.txt")).find("\r\n" + c.found + "\r\n"), std::string::npos);
    } else {
      EXPECT_EQ(r.err, c.found);
      EXPECT_FALSE(FileExists(dir.File("o.txt")));
    }
  }
}
#endif

TEST(CliTest, RunTakesChineseFileNames) {
  // On Windows the names travel as UTF-16, never in the ANSI code page.
  TempDir dir;
  std::filesystem::create_directory(FsPath(dir.File("资料")));
  // The name mixes Chinese, a blank and ö. GBK has no ö and a Western European code page has no
  // Chinese, so a detour through either would spoil the name.
  const std::string dict = std::string("资料") + "/" + "词典 ö.txt";
  WriteFileBytes(dir.File(dict), DictBytes({{"x", "中", ""}}));
  CliResult r = RunCli(dir, {"run", "00", "--dict01", dict, "--yes"});
  EXPECT_EQ(r.status, 0) << r.err;
  // The output's name is the source's as typed, folder included, with the ending added. The
  // message shows it with the same slash.
  EXPECT_NE(r.out.find("保存到文件：" + dict + ".sort.txt\n"), std::string::npos) << r.out;
  EXPECT_NE(ReadFileBytes(dir.File(dict + ".sort.txt")).find(EntryBytes(0, {"x", "中", ""})), std::string::npos);
  EXPECT_TRUE(FileExists(dir.File(dict + ".repeat.txt")));
}

TEST(CliTest, WithoutYesAndNoTerminalTheAnswerIsNo) {
  TempDir dir;
  WriteFileBytes(dir.File("D"), DictBytes({{"x", "", ""}}));
  CliResult r = RunCli(dir, {"run", "00", "--dict01", "D"});
  EXPECT_EQ(r.status, 3);
  // rfind with position 0 can match only at the start, so this asks that standard error begins
  // with the question. The note on the missing terminal may follow it.
  EXPECT_EQ(r.err.rfind("[问题] 需要开始对资源 做查重、排序 吗？\n", 0), 0u);
  EXPECT_FALSE(FileExists(dir.File("D.repeat.txt")));
  EXPECT_FALSE(FileExists(dir.File("D.sort.txt")));
}

TEST(CliTest, TransformsExitZeroWhenDoneAndOneWhenRefused) {
  TempDir dir;
  WriteFileBytes(dir.File("D"), DictBytes({{"Ab", "\xD6\xD0,", ""}}));
  // Each pair is a function and its --dict02 value. The functions with an empty value are still
  // given the option in the loop, which also shows that an empty --dict02 does not make them fail.
  const std::vector<std::pair<std::string, std::string>> runs = {
      {"05", "7C"}, {"06", ""},  {"07", ""},  {"08", ""},  {"10", ""},
      {"11", ""},   {"12", ","}, {"15", "|"}, {"16", "|"}, {"17", "|"},
  };
  for (const auto& [number, dict02] : runs) {
    SCOPED_TRACE(number);
    const std::string output = "out" + number + ".txt";
    CliResult r = RunCli(dir, {"run", number, "--dict01", "D", "--dict02", dict02, "--output", output, "--yes"});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(FileExists(dir.File(output)));
  }
  // 7F is the first value above the accepted range 20 to 7E, while the 7C of the good run lies
  // inside it.
  CliResult refused = RunCli(dir, {"run", "05", "--dict01", "D", "--dict02", "7F", "--output", "x.txt", "--yes"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("[错误] 自定义字节编码非法！"), std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("x.txt")));
}

TEST(CliTest, LoadFailureExitsOneWithTheMessage) {
  TempDir dir;
  // The keywords are right and only the line ends are wrong, so the message has to give the line
  // ends as the cause and not just call the format bad.
  WriteFileBytes(dir.File("lf-only.txt"), "\nkqmrt_res_No.00000000\nkqmrt_res_ENG_Start\nx\nkqmrt_res_ENG_End\n");
  std::vector<std::pair<std::string, std::string>> names{
      {"missing.txt", "文件不存在"}, {"lf-only.txt", "kqmrt_res_No. 关键字前的换行符是 LF，字典文件须用 CR LF 换行"}};
#ifndef _WIN32
  ASSERT_EQ(::mkfifo(dir.File("fifo.txt").c_str(), 0644), 0);  // no writer: must not wait for one
  names.push_back({"fifo.txt", "不是普通文件"});
#endif
  // All the failures share one message frame with the name and the reason filled in, and all exit
  // 1, apart from the 2 of a usage error.
  for (const auto& [name, reason] : names) {
    SCOPED_TRACE(name);
    CliResult r = RunCli(dir, {"run", "00", "--dict01", name, "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(
        r.err.find("[错误] 文件：" + name + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：" + reason + "。\n"),
        std::string::npos);
    // Once: the log's line of the failure is not printed as well.
    EXPECT_EQ(r.out.find(reason), std::string::npos) << r.out;
  }
}

// Mends of the command line: words after "--" named in the order typed, an
// empty --output a usage error that names it, and the load's warnings kept
// under --quiet, on standard error.
TEST(CliTest, UsageMessagesNameWhatWasTypedAndQuietKeepsTheWarnings) {
  TempDir dir;
  std::string bytes = DictBytes({{"Ab", "x", ""}});
  // Cutting the file at the end mark leaves its one entry whole. The load then warns but succeeds,
  // as the last case expects.
  bytes.erase(bytes.find("kqmrt_res_All_End"));
  WriteFileBytes(dir.File("D"), bytes);
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string errStart;
  };
  // The second case lacks --output as well, yet the message is about the unexpected words, so that
  // check comes first. The next two show that an empty value and a bare "--output=" are the same
  // mistake.
  const Case cases[] = {
      {{"run", "07", "--dict01", "D", "--output", "o.txt", "--", "x", "y", "z"},
       2,
       "pxdict run: The following arguments were not expected: x y z\n"},
      {{"run", "07", "--dict01", "D", "b", "c"}, 2, "pxdict run: The following arguments were not expected: b c\n"},
      {{"run", "07", "--dict01", "D", "--output", "", "--yes"},
       2,
       "pxdict run 07: --output PATH is empty: it names the file that function 07 writes\n"},
      {{"run", "07", "--dict01", "D", "--output=", "--yes"},
       2,
       "pxdict run 07: --output PATH is empty: it names the file that function 07 writes\n"},
      {{"run", "07", "--dict01", "D", "--output", "o.txt", "--yes", "--quiet"},
       0,
       "警告：没有找到 kqmrt_res_All_End，文件可能不完整。\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CliResult r = RunCli(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    // Only the start is compared, as the usage line may follow the message.
    EXPECT_TRUE(r.err.starts_with(c.errStart)) << r.err;
    // The folder is shared by all cases, so the one that succeeds has to stay last. Its o.txt
    // would make this check fail for a case after it.
    EXPECT_EQ(FileExists(dir.File("o.txt")), c.status == 0);
    if (c.status == 0) {
      EXPECT_EQ(r.out.find("警告"), std::string::npos) << r.out;
    }
  }
}

#ifdef _WIN32
TEST(CliTest, InterruptWhileWritingLeavesNothingBehind) {
  // The test keeps its name on Windows and is reported there as skipped, with the reason.
  GTEST_SKIP()
      << "signals are POSIX's; Windows has the console's Ctrl-C handler, which a test cannot send to a process without a console";
}
#else
// Ctrl-C while the outputs are written: the run leaves no temporary file and
// no output, or, if it had finished, both whole outputs.
TEST(CliTest, InterruptWhileWritingLeavesNothingBehind) {
  TempDir dir;
  // So many entries make the writing last long enough for a signal to arrive in the middle. With a
  // few, the run would be over before the loops below noticed it.
  WriteFileBytes(dir.File("D"), DictBytes(NumberedEntries(100000)));
  int log[2];
  ASSERT_EQ(::pipe(log), 0);
  // RunCli returns only when the program has ended. Here the signal must arrive while it runs, so
  // the test starts the child itself and keeps its process id.
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Standard input and error go to the null device, and standard output to the pipe, where the
    // parent watches the log.
    int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(log[1], 1);
    ::dup2(null, 2);
    ::close(log[0]);
    // 127 marks a child that never became pxdict. _exit is used because exit would run the cleanup
    // of the test program and flush its buffers a second time.
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(127);
    ::execl(PXDICT_CLI, PXDICT_CLI, "run", "00", "--dict01", "D", "--yes", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(log[1]);
  // The saving line comes just before the outputs are opened.
  std::string out;
  char buffer[4096];
  // The text is gathered across reads, since the line may be split between two of them. If the
  // child ends early, read returns 0 and the loop stops, which works only because the parent has
  // closed its own writing end.
  for (ssize_t n;
       out.find("正在保存内存数据到文件中") == std::string::npos && (n = ::read(log[0], buffer, sizeof buffer)) > 0;)
    out.append(buffer, static_cast<size_t>(n));
  // Then wait until it holds an output open: a file in the folder other
  // than the source (an unnamed one shows as "#inode (deleted)").
  int status = 0;
  // Set once waitpid has collected the child. A process can be collected only once, so the later
  // wait depends on this flag.
  bool ended = false;
  // The loop polls until an output is open or the child has ended. Where there is no /proc the
  // listing is empty, and the loop simply runs until the child ends.
  for (bool writing = false; !writing && !ended;) {
    ended = ::waitpid(pid, &status, WNOHANG) == pid;
    std::error_code error;
    // Descriptors come and go while they are listed. With the error code, a folder that cannot be
    // opened or a link that has vanished is passed over instead of throwing.
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
      std::string target = std::filesystem::read_symlink(fd.path(), error).string();
      writing = writing || (target.starts_with(dir.Path() + "/") && target != dir.File("D"));
    }
  }
  ::kill(pid, SIGINT);
  // If the loop has already collected the child, a second wait would fail and the status it stored
  // must be kept.
  if (!ended) {
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  }
  // Closed only now: a run that finished before the signal came still
  // prints its report, which a closed pipe would answer with SIGPIPE.
  ::close(log[0]);
  std::vector<std::string> names;
  // The whole folder is listed, so a temporary file shows up whatever its name is.
  for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
    names.push_back(item.path().filename().string());
  // The order of a directory listing is not specified, and the comparison below needs a fixed one.
  std::sort(names.begin(), names.end());
  // An interrupted run must die of SIGINT itself, so that a calling shell sees the interrupt.
  // Catching the signal and exiting with a nonzero status of its own would fail the other branch.
  if (WIFSIGNALED(status))
    EXPECT_EQ(WTERMSIG(status), SIGINT);
  else
    EXPECT_EQ(WEXITSTATUS(status), 0);  // finished before the signal came
  // Interrupted while writing: nothing. Otherwise (the run finished, or the
  // signal came after both outputs were in place): both, whole.
  if (names != std::vector<std::string>{"D"}) {
    // One output without the other fails here, as does any leftover file. The end mark as the last
    // bytes then shows that each file was written to its end.
    EXPECT_EQ(names, (std::vector<std::string>{"D", "D.repeat.txt", "D.sort.txt"}));
    EXPECT_TRUE(ReadFileBytes(dir.File("D.sort.txt")).ends_with("kqmrt_res_All_End\r\n"));
    EXPECT_TRUE(ReadFileBytes(dir.File("D.repeat.txt")).ends_with("kqmrt_res_All_End\r\n"));
  }
}
#endif

TEST(CliTest, FilterRunExitsWithItsOutcome) {
  TempDir dir;
  // The ENG "123" holds no letters and is filtered out, which leaves the one entry that the log
  // counts.
  WriteFileBytes(dir.File("D"), DictBytes({{"123", "", ""}, {"ok", "", "r"}}));
  // The mark is given in lower case although the message below spells it ENG, so its case does not
  // matter.
  CliResult done = RunCli(dir, {"run", "25", "--dict01", "D", "--dict02", "eng", "--output", "out.txt", "--yes"});
  EXPECT_EQ(done.status, 0);
  EXPECT_NE(done.out.find("数据处理完成，处理后剩余的资源数量：1\n"), std::string::npos);
  EXPECT_TRUE(FileExists(dir.File("out.txt")));

  // "Remark" lacks the 00 of the accepted mark, so a mere beginning of a mark is refused.
  CliResult refused = RunCli(dir, {"run", "25", "--dict01", "D", "--dict02", "Remark", "--output", "x.txt", "--yes"});
  EXPECT_EQ(refused.status, 1);
  EXPECT_NE(refused.err.find("[错误] 用户指定的标记不合法，不是“ENG、CHI、Remark00”之一。"), std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("x.txt")));
}

TEST(CliTest, RunMergeLookupFunctionsExitZeroOrOneOnUnequalCounts) {
  TempDir dir;
  // Both entries have the same ENG, and there are as many as in two.txt, because function 02
  // refuses unequal counts.
  WriteFileBytes(dir.File("one.txt"), DictBytes({{"Open", "", ""}, {"Open", "", ""}}));
  WriteFileBytes(dir.File("two.txt"), DictBytes({{"Open", "打开", ""}, {"Quit", "退出", ""}}));
  for (const std::string number : {"02", "04", "13", "14", "18"}) {
    SCOPED_TRACE(number);
    const std::string out = "out" + number + ".txt";
    CliResult r = RunCli(dir, {"run", number, "--dict01", "one.txt", "--dict02", "two.txt", "--output", out, "--yes"});
    EXPECT_EQ(r.status, 0);
    // Numbers start at 0, so 00000001 is the second entry. Its presence shows that the repeated
    // "Open" was not merged away.
    EXPECT_NE(ReadFileBytes(dir.File(out)).find("kqmrt_res_No.00000001\r\n"), std::string::npos);
  }
  WriteFileBytes(dir.File("three.txt"), DictBytes({{"a", "", ""}, {"b", "", ""}, {"c", "", ""}}));
  CliResult r =
      RunCli(dir, {"run", "02", "--dict01", "one.txt", "--dict02", "three.txt", "--output", "x.txt", "--yes"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("字典01的资源数量：2 和 字典02的资源数量：3 不等！"), std::string::npos);
  EXPECT_FALSE(FileExists(dir.File("x.txt")));
}

// Every function of the catalogue, through pxdict: a good run exits 0 and
// writes its output, a missing dictionary exits 1, No (no terminal, no
// --yes) exits 3, a missing --output or --dict02 that it needs exits 2, and
// none of these writes anything.
TEST(CliTest, EveryFunctionsExitStatusTellsTheOutcome) {
  TempDir dir;
  WriteFileBytes(dir.File("d.txt"), DictBytes({{"Open file", "打开", "r"}, {"Quit", "", ""}}));
  WriteFileBytes(dir.File("k.txt"), DictBytes({{"Open", "文件", "r"}, {"Quit", "退出", "x"}}));
  // The workbook that function 43 reads back is function 40's own.
  ASSERT_EQ(RunCli(dir, {"run", "40", "--dict01", "d.txt", "--output", "book.xls", "--yes"}).status, 0);
  // Function 52 reads function 51's files; 51 writes the format its
  // output's extension names.
  ASSERT_EQ(RunCli(dir, {"run", "51", "--dict01", "d.txt", "--output", "d.po", "--yes"}).status, 0);
  // What edit 1003 holds for the functions that read it.
  const std::map<std::string, std::string> dict02 = {
      {"02", "k.txt"}, {"04", "k.txt"}, {"05", "7C"},    {"06", "k.txt"}, {"12", ".,"}, {"13", "k.txt"},
      {"14", "k.txt"}, {"15", "|"},     {"16", "|"},     {"17", "|"},     {"22", "3"},  {"23", "3"},
      {"24", "k.txt"}, {"25", "ENG"},   {"45", "k.txt"}, {"46", "k.txt"}, {"47", "1"},  {"48", "k.txt"}};
  for (const DictFunction& row : FunctionCatalogue()) {
    const std::string number(row.number);
    SCOPED_TRACE(number);
    // Two functions read a format of their own and get the file prepared above. The rest read the
    // plain dictionary.
    const std::string source = number == "43" ? "book.xls" : number == "52" ? "d.po" : "d.txt";
    std::vector<std::string> args = {"run", number, "--dict01", source};
    if (dict02.count(number) != 0) args.insert(args.end(), {"--dict02", dict02.at(number)});
    // Function 00 derives its own two output names; the others write one.
    const bool derived = number == "00";
    // This is the name whose presence is checked. Function 51 needs an extension that names a
    // format, and for function 00 one of its two derived names is enough.
    const std::string out = derived ? "d.txt.sort.txt" : number == "51" ? "out51.po" : "out" + number;
    std::vector<std::string> withOutput = args;
    if (!derived) withOutput.insert(withOutput.end(), {"--output", out});

    std::vector<std::string> missing = withOutput;
    // Index 3 is the value after run, the number and --dict01. With --yes given, the run cannot
    // stop at the question, so status 1 comes from the load.
    missing[3] = "missing.txt";
    missing.push_back("--yes");
    EXPECT_EQ(RunCli(dir, missing).status, 1);
    // Status 3 also shows that the arguments and files were good enough to reach the question.
    EXPECT_EQ(RunCli(dir, withOutput).status, 3);
    if (!derived) {
      std::vector<std::string> noOutput = args;
      noOutput.push_back("--yes");
      const CliResult r = RunCli(dir, noOutput);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(": --output PATH is missing: the file that function " + number + " writes\n"),
                std::string::npos);
    }
    // Function 06 shows edit 1003 but never reads it.
    if (dict02.count(number) != 0 && number != "06") {
      // Built anew because args already holds --dict02. Function 00 is not in the map, so giving
      // --output here is right for each function that comes this far.
      std::vector<std::string> noDict02 = {"run", number, "--dict01", source, "--output", out, "--yes"};
      const CliResult r = RunCli(dir, noDict02);
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.err.find(": --dict02 "), std::string::npos) << r.err;
    }
    // Function 47 writes its parts beside the path it is given, one entry
    // each here; function 45 its review file.
    std::vector<std::string> written =
        number == "47" ? std::vector<std::string>{out + ".01", out + ".02"} : std::vector<std::string>{out};
    if (row.job->spec.besideOutput != nullptr) written.push_back(out + row.job->spec.besideOutput);
    // This must come before the good run: it shows that the failed and refused runs above left
    // none of the files which that run is then expected to write.
    for (const std::string& file : written) EXPECT_FALSE(FileExists(dir.File(file))) << file;

    withOutput.push_back("--yes");
    const CliResult done = RunCli(dir, withOutput);
    EXPECT_EQ(done.status, 0) << done.err;
    for (const std::string& file : written) EXPECT_TRUE(FileExists(dir.File(file))) << file;
    EXPECT_EQ(done.err, "");
    EXPECT_NE(done.out.find(out), std::string::npos);  // the completion text names it
    if (derived) std::filesystem::remove(dir.File(out));
  }
}

}  // namespace
}  // namespace px::test
