// Function 12: the bytes of CHI listed in edit 1003 to full-width forms.

#include <gtest/gtest.h>

#include "functions/punctuation_widen.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/transforms/";

struct WidenCase {
  std::string keywords;  // the edit's text, UTF-8; the worker sees it as GBK
  std::string in;
  std::string out;
};

TEST(WidenPunctuationTest, WidensTheListedBytesOfChiOnly) {
  const std::vector<WidenCase> cases = {
      {",.", "\xC4\xE3\xBA\xC3,\xCA\xC0\xBD\xE7.?", "\xC4\xE3\xBA\xC3\xA3\xAC\xCA\xC0\xBD\xE7\xA3\xAE?"},
      {".,.,", "a,", "a\xA3\xAC"},  // order and repetition do not matter
      {"$~", "$~", "\xA3\xA4\xA3\xFE"},
      {"!\"#%&'()*+,-./:;<=>?", "\xA3\xAC", "\xA3\xAC"},  // full-width marks stay
      {"@", "\x81@@", "\x81\xA3\xC0\xA3\xC0"},            // a trail byte changes too
      {" ", "a b ",
       "a\xA3\xA0"
       "b\xA3\xA0"},
      {"0Aa", "0Aa", "\xA3\xB0\xA3\xC1\xA3\xE1"},
      {"你", "\xC4\xE3", "\xA3\x44\xA3\x63"},  // GBK C4 E3: (c + 0x80) mod 256
      {",", "", ""},
  };
  for (const WidenCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keywords) + " " + testing::PrintToString(c.in));
    WorkerRun run;
    run.Run(Worker{"12"}, {{"a,b.", c.in, "r,."}}, c.keywords);
    std::vector<Entry> out = run.OutputEntries();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].chi, c.out);
    EXPECT_EQ(out[0].eng, "a,b.");
    EXPECT_EQ(out[0].remark00, "r,.");
  }
}

TEST(WidenPunctuationTest, EmptyKeywordTextEndsTheRunBeforeTheQuestion) {
  WorkerRun run;
  run.Run(Worker{"12"}, {{"a", "b,", ""}}, "");
  ASSERT_EQ(run.port.messages.size(), 1u);
  EXPECT_EQ(run.port.messages[0].caption, "错误");
  EXPECT_EQ(run.port.messages[0].text, "字典02 中的关键字是空的！");
  EXPECT_EQ(run.port.log, "资源数量：1\r\n");
  EXPECT_FALSE(FileExists(run.output));
  EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
  EXPECT_EQ(run.port.disabled, 0u);
}

TEST(WidenPunctuationTest, ReadsTheKeywordsBeforeTheQuestion) {
  WorkerRun run;
  run.port.onAsk = [&] { run.port.dict02 = "."; };
  run.Run(Worker{"12"}, {{"a", "b,.", ""}}, ",");
  ASSERT_EQ(run.OutputEntries().size(), 1u);
  EXPECT_EQ(run.OutputEntries()[0].chi, "b\xA3\xAC.");
}

TEST(WidenPunctuationTest, WritesTheGoldenFileAndLogsItsSteps) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.port.dict02 = ",.";
  run.Run(Worker{"12"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.12.txt"));
  const std::string done =
      "整理资源，把CHI资源中的半角标点符号改为全角 完成！\r\n保存到文件：" + run.output + "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log, "资源数量：3\r\n开始 整理资源，把CHI资源中的半角标点符号改为全角 ……\r\n" + done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把CHI资源中的半角标点符号改为全角 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked | kDict02Edit);
  EXPECT_EQ(run.port.disabled, 0u);
}

}  // namespace
}  // namespace px::test
