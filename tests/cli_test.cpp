// pxdict end to end: exit status, files and output, byte for byte.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "runner/catalogue.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/temp_dir.h"

namespace px::test {
namespace {

struct CliResult {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs pxdict with standard input from /dev/null (no terminal).
CliResult RunCli(const TempDir& dir, const std::vector<std::string>& args) {
  const std::string outPath = dir.File(".stdout"), errPath = dir.File(".stderr");
  pid_t pid = ::fork();
  if (pid == 0) {
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (::chdir(dir.Path().c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(PXDICT_CLI)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(PXDICT_CLI, argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  CliResult result;
  result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  result.out = ReadFileBytes(outPath);
  result.err = ReadFileBytes(errPath);
  return result;
}

TEST(CliTest, ListPrintsEveryFunctionInOrder) {
  TempDir dir;
  CliResult r = RunCli(dir, {"list"});
  EXPECT_EQ(r.status, 0);
  std::string expected;
  for (const DictFunction& row : FunctionCatalogue())
    expected += std::string(row.number) + " " + std::string(row.title) + "\n";
  EXPECT_EQ(r.out, expected);
  EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "00 功能号00：整理资源，去前后空格、查重、排序。");
}

TEST(CliTest, HelpPrintsTheHelpTextWithLineBreaks) {
  TempDir dir;
  CliResult r = RunCli(dir, {"help", "22"});
  EXPECT_EQ(r.status, 0);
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
      "  pxdict run NN --dict01 PATH [--dict02 TEXT] [--output PATH] [--yes]\n"
      "  pxdict --version\n";
  CliResult version = RunCli(dir, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pxdict 39\n");  // the number in the dialog's title "... Ver.39"
  EXPECT_EQ(version.err, "");
  CliResult help = RunCli(dir, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out, usage);
  CliResult bare = RunCli(dir, {});
  EXPECT_EQ(bare.status, 2);
  EXPECT_EQ(bare.out, "");
  EXPECT_EQ(bare.err, usage);
}

TEST(CliTest, UsageErrorsExitTwo) {
  TempDir dir;
  WriteFileBytes(dir.File("d.txt"), DictBytes({{"x", "", ""}}));
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frobnicate"},
      {"help", "26"},
      {"run", "99", "--dict01", "d.txt"},
      {"run", "00"},
      {"run", "00", "--dict01"},
      {"run", "00", "--dict01", "d.txt", "--colour"},
      {"run", "01", "--dict01", "d.txt", "--yes"},  // not built yet
  };
  for (const auto& args : cases) {
    std::string shown;
    for (const auto& a : args) shown += a + " ";
    SCOPED_TRACE(shown);
    CliResult r = RunCli(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_FALSE(r.err.empty());
  }
  EXPECT_FALSE(FileExists(dir.File("d.txt.repeat.txt")));
}

TEST(CliTest, RunWritesBothFilesAndLogsToStandardOutput) {
  TempDir dir;
  WriteFileBytes(dir.File("D"), DictBytes({{" b ", "乙", ""}, {"a", "甲", "r"}, {"b", "dup", ""}}));
  CliResult r = RunCli(dir, {"run", "00", "--dict01", "D", "--yes"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "资源数量：3\n"
            "开始 做查重、排序 工作 ……\n"
            "去除相同资源 完成，处理的资源数量：3\n"
            "正在保存内存数据到文件中，请等待……\n"
            "保存新的字典资源 完成！\n保存到文件：D.repeat.txt\n保存到文件：D.sort.txt\n\n");
  EXPECT_EQ(r.err, "[信息] 保存新的字典资源 完成！\n保存到文件：D.repeat.txt\n保存到文件：D.sort.txt\n\n\n");
  std::string sorted = MaskTimes(ReadFileBytes(dir.File("D.sort.txt")));
  EXPECT_EQ(sorted.substr(0, sorted.find("\r\n")), "Pemberlux String Dict Ver.0.19 YYYY-MM-DD hh:mm:ss");
  std::vector<Entry> expected{{"a", "甲", "r"}, {"b", "乙", ""}};
  std::string entries;
  for (unsigned i = 0; i < expected.size(); ++i) entries += EntryBytes(i, expected[i]);
  EXPECT_NE(sorted.find("Ver.0.19 YYYY-MM-DD hh:mm:ss\r\n\r\n\r\n" + entries + "\r\n\r\n\r\nkqmrt_res_All_End\r\n"),
            std::string::npos);
}

TEST(CliTest, WithoutYesAndNoTerminalTheAnswerIsNo) {
  TempDir dir;
  WriteFileBytes(dir.File("D"), DictBytes({{"x", "", ""}}));
  CliResult r = RunCli(dir, {"run", "00", "--dict01", "D"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.err.rfind("[问题] 需要开始对资源 做查重、排序 吗？\n", 0), 0u);
  EXPECT_FALSE(FileExists(dir.File("D.repeat.txt")));
  EXPECT_FALSE(FileExists(dir.File("D.sort.txt")));
}

TEST(CliTest, LoadFailureExitsOneWithTheMessage) {
  TempDir dir;
  WriteFileBytes(dir.File("lf-only.txt"), "\nkqmrt_res_No.00000000\nkqmrt_res_ENG_Start\nx\nkqmrt_res_ENG_End\n");
  for (const std::string name : {"missing.txt", "lf-only.txt"}) {
    SCOPED_TRACE(name);
    CliResult r = RunCli(dir, {"run", "00", "--dict01", name, "--yes"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("[错误] 文件：" + name + "\n\n不存在，或者格式非法，请查询后再试！\n"), std::string::npos);
    EXPECT_FALSE(r.out.empty());  // the reason, in the log
  }
}

}  // namespace
}  // namespace px::test
