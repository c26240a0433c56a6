// Functions 05 and 06: a custom character after GBK double-byte characters,
// and the single space between two of them removed.

#include <gtest/gtest.h>

#include "functions/chinese_separator.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

// Runs workers 05 and 06 on small dictionaries and checks the CHI bytes, the log, the message
// boxes and the outcome. The case tables go through ExpectChi, which does one run over a list of
// input and output pairs; the golden tests feed input.txt and compare the whole output with its
// times masked. Each run has its own WorkerRun, and what a test sets on run.port must be set
// before Run.
const std::string kData = std::string(PXDICT_TEST_DATA) + "/transforms/";

struct ChiCase {
  std::string in;
  std::string out;
};

// Runs the worker once over every case's CHI, with ENG and Remark00 that
// must come through unchanged, and compares entry by entry.
void ExpectChi(Worker worker, const std::string& dict02, const std::vector<ChiCase>& cases) {
  // Remark00 holds one space between two double-byte characters, so both 05 and 06 would change it
  // if they reached beyond CHI.
  std::vector<Entry> entries;
  for (const ChiCase& c : cases) entries.push_back({"E \xD6\xD0|x", c.in, "R \xD6\xD0 \xCE\xC4"});
  WorkerRun run;
  run.Run(worker, entries, dict02);
  std::vector<Entry> out = run.OutputEntries();
  // An ASSERT, because the loop indexes out by the cases and would read past its end if a worker
  // dropped an entry.
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(cases[i].in));
    EXPECT_EQ(out[i].chi, cases[i].out);
    EXPECT_EQ(out[i].eng, entries[i].eng);
    EXPECT_EQ(out[i].remark00, entries[i].remark00);
  }
}

// In 中|文 the first character already has its bar and only the second gains one. Bytes must be
// walked in pairs: in 81 40 the 40 is a trail byte, so the bar goes after it and not between the
// two.
TEST(AddCustomCharTest, FollowsEveryDoubleByteCharacterOnce) {
  ExpectChi(Worker{"05"}, "7C",
            {
                {"\xD6\xD0\xCE\xC4", "\xD6\xD0|\xCE\xC4|"},   // 中文
                {"\xD6\xD0|\xCE\xC4", "\xD6\xD0|\xCE\xC4|"},  // an existing bar is not doubled
                {"a\xD6\xD0"
                 "b",
                 "a\xD6\xD0|b"},
                {"\xA3\xAC", "\xA3\xAC|"},  // full-width comma counts
                {"a\xD6", "a\xD6"},         // lone lead byte at the end
                {"\xD6\x7F", "\xD6\x7F"},   // 0x7F is no trail byte
                {"\x81\x40"
                 "@",
                 "\x81\x40|@"},  // an ASCII trail byte goes with its lead
                {"\x80\xFF", "\x80\xFF"},
                {"", ""},
            });
}

// With 41 the character is A: 中A stays as it is, while 中B becomes 中AB, since only the chosen
// character counts as already there. The literals are split because a hex escape would swallow a
// following A or B as a further digit.
TEST(AddCustomCharTest, CustomCharacterAlreadyThereIsTheOneKept) {
  ExpectChi(Worker{"05"}, "41",
            {{"\xD6\xD0"
              "A",
              "\xD6\xD0"
              "A"},
             {"\xD6\xD0"
              "B",
              "\xD6\xD0"
              "AB"}});
  ExpectChi(Worker{"05"}, "20", {{"\xD6\xD0\xCE\xC4", "\xD6\xD0 \xCE\xC4 "}});
}

// A single character stands for itself, so "7" adds the digit 7 and not byte 07. Longer text is
// read as hex up to the first other character: "007C" and "7Cz" both give 7C.
TEST(AddCustomCharTest, ReadsTheCharacterItselfOrItsHexDigits) {
  struct Case {
    std::string text;
    std::string out;
  };
  const Case cases[] = {
      {"7C", "\xD6\xD0|"},
      {"7c", "\xD6\xD0|"},
      {"007C", "\xD6\xD0|"},
      {"7Cz", "\xD6\xD0|"},
      {"|", "\xD6\xD0|"},
      {"^", "\xD6\xD0^"},
      {"7",
       "\xD6\xD0"
       "7"},
      {" ", "\xD6\xD0 "},
      {"~", "\xD6\xD0~"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ExpectChi(Worker{"05"}, c.text, {{"\xD6\xD0", c.out}});
  }
}

// 1F and 7F lie just outside the two ends of the range. "0x7C" and " 7C" show that neither a
// prefix nor a leading blank is skipped.
TEST(AddCustomCharTest, RefusesACharacterOutside20To7EBeforeLoading) {
  for (const std::string text : {"", "0x7C", " 7C", "||", "1F", "7F", "1FF", "中", "\x7F"}) {
    SCOPED_TRACE(text);
    WorkerRun run;
    run.port.dict01 = run.dir.File("missing.txt");  // never loaded
    run.port.dict02 = text;
    run.port.log = "help text";
    run.Run(Worker{"05"});
    // Exactly one message: the run stops before its question, and the text is about the character,
    // not about the missing dictionary.
    ASSERT_EQ(run.port.messages.size(), 1u);
    EXPECT_EQ(run.port.messages[0].caption, "错误");
    EXPECT_EQ(run.port.messages[0].icon, MessageIcon::Stop);
    EXPECT_EQ(run.port.messages[0].text, "自定义字节编码非法！现阶段只能支持 0x20 - 0x7E 的半角字符编码。");
    EXPECT_EQ(run.port.log, "help text");
    EXPECT_TRUE(run.port.progressEvents.empty() || run.port.progressEvents.front().first == "hide");
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
  }
}

// The edit starts out disabled here. It does not turn up in everDisabled, so the run itself never
// locks it, and the final 0 shows that the run enables it all the same.
TEST(AddCustomCharTest, LeavesEdit1003EnabledAndEnablesItAtTheEnd) {
  WorkerRun run;
  run.port.disabled = kDict02Edit;
  run.Run(Worker{"05"}, {{"a", "b", ""}}, "7C");
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked);
  EXPECT_EQ(run.port.disabled, 0u);
}

TEST(AddCustomCharTest, WritesTheGoldenFileAndLogsItsSteps) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.port.dict02 = "7C";
  run.Run(Worker{"05"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.05.txt"));
  const std::string done = "整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 完成！\r\n保存到文件：" +
                           run.output + "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：3\r\n"
            "开始 整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 ……\r\n"
            "正在保存内存数据到文件中，请等待……\r\n" +
                done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，给CHI部分资源中 中文字符后面添加一个自定义的字符 吗？");
  EXPECT_EQ(run.port.messages[1].caption, "信息");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.context.outcome.load(), RunOutcome::Completed);
}

TEST(AddCustomCharTest, LoadFailureUsesTheDictionary01Text) {
  WorkerRun run;
  run.port.dict01 = run.dir.File("missing.txt");
  run.port.dict02 = "7C";
  run.Run(Worker{"05"});
  ASSERT_EQ(run.port.messages.size(), 1u);
  EXPECT_EQ(run.port.messages[0].text,
            "字典01 文件：" + run.port.dict01 + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");
}

// In 中 文 字 the middle character is the right neighbour of one space and the left neighbour of the
// next, so both spaces go. Of two spaces in a row, neither has a double-byte character on both
// sides.
TEST(RemoveSpaceBetweenTest, RemovesOneSpaceBetweenTwoDoubleByteCharacters) {
  ExpectChi(Worker{"06"}, "",
            {
                {"\xD6\xD0 \xCE\xC4", "\xD6\xD0\xCE\xC4"},                   // 中 文
                {"\xD6\xD0 \xCE\xC4 \xD7\xD6", "\xD6\xD0\xCE\xC4\xD7\xD6"},  // 中 文 字
                {"\xD6\xD0  \xCE\xC4", "\xD6\xD0  \xCE\xC4"},                // two spaces stay
                {"\xD6\xD0 a", "\xD6\xD0 a"},
                {"a \xD6\xD0", "a \xD6\xD0"},
                {" \xD6\xD0 ", " \xD6\xD0 "},
                {"\xD6\xD0 \xCE", "\xD6\xD0 \xCE"},  // lone lead byte after
                {"\x81@ \x81@", "\x81@\x81@"},       // ASCII trail bytes
                {"\xA3\xAC \xD6\xD0", "\xA3\xAC\xD6\xD0"},
                {"", ""},
            });
}

// The second entry keeps its bar: the text in the edit does not choose what is removed.
TEST(RemoveSpaceBetweenTest, IgnoresEdit1003) {
  ExpectChi(Worker{"06"}, "7C",
            {{"\xD6\xD0 \xCE\xC4", "\xD6\xD0\xCE\xC4"}, {"\xD6\xD0|\xCE\xC4", "\xD6\xD0|\xCE\xC4"}});
}

// The question and the start line carry a full stop after 删除 that the closing report lacks, and
// there is no saving line as in 05. Keep each literal as it is.
TEST(RemoveSpaceBetweenTest, WritesTheGoldenFileAndLogsItsSteps) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"06"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.06.txt"));
  const std::string done = "整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除 完成！\r\n保存到文件：" +
                           run.output + "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：3\r\n"
            "开始 整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。 ……\r\n" +
                done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把CHI部分资源中 中文字符之间一个自定义的字符给删除。 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked);
}

}  // namespace
}  // namespace px::test
