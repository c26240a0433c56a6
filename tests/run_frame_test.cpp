// The frame that every function runs in, driven through a scripted port.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <algorithm>
#include <filesystem>

#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "dict/file_io.h"
#include "dict/text_codec.h"
#include "runner/job.h"
#include "runner/progress_chunk.h"
#include "runner/run_header.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"

namespace px::test {
namespace {

// One output through the frame's write step.
bool WriteOne(Job& frame, const std::string& path, std::function<Written(OutputFile&)> produce) {
  std::vector<OutputJob> jobs;
  jobs.push_back({path, std::move(produce)});
  return frame.WriteOutputs(std::move(jobs));
}

// Drives RunFrame, ProgressChunk, RunHeader and Execute with a ScriptedPort in place of a user
// interface. The port supplies paths and answers and records messages, log lines, locked inputs
// and progress. A frame test opens a frame on a JobContext, performs one or more steps of a run
// and then checks the port and the context's outcome. Many tests close the frame's scope first,
// because the inputs are unlocked and the progress hidden only when the frame is destroyed. The
// fixture prepares a dictionary with one entry as dict01.
class RunFrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = dir.File("source.txt");
    WriteFileBytes(source, DictBytes({{"Open", "打开", ""}}));
    port.dict01 = source;
    context.port = &port;
  }

  TempDir dir;
  std::string source;
  ScriptedPort port;
  JobContext context;
};

TEST_F(RunFrameTest, EndOfRunHidesProgressAndUnlocksOnEveryPath) {
  const InputSet locked = kAlwaysLocked | kDict02Edit;
  {
    Job frame(context, {.locked = locked});
    EXPECT_EQ(port.disabled, locked);
    ASSERT_NE(frame.LoadDict(DictSource::Dict01, text::kLoadFailed), nullptr);
    frame.ShowCount(1);
    EXPECT_TRUE(port.progressVisible);
    // Leaving the scope early, as a worker does on any failure.
  }
  EXPECT_EQ(port.disabled, 0u);
  EXPECT_EQ(port.everDisabled, locked);
  EXPECT_FALSE(port.progressVisible);
  EXPECT_EQ(port.log, "资源数量：1\r\n");
}

TEST_F(RunFrameTest, EnablesItsUnlockSetWhichMayDifferFromWhatItLocked) {
  port.disabled = kDict02Edit;  // as if something else had disabled edit 1003
  {
    Job frame(context, {.locked = kAlwaysLocked, .unlocked = kAlwaysLocked | kDict02Edit});
    EXPECT_EQ(port.disabled, kAlwaysLocked | kDict02Edit);
  }
  EXPECT_EQ(port.everDisabled, kAlwaysLocked);
  EXPECT_EQ(port.disabled, 0u);
}

// The function's own text, then after a blank line the reason that the log
// line gives too.
TEST_F(RunFrameTest, LoadFailureLogsWhyAndShowsTheFunctionsTextWithTheReason) {
  WriteFileBytes(dir.File("lf.txt"), "\nkqmrt_res_No.00000000\nkqmrt_res_ENG_Start\nx\nkqmrt_res_ENG_End\n");
  std::string noChiEnd = DictBytes({{"Open", "打开", ""}});
  noChiEnd.replace(noChiEnd.find("kqmrt_res_CHI_End"), 17, "kqmrt_res_CHI_Emd");
  WriteFileBytes(dir.File("broken.txt"), noChiEnd);
  struct Case {
    std::string dict;
    DictSource source;
    const char* format;
    std::string box;
    std::string log;
  };
  const std::string missing = dir.File("missing.txt");
  const Case cases[] = {
      {missing, DictSource::Dict01, text::kLoadFailed01,
       "字典01 文件：" + missing + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。",
       "文件不存在：" + missing + "\r\n"},
      {"", DictSource::Dict02, text::kLoadFailed02,
       "字典02 文件：\n\n不存在，或者格式非法，请查询后再试！\n\n原因：没有给出文件路径。", "没有给出文件路径\r\n"},
      {dir.File("lf.txt"), DictSource::Dict01, text::kLoadFailed,
       "文件：" + dir.File("lf.txt") +
           "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：kqmrt_res_No. 关键字前的换行符是 LF，字典文件须用 CR LF 换行。",
       "kqmrt_res_No. 关键字前的换行符是 LF，字典文件须用 CR LF 换行\r\n"},
      {dir.File("broken.txt"), DictSource::Dict01, text::kLoadFailed,
       "文件：" + dir.File("broken.txt") +
           "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：没有找到 CHI 段结束关键字，第0个资源。",
       "没有找到 CHI 段结束关键字，第0个资源\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.box);
    ScriptedPort casePort;
    (c.source == DictSource::Dict01 ? casePort.dict01 : casePort.dict02) = c.dict;
    JobContext caseContext;
    caseContext.port = &casePort;
    {
      Job frame(caseContext, {.locked = kAlwaysLocked});
      EXPECT_EQ(frame.LoadDict(c.source, c.format), nullptr);
    }
    ASSERT_EQ(casePort.messages.size(), 1u);
    EXPECT_EQ(casePort.messages[0].caption, "错误");
    EXPECT_EQ(casePort.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(casePort.messages[0].text, c.box);
    EXPECT_EQ(casePort.log, c.log);
    EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Failed);
  }
}

TEST_F(RunFrameTest, NoAndCancelEndTheRunWithoutAMessage) {
  port.answerYes = false;
  {
    Job frame(context, {.locked = kAlwaysLocked});
    EXPECT_FALSE(frame.Confirm("go?"));
  }
  EXPECT_EQ(context.outcome.load(), RunOutcome::Declined);
  EXPECT_TRUE(port.MessagesWithCaption("错误").empty());

  port.answerYes = true;
  port.savePath.reset();
  {
    Job frame(context, {.locked = kAlwaysLocked});
    EXPECT_FALSE(frame.ChooseOutput().has_value());
  }
  ASSERT_EQ(port.saveDialogs.size(), 1u);
  EXPECT_EQ(port.saveDialogs[0].filter.label, "字典文件（*.txt）");
  EXPECT_EQ(port.saveDialogs[0].filter.patterns, "*.txt");
  EXPECT_EQ(port.saveDialogs[0].defaultExtension, "*.txt");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Declined);
  EXPECT_EQ(port.messages.size(), 1u);  // only the question
}

TEST_F(RunFrameTest, RefusesEverySpellingOfTheSource) {
  // Windows lets only some users make symbolic links; a hard link is the
  // same file on every system.
  std::error_code noSymlinks;
  std::filesystem::create_symlink(FsPath(source), FsPath(dir.File("link.txt")), noSymlinks);
  std::filesystem::create_hard_link(FsPath(source), FsPath(dir.File("hard.txt")));
  std::filesystem::create_directory(FsPath(dir.File("sub")));
  ScopedCurrentDir cwd(dir.Path());
  struct Case {
    std::string dict01;
    std::string output;
  };
  std::string slashed = source;
  std::replace(slashed.begin(), slashed.end(), '\\', '/');
  std::vector<Case> cases = {
      {source, source},                  // the same text
      {source, dir.File("SOURCE.TXT")},  // other letter case
      {"source.txt", source},            // bare name vs full path
      {source, "./source.txt"},
      {source, dir.File("sub/../source.txt")},
      {source, slashed},               // on Windows: the other separator
      {source, dir.File("hard.txt")},  // a hard link
  };
  if (!noSymlinks) cases.push_back({source, dir.File("link.txt")});  // a symbolic link
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dict01 + " -> " + c.output);
    ScriptedPort casePort;
    casePort.dict01 = c.dict01;
    casePort.savePath = c.output;
    JobContext caseContext;
    caseContext.port = &casePort;
    {
      Job frame(caseContext, {.locked = kAlwaysLocked});
      ASSERT_NE(frame.LoadDict(DictSource::Dict01, text::kLoadFailed), nullptr);
      EXPECT_FALSE(frame.ChooseOutput().has_value());
    }
    ASSERT_EQ(casePort.messages.size(), 1u);
    EXPECT_EQ(casePort.messages[0].caption, "提示");
    EXPECT_EQ(casePort.messages[0].icon, MessageIcon::Warning);
    EXPECT_EQ(casePort.messages[0].text, text::kSameAsSource);
    EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Failed);
  }
}

TEST_F(RunFrameTest, AcceptsAnotherFile) {
  port.savePath = dir.File("out.txt");
  Job frame(context, {.locked = kAlwaysLocked});
  ASSERT_NE(frame.LoadDict(DictSource::Dict01, text::kLoadFailed), nullptr);
  EXPECT_EQ(frame.ChooseOutput(), dir.File("out.txt"));
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(RunFrameTest, AcceptsAnExistingOtherFile) {
  // Identity is by file, not by what stat reports: on Windows its inode
  // number is 0 for every file.
  WriteFileBytes(dir.File("existing.txt"), "another file");
  port.savePath = dir.File("existing.txt");
  Job frame(context, {.locked = kAlwaysLocked});
  ASSERT_NE(frame.LoadDict(DictSource::Dict01, text::kLoadFailed), nullptr);
  EXPECT_EQ(frame.ChooseOutput(), dir.File("existing.txt"));
  EXPECT_TRUE(port.messages.empty());
}

TEST_F(RunFrameTest, FailedWriteKeepsTheEarlierFileAndSaysSo) {
  const std::string out = dir.File("out.txt");
  WriteFileBytes(out, "earlier");
  {
    Job frame(context, {.locked = kAlwaysLocked});
    SetWriteFaultAfterBytesForTesting(10);
    bool ok = WriteOne(frame, out, [](OutputFile& file) {
      file.Write(std::string(100, 'x'));
      return file.Ok();
    });
    SetWriteFaultAfterBytesForTesting(-1);
    EXPECT_FALSE(ok);
  }
  EXPECT_EQ(ReadFileBytes(out), "earlier");
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].caption, "错误");
  EXPECT_NE(port.messages[0].text.find(out), std::string::npos);
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
}

// A writer that finds on its way that its output must not exist refuses:
// the frame logs and shows why, nothing is put in place, and no write
// failure is shown, whichever of several outputs refused.
TEST_F(RunFrameTest, AWritersRefusalIsLoggedAndShownAndNothingIsPlaced) {
  for (size_t refusing : {size_t{0}, size_t{1}}) {
    SCOPED_TRACE(refusing);
    const std::string first = dir.File("first.txt"), second = dir.File("second.txt");
    WriteFileBytes(first, "old 1");
    WriteFileBytes(second, "old 2");
    port.messages.clear();
    port.log.clear();
    {
      Job frame(context, {.locked = kAlwaysLocked});
      std::vector<OutputJob> jobs;
      for (size_t j = 0; j < 2; ++j)
        jobs.push_back({j == 0 ? first : second, [j, refusing](OutputFile& file) -> Written {
                          file.Write("new");
                          if (j == refusing) return Written::Refused("不能输出。\r\n");
                          return true;
                        }});
      EXPECT_FALSE(frame.WriteOutputs(std::move(jobs)));
    }
    EXPECT_EQ(ReadFileBytes(first), "old 1");
    EXPECT_EQ(ReadFileBytes(second), "old 2");
    EXPECT_EQ(port.log, "不能输出。\r\n");
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].caption, "错误");
    EXPECT_EQ(port.messages[0].text, "不能输出。\r\n");
    EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
  }
}

// A run's outputs replace their targets all together or not at all; when
// the system refuses a rename after others were done, the message says which
// files were replaced.
TEST_F(RunFrameTest, SeveralOutputsReplaceTheirTargetsAllOrNothing) {
  struct Case {
    const char* name;
    bool folderAtSecond;  // the second name is taken by a folder
    int64_t writeFault;   // bytes before the disk is full; -1 none
    int64_t placeFault;   // renames before one fails; -1 none
    const char* firstAfter;
    const char* reasonAndLists;
  };
  const Case cases[] = {
      {"folder", true, -1, -1, "old 1",
       "写入文件失败：{2}\n\n这是一个文件夹\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：\n{1}\n{2}"},
      {"disk full", false, 100, -1, "old 1",
       "写入文件失败：{2}\n\nInput/output error\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：\n{1}\n{2}"},
      // The first is put back: the run has replaced none.
      {"rename refused", false, -1, 1, "old 1",
       "写入文件失败：{2}\n\nInput/output error\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：\n{1}\n{2}"},
      // A first target that was no file before is none again.
      {"rename refused, no first file before", false, -1, 1, nullptr,
       "写入文件失败：{2}\n\nInput/output error\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：\n{1}\n{2}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir out;
    const std::string first = out.File("1.txt"), second = out.File("2.txt");
    if (c.firstAfter != nullptr) WriteFileBytes(first, "old 1");
    if (c.folderAtSecond) {
      ASSERT_TRUE(std::filesystem::create_directory(second));
    } else {
      WriteFileBytes(second, "old 2");
    }
    port.messages.clear();
    {
      Job frame(context, {.locked = kAlwaysLocked});
      std::vector<OutputJob> jobs;
      jobs.push_back({first, [](OutputFile& file) { return file.Write(std::string(100, '1')); }});
      jobs.push_back({second, [](OutputFile& file) { return file.Write(std::string(100, '2')); }});
      // Both files are written in full when they are committed, the first first.
      SetWriteFaultAfterBytesForTesting(c.writeFault);
      SetPlaceFaultAfterForTesting(c.placeFault);
      EXPECT_FALSE(frame.WriteOutputs(std::move(jobs)));
      SetWriteFaultAfterBytesForTesting(-1);
      SetPlaceFaultAfterForTesting(-1);
    }
    if (c.firstAfter != nullptr) {
      EXPECT_EQ(ReadFileBytes(first), c.firstAfter);
    } else {
      EXPECT_FALSE(FileExists(first));
    }
    if (!c.folderAtSecond) {
      EXPECT_EQ(ReadFileBytes(second), "old 2");
    }
    std::string expected = c.reasonAndLists;
    for (auto [key, value] : {std::pair<std::string, std::string>{"{1}", first}, {"{2}", second}})
      for (size_t at; (at = expected.find(key)) != std::string::npos;) expected.replace(at, key.size(), value);
    ASSERT_EQ(port.messages.size(), 1u);
    EXPECT_EQ(port.messages[0].caption, "错误");
    EXPECT_EQ(port.messages[0].text, expected);
    EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
    std::vector<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(out.Path()))
      names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    // No temporary file left, nor a second name of an old file.
    const std::vector<std::string> left =
        c.firstAfter != nullptr ? std::vector<std::string>{"1.txt", "2.txt"} : std::vector<std::string>{"2.txt"};
    EXPECT_EQ(names, left);
  }
}

TEST_F(RunFrameTest, WriteIntoAMissingFolderFails) {
  Job frame(context, {.locked = kAlwaysLocked});
  EXPECT_FALSE(WriteOne(frame, dir.File("no/such/folder/out.txt"), [](OutputFile& file) { return file.Write("x"); }));
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_EQ(port.messages[0].icon, MessageIcon::Stop);
}

TEST_F(RunFrameTest, ParameterTextReachesTheWorkerAsGbk) {
  struct Case {
    std::string utf8;
    std::string gbk;
  };
  const Case cases[] = {
      {"|", "|"},
      {"国", "\xB9\xFA"},
      {"a😀b", "a?b"},  // no GBK form: a question mark
      {"\xE5", "?"},   // a broken UTF-8 byte too
  };
  for (const Case& c : cases) {
    port.dict02 = c.utf8;
    Job frame(context, {.locked = kAlwaysLocked});
    EXPECT_EQ(frame.ParamGbk(), c.gbk);
  }
}

TEST(ProgressChunkTest, TheBarSpansThePassAndEvery8000EntriesALineIsLogged) {
  struct Case {
    uint32_t count;
    std::string lines;
  };
  // The line carries the index of the entry about to be handled. 8000 entries end at index 7999
  // and log nothing; the 8001st has index 8000 and logs the first line. The next line comes at
  // index 16001, which is 8001 further on, so 16002 is the smallest count that reaches it.
  const Case cases[] = {
      {8000, ""},
      {8001, "已经处理了00008000条资源！\r\n"},
      {16002, "已经处理了00008000条资源！\r\n已经处理了00016001条资源！\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    ScriptedPort port;
    ProgressChunk progress(port, c.count);
    for (uint32_t i = 0; i < c.count; ++i) progress.Before(i);
    EXPECT_EQ(port.ranges, std::vector<uint32_t>{c.count});
    EXPECT_EQ(port.log, c.lines);
  }
}

TEST(ProgressChunkTest, PositionIsTheEntriesDoneOfThePass) {
  // A step before an entry counts the ones before it; a step after it
  // counts it too. The finish reaches the count, past any window line.
  const std::pair<NextWindow, uint32_t> cases[] = {{NextWindow::FromCurrent, 0}, {NextWindow::AfterCurrent, 1}};
  for (const auto& [next, done] : cases) {
    ScriptedPort port;
    // Positions are recorded only on request, and this has to be set before the progress object
    // reports its start.
    port.recordPositions = true;
    ProgressChunk progress(port, 8002);
    for (uint32_t i = 0; i < 8002; ++i) progress.Step(i, next);
    progress.Finish();
    std::vector<uint32_t> positions;
    for (const auto& [what, value] : port.progressEvents)
      if (what == "pos") positions.push_back(value);
    ASSERT_EQ(positions.size(), 1u + 8002u + 1u);  // start, per entry, finish
    EXPECT_EQ(positions.front(), 0u);
    // ASSERT stops at the first wrong position instead of reporting thousands of them.
    for (uint32_t i = 0; i < 8002; ++i) ASSERT_EQ(positions[1 + i], i + done) << i;
    // With AfterCurrent the last step has already reached 8002 and the finish repeats it; with
    // FromCurrent the finish supplies the final step from 8001.
    EXPECT_EQ(positions.back(), 8002u);
    EXPECT_EQ(port.log, "已经处理了00008000条资源！\r\n");
  }
}

TEST(RunHeaderTest, CarriesUtcPlusEightAndGbkTitleLines) {
  auto at = std::chrono::system_clock::time_point(std::chrono::seconds(1'798'749'000));  // 2026-12-31 20:30 UTC
  std::string header = RunHeader("功能号00：整理资源。", at);
  EXPECT_EQ(header, "Pemberlux String Dict Ver.0.19 2027-01-01 04:30:00\r\n" +
                        std::string("\xB9\xA6\xC4\xDC\xBA\xC5"
                                    "00\xA3\xBA\xD5\xFB\xC0\xED\xD7\xCA\xD4\xB4\xA1\xA3") +
                        "\r\n\r\n\r\n");
}

TEST(ExecuteTest, StartsTheSelectedWorkerAndRefusesNoSelection) {
  ScriptedPort port;
  JobContext context;
  context.port = &port;
  // These are the indexes just outside the catalogue on either side. Both are refused with false,
  // and the single message counted below shows that neither opened a box.
  EXPECT_FALSE(Execute(context, -1));
  EXPECT_FALSE(Execute(context, static_cast<int>(FunctionCatalogue().size())));
  // Index 2 is function 02; its dictionary 01 is missing, so the run ends
  // with its load-failure box and the inputs enabled again.
  port.dict01 = "/nonexistent/one.txt";
  ASSERT_TRUE(Execute(context, 2));
  // Execute only starts the worker, so the outcome and the port are read after waiting for it to
  // end.
  WaitForWorker(context);
  EXPECT_EQ(context.outcome.load(), RunOutcome::Failed);
  ASSERT_EQ(port.messages.size(), 1u);
  EXPECT_NE(port.messages[0].text.find("字典01 文件：/nonexistent/one.txt"), std::string::npos);
  EXPECT_EQ(port.disabled, 0u);
}

}  // namespace
}  // namespace px::test
