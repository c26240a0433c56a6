// Functions 07 and 08: the ASCII letters of ENG to lower or upper case.

#include <gtest/gtest.h>

#include "functions/case_convert.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/transforms/";

struct EngCase {
  std::string in;
  std::string lower;
  std::string upper;
};

// Conversion goes byte by byte, even inside a GBK pair: 0x81 0x41 becomes 0x81 0x61 in lower case,
// as the trail byte 0x41 is also the letter A. The signs @, [, ` and { stand just outside A-Z and
// a-z and catch a range one too wide; 0xC4 and 0xE9 are D and i with the high bit set.
const std::vector<EngCase> kCases = {
    {"Hello World!", "hello world!", "HELLO WORLD!"},
    {"09 @[`{ \xC4\xE9", "09 @[`{ \xC4\xE9", "09 @[`{ \xC4\xE9"},  // digits, punctuation, other bytes
    {"\x81\x41", "\x81\x61", "\x81\x41"},                          // 丄: the trail byte is a letter
    {"\x81\x61", "\x81\x61", "\x81\x41"},                          // 乤
    {"AZaz", "azaz", "AZAZ"},
    {"", "", ""},
};

// The member pointer picks the expected column, so both functions share one body. CHI and the
// remark mix both cases, so a conversion that touched them would show in either direction.
void ExpectEng(Worker worker, std::string EngCase::*expected) {
  std::vector<Entry> entries;
  for (const EngCase& c : kCases) entries.push_back({c.in, "CHI Ab", "Remark Ab"});
  WorkerRun run;
  run.Run(worker, entries);
  std::vector<Entry> out = run.OutputEntries();
  // A wrong count stops the check here, since the loop indexes out by the cases.
  ASSERT_EQ(out.size(), kCases.size());
  for (size_t i = 0; i < kCases.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(kCases[i].in));
    EXPECT_EQ(out[i].eng, kCases[i].*expected);
    EXPECT_EQ(out[i].chi, "CHI Ab");
    EXPECT_EQ(out[i].remark00, "Remark Ab");
  }
}

TEST(LowerCaseEngTest, ChangesOnlyTheAsciiLettersOfEng) { ExpectEng(Worker{"07"}, &EngCase::lower); }
TEST(UpperCaseEngTest, ChangesOnlyTheAsciiLettersOfEng) { ExpectEng(Worker{"08"}, &EngCase::upper); }

TEST(LowerCaseEngTest, WritesTheGoldenFileAndLogsItsSteps) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"07"});
  // The header carries the time of the run, so times are masked before the comparison.
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.07.txt"));
  const std::string done =
      "整理资源，把ENG部分的资源 转换成小写字母 完成！\r\n保存到文件：" + run.output + "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log, "资源数量：3\r\n开始 整理资源，把ENG部分的资源 转换成小写字母 ……\r\n" + done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把ENG部分的资源 转换成小写字母 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked);
  // The source file is never written.
  EXPECT_EQ(ReadFileBytes(run.source), ReadFileBytes(kData + "input.txt"));
}

TEST(UpperCaseEngTest, WritesTheGoldenFileAndLocksAllSixInputs) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"08"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.08.txt"));
  const std::string done =
      "整理资源，把ENG部分的资源 转换成大写字母。 完成！\r\n保存到文件：" + run.output + "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log, "资源数量：3\r\n开始 整理资源，把ENG部分的资源 转换成大写字母 ……\r\n" + done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把ENG部分的资源 转换成大写字母 吗？");
  // Unlike function 07, this one also locks edit 1003 and its browse button; the check after it
  // shows that nothing stays disabled at the end.
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked | kDict02Edit | kDict02Browse);
  EXPECT_EQ(run.port.disabled, 0u);
}

TEST(LowerCaseEngTest, LogsAWindowLineAfter8000Entries) {
  WorkerRun run;
  // 8001 entries are the fewest that log a window line: the last one has index 8000, printed with
  // eight digits.
  run.Run(Worker{"07"}, NumberedEntries(8001));
  EXPECT_NE(run.port.log.find("……\r\n已经处理了00008000条资源！\r\n整理资源"), std::string::npos);
  EXPECT_EQ(run.OutputEntries().size(), 8001u);
}

TEST(LowerCaseEngTest, NoOrCancelWritesNothing) {
  for (bool cancel : {false, true}) {
    WorkerRun run;
    run.port.answerYes = cancel;  // No, or Yes and then Cancel
    if (cancel) run.port.savePath.reset();
    run.Run(Worker{"07"}, {{"A", "", ""}});
    EXPECT_FALSE(FileExists(run.output));
    // Both ways out must end as Declined, not Failed, and show no completion box.
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Declined);
    EXPECT_TRUE(run.port.MessagesWithCaption("信息").empty());
  }
}

}  // namespace
}  // namespace px::test
