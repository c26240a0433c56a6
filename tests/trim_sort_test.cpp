// Function 00: trim, drop repeats, write in file order and sorted.

#include <gtest/gtest.h>

#include <cstdlib>

#include "catalogue/execute.h"
#include "dict/file_io.h"
#include "dict/format.h"
#include "functions/trim_sort.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/trim_sort/";

// A test fills in port, calls Run, then checks port, context and the files in dir. The context
// holds a pointer to port, so port is declared first and destroyed after it.
class TrimSortTest : public ::testing::Test {
 protected:
  void Run() {
    context.port = &port;
    RunNow(Worker{"00"}, context);
  }

  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

TEST_F(TrimSortTest, WritesBothFilesExactly) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, ReadFileBytes(kData + "input.txt"));
  port.dict01 = source;
  Run();

  EXPECT_EQ(ReadFileBytes(source + ".repeat.txt"), ReadFileBytes(kData + "expected.repeat.txt"));
  EXPECT_EQ(ReadFileBytes(source + ".sort.txt"), ReadFileBytes(kData + "expected.sort.txt"));
  EXPECT_EQ(ReadFileBytes(source), ReadFileBytes(kData + "input.txt"));

  EXPECT_EQ(port.log,
            "资源数量：11\r\n"
            "开始 做查重、排序 工作 ……\r\n"
            "去除相同资源 完成，处理的资源数量：11\r\n"
            "正在保存内存数据到文件中，请等待……\r\n"
            "保存新的字典资源 完成！\r\n保存到文件：" +
                source + ".repeat.txt\r\n保存到文件：" + source + ".sort.txt\r\n\r\n");
  // The question is recorded as a message too, so two means the question and the closing notice.
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].caption, "问题");
  EXPECT_EQ(port.messages[1].caption, "信息");
  EXPECT_EQ(port.messages[1].icon, MessageIcon::Information);
  EXPECT_TRUE(port.saveDialogs.empty());
  EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
  EXPECT_EQ(port.disabled, 0u);
  // This keeps what was locked at some time in the run: exactly kAlwaysLocked, and no further
  // input.
  EXPECT_EQ(port.everDisabled, kAlwaysLocked);
  EXPECT_FALSE(port.progressVisible);
}

TEST_F(TrimSortTest, ReplacesEarlierOutputsAndKeepsTheSource) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, DictBytes({{"b", "", ""}, {"a", "", ""}}));
  WriteFileBytes(source + ".repeat.txt", "old contents that must not survive");
  port.dict01 = source;
  Run();
  std::string repeat = ReadFileBytes(source + ".repeat.txt");
  EXPECT_EQ(repeat.find("old contents"), std::string::npos);
  // The source has b before a, so the file-order output keeps b first and the sorted one puts a
  // first. The CR LF on both sides keeps the search from hitting letters inside marker lines.
  EXPECT_LT(repeat.find("\r\nb\r\n"), repeat.find("\r\na\r\n"));
  std::string sorted = ReadFileBytes(source + ".sort.txt");
  EXPECT_LT(sorted.find("\r\na\r\n"), sorted.find("\r\nb\r\n"));
}

TEST_F(TrimSortTest, BareNameGivesBareOutputNamesInTheCurrentFolder) {
  // The bare name is resolved against this folder, while the checks below use full paths. As a
  // local it is gone before the fixture removes dir, which Windows refuses for a current
  // directory.
  ScopedCurrentDir cwd(dir.Path());
  WriteFileBytes(dir.File("bare.txt"), DictBytes({{"x", "", ""}}));
  port.dict01 = "bare.txt";
  Run();
  EXPECT_TRUE(FileExists(dir.File("bare.txt.repeat.txt")));
  EXPECT_TRUE(FileExists(dir.File("bare.txt.sort.txt")));
  EXPECT_NE(port.log.find("保存到文件：bare.txt.repeat.txt\r\n"), std::string::npos);
}

TEST_F(TrimSortTest, NoWritesNothingAndNeverShowsProgress) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, DictBytes({{"x", "", ""}}));
  port.dict01 = source;
  port.answerYes = false;
  // Text already in the log shows that a declined run leaves it as it was, with no line added or
  // cleared.
  port.log = "help text";
  Run();
  EXPECT_FALSE(FileExists(source + ".repeat.txt"));
  EXPECT_FALSE(FileExists(source + ".sort.txt"));
  EXPECT_TRUE(port.progressEvents.empty() || port.progressEvents.front().first == "hide");
  EXPECT_EQ(port.log, "help text");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Declined);
  EXPECT_EQ(port.disabled, 0u);
}

TEST_F(TrimSortTest, LoadFailureNamesTheFile) {
  port.dict01 = dir.File("missing.txt");
  Run();
  // The question would count as a message, so a single one means the load failed before anything
  // was asked.
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].text,
            "文件：" + port.dict01 + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
}

TEST_F(TrimSortTest, FailedWriteIsReportedAndNoCompletionShown) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, DictBytes({{"x", "", ""}}));
  port.dict01 = source;
  {
    // A first run tells how many bytes the file-order file takes.
    ScriptedPort first;
    // A port and context of its own, so that this run's completion notice does not turn up in the
    // checks on port below.
    first.dict01 = source;
    JobContext firstContext;
    firstContext.port = &first;
    RunNow(Worker{"00"}, firstContext);
  }
  const int64_t repeatSize = static_cast<int64_t>(ReadFileBytes(source + ".repeat.txt").size());
  // With a size of 0 the fault would come after 10 bytes, inside the file-order file, and the test
  // would no longer reach the sorted one.
  ASSERT_GT(repeatSize, 0);
  WriteFileBytes(source + ".sort.txt", "earlier");
  // The file-order file is written whole; the sorted one fails part way.
  SetWriteFaultAfterBytesForTesting(repeatSize + 10);
  Run();
  // Reset before the checks, because a failing ASSERT leaves the test at once and the fault would
  // still be set for later tests in the process.
  SetWriteFaultAfterBytesForTesting(-1);
  EXPECT_EQ(ReadFileBytes(source + ".sort.txt"), "earlier");
  auto errors = port.MessagesWithCaption("错误");
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].text.find(source + ".sort.txt"), std::string::npos);
  EXPECT_TRUE(port.MessagesWithCaption("信息").empty());
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
  EXPECT_EQ(port.disabled, 0u);
  EXPECT_FALSE(port.progressVisible);
}

TEST_F(TrimSortTest, LargeSourceLogsWindowLinesAndTally) {
  const std::string source = dir.File("dict.txt");
  auto entries = NumberedEntries(8001);
  entries.push_back(entries[5]);  // one repeat
  WriteFileBytes(source, DictBytes(entries));
  port.dict01 = source;
  Run();
  EXPECT_NE(port.log.find("已经处理了00008000条资源！\r\n去除相同资源 完成，处理的资源数量：8002\r\n"),
            std::string::npos);
  std::string sorted = ReadFileBytes(source + ".sort.txt");
  // Of the 8002 entries read, one repeat is dropped. The 8001 left are numbered from 0, so 8000 is
  // the last number and 8001 must not appear.
  EXPECT_NE(sorted.find("kqmrt_res_No.00008000\r\n"), std::string::npos);
  EXPECT_EQ(sorted.find("kqmrt_res_No.00008001\r\n"), std::string::npos);
}

// An entry with exactly these bytes between each start marker and its end
// marker: the reader drops the two bytes before an end marker.
std::string RawEntry(const std::string& eng, const std::string& chi, const std::string& remark) {
  // Nothing is added before the end markers, so an ordinary text has to bring its own CR LF; an
  // empty one is passed as "\r\n". The number is 0 in each entry, which shows that the warnings
  // count positions and do not quote this line.
  return "\r\nkqmrt_res_No.0\r\nkqmrt_res_ENG_Start\r\n" + eng + "kqmrt_res_ENG_End\r\n" + "kqmrt_res_CHI_Start\r\n" +
         chi + "kqmrt_res_CHI_End\r\n" + "kqmrt_res_Remark00_Start\r\n" + remark + "kqmrt_res_Remark00_End\r\n";
}

std::string ZeroWarning(const std::string& bytes) {
  // The offset counts from 0. In the zeroBetween case below, "h" and the first entry take 1 + 162
  // bytes, so the warning names byte 163.
  return "警告：第" + std::to_string(bytes.find('\0')) + "字节处是零字节，其后的内容被忽略。\r\n";
}

// What a load read past, or cannot give back as it was, is logged right
// under the count line.
TEST_F(TrimSortTest, LoadWarningsFollowTheCountLine) {
  using namespace std::string_literals;
  const std::string kTail = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  // The s suffix matters: a plain "\0" would be taken as an empty string and add no byte. Entry b
  // lies behind the zero, so the expected count is 1.
  const std::string zeroBetween = "h" + EntryBytes(0, {"a", "", ""}) + "\0"s + EntryBytes(1, {"b", "", ""}) + kTail;
  std::string manyMarkers = "h";
  std::string twentyLines;
  for (int i = 0; i < 21; ++i) {
    // The reader drops the two dots, which leaves a text ending in the end marker's name. Saved
    // with CR LF after it, that text would look like the end marker itself and be cut short on the
    // next load. With 21 such entries the list goes one past its limit of 20.
    manyMarkers += RawEntry("e" + std::to_string(i) + "\r\n", "\r\n", "note kqmrt_res_Remark00_End..");
    if (i < 20)
      twentyLines +=
          Format("警告：第%08d条资源的Remark00部分含有关键字 kqmrt_res_Remark00_End，保存后无法原样读回。\r\n", i);
  }
  struct Case {
    const char* name;
    std::string bytes;
    int count;
    std::string warnings;
  };
  const Case cases[] = {
      {"complete file", DictBytes({{"a", "", ""}}), 1, ""},
      {"zero byte before an entry", zeroBetween, 1, ZeroWarning(zeroBetween)},
      {"zero bytes and blank lines after the tail", DictBytes({{"a", "", ""}}) + "\0\0\r\n\0"s, 1, ""},
      {"no end marker", "h" + EntryBytes(0, {"a", "", ""}), 1,
       "警告：没有找到 kqmrt_res_All_End，文件可能不完整。\r\n"},
      {"texts ending in their end marker's name",
       "h" + RawEntry("Open kqmrt_res_ENG_End!!", "x kqmrt_res_CHI_End\t\t", "\r\n") + kTail, 1,
       "警告：第00000000条资源的ENG部分含有关键字 kqmrt_res_ENG_End，保存后无法原样读回。\r\n"
       "警告：第00000000条资源的CHI部分含有关键字 kqmrt_res_CHI_End，保存后无法原样读回。\r\n"},
      // Markers of other sections, and start markers, read back as they were.
      {"texts holding markers that read back",
       "h" + RawEntry("kqmrt_res_CHI_End\r\nkqmrt_res_ENG_Start\r\n", "kqmrt_res_ENG_End\r\nx\r\n", "\r\n") + kTail, 1,
       ""},
      {"at most twenty such lines, then the count", manyMarkers + kTail, 21,
       twentyLines + "警告：共有21处资源文本含有关键字，以上只列出前20处。\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = dir.File("dict.txt");
    WriteFileBytes(source, c.bytes);
    ScriptedPort casePort;
    casePort.dict01 = source;
    JobContext caseContext;
    caseContext.port = &casePort;
    RunNow(Worker{"00"}, caseContext);
    // Only the part before the start line is compared, so the warnings must stand directly under
    // the count. If the start line is missing, find gives npos, the whole log is compared and the
    // case still shows what was logged.
    EXPECT_EQ(casePort.log.substr(0, casePort.log.find("开始 做查重")),
              Format("资源数量：%d\r\n", c.count) + c.warnings);
  }
}

}  // namespace
}  // namespace px::test
