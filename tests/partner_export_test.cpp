// Function 19: the partner's numbered two-line text format.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "export/partner_export.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

// Runs worker 19 on dictionaries in a temporary folder and checks the bytes it writes, the dialogs
// it shows and the lines it logs. A scripted port supplies the dictionary and save paths and
// records what the run shows, so each test sets those paths first, runs, then reads back the port,
// the context and the output file. A golden pair covers the whole format, while built dictionaries
// cover escaping, skipped entries and refusals.
const std::string kData = std::string(PXDICT_TEST_DATA) + "/partner_export/";

class PartnerExportTest : public ::testing::Test {
 protected:
  // Needs port.dict01 and port.savePath set beforehand; the context only points at the fixture's
  // port.
  void Run() {
    context.port = &port;
    RunNow(Worker{"19"}, context);
  }
  // The output name must differ from dict.txt by more than letter case, or the run is refused as
  // in RefusalsWriteNothing.
  std::string Export(const std::vector<Entry>& entries) {
    WriteFileBytes(dir.File("dict.txt"), DictBytes(entries));
    port.dict01 = dir.File("dict.txt");
    port.savePath = dir.File("out.txt");
    Run();
    return ReadFileBytes(dir.File("out.txt"));
  }

  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

TEST_F(PartnerExportTest, WritesTheFileExactly) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, ReadFileBytes(kData + "input.txt"));
  port.dict01 = source;
  port.savePath = dir.File("out.txt");
  Run();
  // Both sides are masked because the output carries the time of the run.
  EXPECT_EQ(MaskTimes(ReadFileBytes(dir.File("out.txt"))), MaskTimes(ReadFileBytes(kData + "expected.txt")));
  // Five entries examined, four exported.
  EXPECT_EQ(port.log,
            "资源数量：5\r\n开始 输出新资源 ……\r\n功能号19已完成，处理的资源数量：5\r\n"
            "正在保存内存数据到文件中，请等待……\r\n保存新的字典资源 完成！\r\n保存到文件：" +
                dir.File("out.txt") + "\r\n资源的数量：4\r\n");
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "需要开始 输出资源，给Tessgrove的字典资源，格式是他们要求的格式～ 吗？");
  EXPECT_EQ(port.messages[1].caption, "信息");
  ASSERT_EQ(port.saveDialogs.size(), 1u);
  EXPECT_EQ(port.saveDialogs[0].filter.label, "字典文件（*.txt）");
  EXPECT_EQ(port.saveDialogs[0].filter.patterns, "*.txt");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
  // everDisabled keeps what was locked during the run, while disabled shows that all of it was
  // released at the end.
  EXPECT_EQ(port.everDisabled, kAlwaysLocked);
  EXPECT_EQ(port.disabled, 0u);
}

TEST_F(PartnerExportTest, EscapesWhatIsNeitherPrintableAsciiNorAGbkPair) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"a\tb", "a\\x09b"},
      {"a\r\nb", "a\\x0D\\x0Ab"},
      {" ~", " ~"},
      {"\x1F\x7F\x80\xFF", "\\x1F\\x7F\\x80\\xFF"},
      {"\xD6\xD0\xCE\xC4", "\xD6\xD0\xCE\xC4"},
      {"x\xD6", "x\\xD6"},         // a lead byte at the end
      {"\x81\x5C", "\x81\x5C"},    // a pair whose trail is a backslash
      {"\\x41", "\\x41"},          // a backslash is copied
      {"\x81\x7F", "\\x81\\x7F"},  // 0x7F is no trail byte
      {"\x81\x3F", "\\x81?"},      // neither is 0x3F: judged alone
      {"\xFE\xFE\x81\x40", "\xFE\xFE\x81\x40"},
      {"\xFF\x40", "\\xFF@"},         // 0xFF leads nothing
      {"\x81\x81\x40", "\x81\x81@"},  // pairs are taken from the left
  };
  std::vector<Entry> entries;
  // ENG and CHI get the same bytes, so one expected text checks the escaping of both lines.
  for (const Case& c : cases) entries.push_back({c.in, c.in, "r"});
  const std::string out = Export(entries);
  for (size_t k = 0; k < cases.size(); ++k) {
    SCOPED_TRACE(cases[k].out);
    char label[40];
    // Numbers start at 1 and are padded to eight digits: k = 0 gives kqmrt_res_ENG_00000001:.
    std::snprintf(label, sizeof label, "kqmrt_res_ENG_%08zu:", k + 1);
    const std::string eng = label + cases[k].out + "\r\n";
    std::snprintf(label, sizeof label, "kqmrt_res_CHS_%08zu:", k + 1);
    const std::string chi = label + cases[k].out + "\r\n\r\n";
    // Searching for both lines joined also proves that CHI directly follows its ENG line.
    EXPECT_NE(out.find(eng + chi), std::string::npos);
  }
  // Of the five line ends, two close the last record and three more precede the end mark.
  EXPECT_TRUE(out.ends_with("\r\n\r\n\r\n\r\n\r\nkqmrt_res_All_End\r\n"));
}

TEST_F(PartnerExportTest, OnlyExportedEntriesMoveTheBar) {
  auto entries = NumberedEntries(8003);
  // An entry with an empty ENG is skipped, which leaves indexes 2 to 8002. The 8001st exported
  // entry, the one that triggers the window line, therefore has index 8002.
  entries[0].eng.clear();
  entries[1].eng.clear();
  const std::string out = Export(entries);
  // 8001 exported entries: one window line, carrying the index in the
  // dictionary; the bar spans every entry.
  EXPECT_NE(
      port.log.find("开始 输出新资源 ……\r\n已经处理了00008002条资源！\r\n功能号19已完成，处理的资源数量：8003\r\n"),
      std::string::npos);
  EXPECT_EQ(port.ranges, std::vector<uint32_t>{8003});
  // Output numbers count exported entries without gaps, so index 8002 is written as number 8001.
  EXPECT_NE(out.find("kqmrt_res_ENG_00008001:eng008002\r\n"), std::string::npos);
  EXPECT_NE(port.log.find("资源的数量：8001\r\n"), std::string::npos);
}

TEST_F(PartnerExportTest, RefusalsWriteNothing) {
  const std::string source = dir.File("dict.txt");
  WriteFileBytes(source, DictBytes({{"x", "", ""}}));
  port.dict01 = source;
  // Differs from the source only in letter case, which is enough to be refused.
  port.savePath = dir.Path() + "/Dict.TXT";
  Run();
  // The question comes first, then the refusal once the save path is known.
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[1].caption, "提示");
  EXPECT_EQ(ReadFileBytes(source), DictBytes({{"x", "", ""}}));

  ScriptedPort missing;
  missing.dict01 = dir.File("missing.txt");
  JobContext other;
  other.port = &missing;
  RunNow(Worker{"19"}, other);
  // A dictionary that fails to load ends the run before the question, so its error is the only
  // message.
  ASSERT_EQ(missing.messages.size(), 1u);
  EXPECT_EQ(missing.messages[0].text,
            "文件：" + missing.dict01 + "\n\n不存在，或者格式非法，请查询后再试！\n\n原因：文件不存在。");
}

}  // namespace
}  // namespace px::test
