// Functions 10 and 11: bytes of ENG in the escape form, and escapes in ENG
// and CHI back to their bytes.

#include <gtest/gtest.h>

#include "dict/format.h"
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
      {"\\X41", "\\X41"},  // upper-case X is no escape
      {"a\\x0Db", "a\rb"},
      {"\\x00x", "x"},  // the value 0 writes nothing
      {"\\x0Gx", "x"},  // 0 and a non-digit: gone, both consumed
      {"\\xZZx", "x"},
      {"\\x4Gx", "\x04x"},  // one digit; the G is consumed
      {"ab\\x", "ab"},      // a bare \x at the end
      {"ab\\xA", "ab\n"},   // cut short by the end
      {"\x81\\x41",
       "\x81"
       "A"},  // a backslash trail byte counts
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
  EXPECT_EQ(run.port.log, "资源数量：3\r\n开始 整理资源，把ENG部分的资源中非英文字符转换成\\x模式字符串 ……\r\n" + done);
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
  EXPECT_EQ(
      run.port.log,
      "资源数量：3\r\n开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 ……\r\n" + done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text,
            "需要开始 整理资源，把ENG、CHI两部分的资源中\\x模式的字符串转换成原来的非显示状态 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked);
}

// Functions 11 and 16 turn escapes and groups back into bytes, which may
// spell a section's end marker or an entry number marker: such a run writes
// nothing and names the texts. A marker's name without its line break, or
// another section's marker, reads back whole and is written.
TEST(DecodingTransformsTest, RefuseTextsThatTheNextLoadWouldCut) {
  const std::string cut = "，保存后无法正确读取。\r\n";
  const std::string engCut = "部分含有字典的标记行 kqmrt_res_ENG_End" + cut;
  const std::string chiCut = "部分含有字典的标记行 kqmrt_res_CHI_End" + cut;
  struct Case {
    Worker worker;
    std::string param;
    std::vector<Entry> entries;
    std::string message;
    std::vector<Entry> fine;     // texts that come through
    std::vector<Entry> decoded;  // and what they become
  };
  std::vector<Entry> groups(12, {"e", "|0D0Akqmrt_res_CHI_End|0D0A", ""});
  groups.insert(groups.begin(), {"e", "x", ""});
  const std::vector<Case> cases = {
      {Worker{"11"},
       "",
       {{"plain", "", ""},
        {"a\\x0D\\x0Akqmrt_res_ENG_End\\x0D\\x0Ab", "", ""},
        {"kqmrt_res_ENG_End\\x0D\\x0A", "kqmrt_res_CHI_En\\x64", ""},
        {"e", "a\\x0D\\x0Akqmrt_res_No.00000009\\x0D\\x0A", ""}},
       "第00000001条资源的ENG" + engCut + "第00000002条资源的ENG" + engCut + "第00000002条资源的CHI" + chiCut +
           "第00000003条资源的CHI部分含有字典的标记行 kqmrt_res_No." + cut +
           "共有4处资源文本无法正确读取，没有输出文件！\r\n",
       {{"kqmrt_res_ENG_End\\x20", "kqmrt_res_ENG_End\\x0D\\x0A", ""},
        {"a kqmrt_res_No.\\x30", "kqmrt_res_CHI_End\\x0D", ""}},
       {{"kqmrt_res_ENG_End ", "kqmrt_res_ENG_End\r\n", ""}, {"a kqmrt_res_No.0", "kqmrt_res_CHI_End\r", ""}}},
      {Worker{"16"},
       "|",
       groups,
       [&] {
         std::string listed;
         for (int k = 1; k <= 10; ++k) listed += Format("第%08d条资源的CHI", k) + chiCut;
         return listed + "……\r\n共有12处资源文本无法正确读取，以上只列出前10处。没有输出文件！\r\n";
       }(),
       {{"e", "kqmrt_res_CHI_End|2020", ""}, {"e", "|0D0Akqmrt_res_ENG_End|0D0A", ""}},
       {{"e", "kqmrt_res_CHI_End  ", ""}, {"e", "\r\nkqmrt_res_ENG_End\r\n", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.worker.number);
    WorkerRun run;
    run.Run(c.worker, c.entries, c.param);
    EXPECT_EQ(run.context.outcome.load(), RunOutcome::Failed);
    const std::vector<Message> errors = run.port.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.message);
    EXPECT_NE(run.port.log.find(c.message), std::string::npos);
    EXPECT_EQ(NamesIn(run.dir.Path()), std::vector<std::string>{"source.txt"});

    WorkerRun fine;
    fine.Run(c.worker, c.fine, c.param);
    EXPECT_EQ(fine.context.outcome.load(), RunOutcome::Completed);
    const std::vector<Entry> written = fine.OutputEntries();
    ASSERT_EQ(written.size(), c.decoded.size());
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i].eng, c.decoded[i].eng);
      EXPECT_EQ(written[i].chi, c.decoded[i].chi);
    }
  }
}

}  // namespace
}  // namespace px::test
