// Function 12: the bytes of CHI listed in edit 1003 to full-width forms.

#include <gtest/gtest.h>

#include "functions/punctuation_widen.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

// Runs worker 12 with a keyword text and checks which bytes of CHI become two-byte full-width
// forms while ENG and the remark stay as they were. The text comes from dict02 and works as a set
// of bytes. Further tests fix what an empty text does, when the text is read, and the log and
// messages of a complete run.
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
      {"@", "\x81@@", "\x81@\xA3\xC0"},                   // 丂 (81 40) stays whole
      {" ", "a b ", "a b\xA3\xA0"},                       // between letters a space stays
      {" ", "a, b",
       "a,\xA3\xA0"
       "b"},
      {"0Aa", "0Aa",
       "\xA3\xB0"
       "A\xA3\xE1"},                   // A is between 0 and a
      {"你", "\xC4\xE3", "\xC4\xE3"},  // a GBK character is no pair of bytes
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

// What games parse is left as it is: numbers, versions, file names, times,
// printf conversions, placeholders, tags, escapes, GBK characters.
TEST(WidenPunctuationTest, LeavesWhatAGameParses) {
  const std::vector<WidenCase> cases = {
      {",.:", "%.*s", "%.*s"},
      {",.:", "%1$-08.3lf,%%.", "%1$-08.3lf\xA3\xAC%%\xA3\xAE"},
      {",.:", "%5.2f%-*d%hhx%zu%lld", "%5.2f%-*d%hhx%zu%lld"},
      {"%,", "100%,", "100\xA3\xA5\xA3\xAC"},  // no conversion: % and , are marks
      {",.:", "1003.1", "1003.1"},
      {",.:", "org.kde", "org.kde"},
      {",.:", "10:30", "10:30"},
      {",.:", "(.mkv)", "(\xA3\xAEmkv)"},  // after "(" a full stop is a mark
      {",.:", "end.", "end\xA3\xAE"},
      {",.:", "a. b", "a\xA3\xAE b"},
      {",.:", "{name}.{0:0.00},{1}", "{name}\xA3\xAE{0:0.00}\xA3\xAC{1}"},
      {",.:", "{.}", "{\xA3\xAE}"},  // no placeholder without a name
      {",.:<>/=", "<font color=a.b>x,</font>", "<font color=a.b>x\xA3\xAC</font>"},
      {"<", "<3",
       "\xA3\xBC"
       "3"},  // no tag without a letter
      {",.\\", "\\.\\,\\", "\\.\\,\xA3\xDC"},
      {",.", "\xD6\xD0.\xCE\xC4", "\xD6\xD0\xA3\xAE\xCE\xC4"},  // 中.文: a GBK character is no letter
      {".", "a.\xD6\xD0", "a\xA3\xAE\xD6\xD0"},
      {"@", "\x81@", "\x81@"},  // 丂
      {"@", "user@host", "user@host"},
      {"@", "\x81\x7F@", "\x81\x7F\xA3\xC0"},  // 7F is no trail byte
  };
  for (const WidenCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keywords) + " " + testing::PrintToString(c.in));
    WorkerRun run;
    run.Run(Worker{"12"}, {{"a", c.in, ""}}, c.keywords);
    std::vector<Entry> out = run.OutputEntries();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].chi, c.out);
  }
}

// 0x80 would widen to A3 00, no character: a keyword text that holds it
// (€ is 80 in GBK, 亐 81 80) is refused before the question.
TEST(WidenPunctuationTest, RefusesAKeywordTextHoldingTheByte80) {
  for (const char* keywords : {"€", ",亐"}) {
    SCOPED_TRACE(keywords);
    WorkerRun run;
    run.Run(Worker{"12"}, {{"a", "b,", ""}}, keywords);
    ASSERT_EQ(run.port.messages.size(), 1u);
    EXPECT_EQ(run.port.messages[0].caption, "错误");
    EXPECT_EQ(run.port.messages[0].text, "字典02 中的关键字含有字节 0x80，它没有全角形式！");
    EXPECT_FALSE(FileExists(run.output));
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
  }
}

TEST(WidenPunctuationTest, EmptyKeywordTextEndsTheRunBeforeTheQuestion) {
  WorkerRun run;
  run.Run(Worker{"12"}, {{"a", "b,", ""}}, "");
  ASSERT_EQ(run.port.messages.size(), 1u);
  EXPECT_EQ(run.port.messages[0].caption, "错误");
  EXPECT_EQ(run.port.messages[0].text, "字典02 中的关键字是空的！");
  // The count line shows that the dictionary was loaded before the empty text was noticed.
  EXPECT_EQ(run.port.log, "资源数量：1\r\n");
  EXPECT_FALSE(FileExists(run.output));
  EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
  EXPECT_EQ(run.port.disabled, 0u);
}

TEST(WidenPunctuationTest, ReadsTheKeywordsBeforeTheQuestion) {
  WorkerRun run;
  // The edit changes while the question is open. The result still follows the earlier comma, so
  // the full stop stays narrow.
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
  // Only the output is masked here; the expected file is compared as it is stored.
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.12.txt"));
  // The same closing text must end the log and fill the last message box.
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
