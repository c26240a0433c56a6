// Functions 15, 16 and 17: GBK and Big5 characters of CHI as code-mode
// groups, and the groups back to bytes.

#include <gtest/gtest.h>

#include "functions/code_mode.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/transforms/";

struct ModeCase {
  std::string prefix;
  std::string in;
  std::string out;
};

// One run per prefix, every case of that prefix in one dictionary.
void ExpectChi(Worker worker, const std::vector<ModeCase>& cases) {
  // Neighbouring cases with the same prefix share one run, since a run takes a single prefix. In
  // the test of function 16 the eight cases with "|" make one dictionary, and the other three
  // prefixes a run each. A prefix that came back later would just start another run.
  for (size_t first = 0; first < cases.size();) {
    size_t last = first;
    std::vector<Entry> entries;
    // ENG and the remark hold both a finished group and a GBK pair. A worker that encoded or
    // decoded these fields too would change them, and the comparison below would show it.
    while (last < cases.size() && cases[last].prefix == cases[first].prefix)
      entries.push_back({"|B9FA \xD6\xD0", cases[last++].in, "|B9FA \xD6\xD0"});
    SCOPED_TRACE("prefix " + testing::PrintToString(cases[first].prefix));
    WorkerRun run;
    run.Run(worker, entries, cases[first].prefix);
    std::vector<Entry> out = run.OutputEntries();
    // The loop indexes by the input's count, so a lost entry must stop here. All the entries share
    // one ENG, so this also shows that duplicates are kept.
    ASSERT_EQ(out.size(), entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
      SCOPED_TRACE(testing::PrintToString(cases[first + i].in));
      EXPECT_EQ(out[i].chi, cases[first + i].out);
      EXPECT_EQ(out[i].eng, entries[i].eng);
      EXPECT_EQ(out[i].remark00, entries[i].remark00);
    }
    first = last;
  }
}

TEST(GbkToCodeModeTest, WritesThePrefixAndFourDigitsForEveryGbkPair) {
  // What is no pair stays as it is: a lead byte at the end, 7F as second byte, and 80 or FF as
  // first. 81 5C is a pair although its second byte alone is a backslash. With an empty prefix
  // only the digits are written.
  ExpectChi(Worker{"15"}, {
                              {"|", "\xD6\xD0\xCE\xC4", "|D6D0|CEC4"},
                              {"|",
                               "a\xD6\xD0"
                               "b",
                               "a|D6D0b"},
                              {"|", "\xA3\xAC", "|A3AC"},
                              {"|", "a\xD6", "a\xD6"},
                              {"|", "\xD6\x7F", "\xD6\x7F"},
                              {"|", "\x81\x5C", "|815C"},
                              {"|", "\x80\xFF", "\x80\xFF"},
                              {"|", "", ""},
                              {"Z:", "\xD6\xD0", "Z:D6D0"},
                              {"",
                               "\xD6\xD0"
                               "a",
                               "D6D0a"},
                          });
}

TEST(Big5ToCodeModeTest, WritesThePrefixAndFourDigitsForEveryBig5Pair) {
  // The test is by byte range only: D6 D0 is a pair here as in GBK, while 81 is no lead byte, and
  // 7F and A0 are no second bytes.
  ExpectChi(Worker{"17"}, {
                              {"|", "\xA4\xA4", "|A4A4"},  // 中
                              {"|", "\xA5\x5C", "|A55C"},  // 功
                              {"|", "\xD6\xD0", "|D6D0"},
                              {"|", "\x81\x5C", "\x81\x5C"},  // no Big5 lead byte
                              {"|", "\xA4\x7F", "\xA4\x7F"},
                              {"|", "\xA4\xA0", "\xA4\xA0"},
                              {"|", "a\xA4", "a\xA4"},
                          });
}

TEST(CodeModeToCharsTest, TurnsGroupsOfTheFirstPrefixByteBack) {
  // A group is the first prefix byte and four capital hex digits. Its bytes end at the first zero,
  // so 4100 gives "A" and 0041 gives nothing. With the prefix "Z:" only Z counts, and ":D6D" is
  // not four digits, so the text stays. With "|A" the group is AD6D, and the last 0 is left over.
  ExpectChi(Worker{"16"}, {
                              {"|", "|B9FA", "\xB9\xFA"},
                              {"|", "|b9fa", "|b9fa"},
                              {"|", "|B9F", "|B9F"},
                              {"|", "|4142", "AB"},
                              {"|", "x|0041y", "xy"},
                              {"|", "|4100", "A"},
                              {"|", "|D6D0|CEC4", "\xD6\xD0\xCE\xC4"},
                              {"|", "||4142", "|AB"},
                              {"Z:", "Z:D6D0", "Z:D6D0"},
                              {"|A", "|AD6D0",
                               "\xAD\x6D"
                               "0"},
                              {"", "|D6D0", "|D6D0"},
                          });
}

TEST(CodeModeTest, DecodingUndoesEncodingWithAOneBytePrefix) {
  // Pairs are mixed with plain text, and a lone lead byte stands at the end, which encoding leaves
  // alone and decoding must too.
  const std::string chi =
      "\xD6\xD0 a\xA3\xAC"
      "b\x81\x40\xD6";
  WorkerRun encode;
  encode.Run(Worker{"15"}, {{"e", chi, ""}}, "|");
  WorkerRun decode;
  // The encoded file itself becomes the source of the second run, so the round trip also passes
  // through writing and loading.
  WriteFileBytes(decode.source, encode.OutputBytes());
  decode.port.dict02 = "|";
  decode.Run(Worker{"16"});
  ASSERT_EQ(decode.OutputEntries().size(), 1u);
  EXPECT_EQ(decode.OutputEntries()[0].chi, chi);

  // The prefix D is itself a digit: D中 does not come back.
  WorkerRun encodeD;
  // Encoding gives the plain D, then the prefix D and D6D0. Decoding takes the first D as a prefix
  // and DD6D as its digits, which makes the bytes DD 6D and leaves a 0.
  encodeD.Run(Worker{"15"}, {{"e", "D\xD6\xD0", ""}}, "D");
  ASSERT_EQ(encodeD.OutputEntries()[0].chi, "DDD6D0");
  WorkerRun decodeD;
  WriteFileBytes(decodeD.source, encodeD.OutputBytes());
  decodeD.port.dict02 = "D";
  decodeD.Run(Worker{"16"});
  EXPECT_EQ(decodeD.OutputEntries()[0].chi,
            "\xDD\x6D"
            "0");
}

TEST(CodeModeTest, ReadsThePrefixBeforeTheQuestion) {
  WorkerRun run;
  // The edit is changed while the question is open. The result still has "|", so the prefix was
  // read before asking.
  run.port.onAsk = [&] { run.port.dict02 = "#"; };
  run.Run(Worker{"15"}, {{"e", "\xD6\xD0", ""}}, "|");
  ASSERT_EQ(run.OutputEntries().size(), 1u);
  EXPECT_EQ(run.OutputEntries()[0].chi, "|D6D0");
  // The edit of dictionary 02 is locked during the run besides the controls that are locked in
  // each run, and at the end nothing stays locked.
  EXPECT_EQ(run.port.everDisabled, kAlwaysLocked | kDict02Edit);
  EXPECT_EQ(run.port.disabled, 0u);
}

// The log and message texts are written out in full for each function, so a change of wording
// shows up here.
struct GoldenCase {
  Worker worker;
  std::string number;
  std::string question;
  std::string startLine;
  std::string done;
};

TEST(CodeModeTest, WritesTheGoldenFilesWithThePrefixInTheHeaderAndLogsTheSteps) {
  const std::vector<GoldenCase> cases = {
      {Worker{"15"}, "15", "需要开始 整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 吗？",
       "开始 整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 ……\r\n",
       "整理资源，把CHI资源中的中文字符（GBK编码）转为编码模式的字符串 完成！\r\n"},
      {Worker{"16"}, "16", "需要开始 整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 吗？",
       "开始 整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 ……\r\n",
       "整理资源，把CHI资源中的 编码模式的字符串 转回 中文字符 完成！\r\n"},
      {Worker{"17"}, "17", "需要开始 整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 吗？",
       "开始 整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 ……\r\n",
       "整理资源，把CHI资源中的中文字符（Big5编码）转为编码模式的字符串 完成！\r\n"},
  };
  for (const GoldenCase& c : cases) {
    SCOPED_TRACE(c.number);
    WorkerRun run;
    WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
    run.port.dict02 = "|";
    run.Run(c.worker);
    // The times in the header are masked, as they differ from run to run. All other bytes must
    // equal the stored file.
    EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected." + c.number + ".txt"));
    // The same completion text is expected twice, as the end of the log and as the second message,
    // after the question.
    const std::string done = c.done + "保存到文件：" + run.output + "\r\n资源总数量：3\r\n";
    EXPECT_EQ(run.port.log, "资源数量：3\r\n" + c.startLine + done);
    ASSERT_EQ(run.port.messages.size(), 2u);
    EXPECT_EQ(run.port.messages[0].text, c.question);
    EXPECT_EQ(run.port.messages[1].text, done);
  }
}

}  // namespace
}  // namespace px::test
