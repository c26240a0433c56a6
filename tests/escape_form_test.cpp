// Functions 10 and 11: bytes of ENG in the escape form, and escapes in ENG
// and CHI back to their bytes.

#include <gtest/gtest.h>

#include "functions/escape_form.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/transforms/";

struct TextCase {
  std::string in;
  std::string out;
};

TEST(EscapeEngTest, EscapesEveryByteOutsideTabLineBreaksAndPrintables) {
  const std::vector<TextCase> cases = {
      {std::string("A\t\n\r\x7F \\x", 8), std::string("A\t\n\r\x7F \\x", 8)},
      {"\x01\x1F\x80\xFF", "\\x01\\x1F\\x80\\xFF"},
      {"\x08\x0B\x0C\x0E", "\\x08\\x0B\\x0C\\x0E"},
      {"\xD6\xD0", "\\xD6\\xD0"},
      {"", ""},
  };
  std::vector<Entry> entries;
  for (const TextCase& c : cases) entries.push_back({c.in, "\xD6\xD0\x01", "\x80"});
  WorkerRun run;
  run.Run(Worker{"10"}, entries);
  std::vector<Entry> out = run.OutputEntries();
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(cases[i].in));
    EXPECT_EQ(out[i].eng, cases[i].out);
    EXPECT_EQ(out[i].chi, "\xD6\xD0\x01");
    EXPECT_EQ(out[i].remark00, "\x80");
  }
}

TEST(UnescapeEngChiTest, ReadsEscapesInEngAndChiAlike) {
  const std::vector<TextCase> cases = {
      {"\\x41", "A"},
      {"\\x4a\\x4A", "JJ"},
      {"\\X41", "\\X41"},                 // upper-case X is no escape
      {"a\\x0Db", "a\rb"},
      {"\\x00x", "x"},                    // the value 0 writes nothing
      {"\\x0Gx", "x"},                    // 0 and a non-digit: gone, both consumed
      {"\\xZZx", "x"},
      {"\\x4Gx", "\x04x"},                // one digit; the G is consumed
      {"ab\\x", "ab"},                    // a bare \x at the end
      {"ab\\xA", "ab\n"},                 // cut short by the end
      {"\x81\\x41", "\x81" "A"},          // a backslash trail byte counts
      {"\\\\x41", "\\A"},
      {"", ""},
  };
  std::vector<Entry> entries;
  for (const TextCase& c : cases) entries.push_back({c.in, c.in, "\\x41"});
  WorkerRun run;
  run.Run(Worker{"11"}, entries);
  std::vector<Entry> out = run.OutputEntries();
  ASSERT_EQ(out.size(), cases.size());
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(testing::PrintToString(cases[i].in));
    EXPECT_EQ(out[i].eng, cases[i].out);
    EXPECT_EQ(out[i].chi, cases[i].out);
    EXPECT_EQ(out[i].remark00, "\\x41");
  }
}

TEST(EscapeFormTest, UnescapeUndoesEscape) {
  std::string every;
  for (int b = 1; b < 256; ++b)
    if (b != '\\') every.push_back(static_cast<char>(b));
  // The loader drops the two bytes before an end marker; end on a letter.
  every += "end";
  WorkerRun escape;
  escape.Run(Worker{"10"}, {{every, "", ""}});
  WorkerRun unescape;
  WriteFileBytes(unescape.source, escape.OutputBytes());
  unescape.Run(Worker{"11"});
  std::vector<Entry> out = unescape.OutputEntries();
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0].eng, every);
}

TEST(EscapeEngTest, WritesTheGoldenFileAndLogsItsSteps) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"10"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.10.txt"));
  // Its completion text names CHI as well, as it always has.
  const std::string done = "整理资源，把ENG、CHI两部分的资源中非显示字符转换成\\x模式 完成！\r\n保存到文件：" +
                           run.output + "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：3\r\n开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 ……\r\n" + done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked);
}

TEST(UnescapeEngChiTest, WritesTheGoldenFileWithTheWritersHeaderLine) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"11"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.11.txt"));
  const std::string done =
      "整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 完成！\r\n保存到文件：" + run.output +
      "\r\n资源总数量：3\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：3\r\n开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 ……\r\n" + done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text,
            "需要开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked);
}

}  // namespace
}  // namespace px::test
