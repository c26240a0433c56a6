// Functions 41 and 42: whole dictionaries from GBK to UTF-8 and back.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "dict/format.h"
#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "functions/dict_encoding.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/dict_encoding/";

// The entries of a dictionary file, each as its three texts.
std::vector<std::vector<std::string>> EntriesOf(const std::string& path) {
  PXCStringDict dict;
  std::vector<std::vector<std::string>> entries;
  if (dict.LoadFromTXTFileA(path.c_str()) == 0) return entries;
  for (const StringDictRes& res : dict.View())
    entries.push_back({{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}});
  return entries;
}

class DictEncodingTest : public ::testing::Test {
 protected:
  void Run(Worker worker, const std::string& source) {
    port.dict01 = source;
    port.savePath = dir.File("out.txt");
    context.port = &port;
    RunNow(worker, context);
  }

  TempDir dir;
  ScriptedPort port;
  JobContext context;
};

TEST_F(DictEncodingTest, GbkToUtf8WritesTheDictionaryWithItsHeaderInUtf8) {
  Run(Worker{"41"}, kData + "input.gbk.txt");
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), ReadFileBytes(kData + "expected.utf8.txt"));
  EXPECT_EQ(port.log,
            "资源数量：5\r\n开始 转换资源编码 ……\r\n正在保存内存数据到文件中，请等待……\r\n"
            "转换资源编码，GBK字典转换为UTF-8字典 完成！\r\n保存到文件：" +
                dir.File("out.txt") + "\r\n资源总数量：5\r\n");
  ASSERT_EQ(port.messages.size(), 2u);
  EXPECT_EQ(port.messages[0].text, "需要开始 转换资源编码，GBK字典转换为UTF-8字典 吗？");
  EXPECT_EQ(port.messages[1].caption, "信息");
  ASSERT_EQ(port.saveDialogs.size(), 1u);
  EXPECT_EQ(port.saveDialogs[0].filter.label, "字典文件（*.txt）");
  EXPECT_EQ(port.saveDialogs[0].filter.patterns, "*.txt");
  EXPECT_EQ(context.outcome.load(), RunOutcome::Completed);
}

TEST_F(DictEncodingTest, Utf8ToGbkGivesBackTheSourceEntries) {
  Run(Worker{"42"}, kData + "expected.utf8.txt");
  EXPECT_EQ(ReadFileBytes(dir.File("out.txt")), ReadFileBytes(kData + "expected.gbk.txt"));
  EXPECT_EQ(EntriesOf(dir.File("out.txt")), EntriesOf(kData + "input.gbk.txt"));
  EXPECT_NE(port.log.find("转换资源编码，UTF-8字典转换为GBK字典 完成！"), std::string::npos);
  EXPECT_EQ(port.messages[0].text, "需要开始 转换资源编码，UTF-8字典转换为GBK字典 吗？");
}

// 42 after 41 is the identity on every character that GBK holds: each pair
// of lead and trail byte that 41 takes comes back as the same two bytes.
TEST(GbkCodecTest, EveryGbkCharacterComesBackUnchanged) {
  GbkToUtf8 toUtf8;
  Utf8ToGbkStrict toGbk;
  int accepted = 0;
  for (int lead = 0x81; lead <= 0xFE; ++lead) {
    for (int trail = 0x40; trail <= 0xFE; ++trail) {
      const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
      const std::string_view gbk(pair, 2);
      CodecFault fault;
      if (toUtf8.FindFault(gbk, &fault)) continue;
      ++accepted;
      char utf8[8], back[8];
      const CodecStep there = toUtf8.Convert(gbk, 2, utf8);
      ASSERT_EQ(there.taken, 2u);
      const std::string_view middle(utf8, there.written);
      ASSERT_FALSE(toGbk.FindFault(middle, &fault)) << std::hex << lead << trail;
      const CodecStep home = toGbk.Convert(middle, middle.size(), back);
      EXPECT_EQ(std::string_view(back, home.written), gbk) << std::hex << lead << trail;
    }
  }
  // The pairs that glibc's GBK converts (GBK's characters less the euro
  // sign, the single byte 0x80 here, and a few glibc lacks). Windows' code
  // page is held to the same count; that it gives the same characters for
  // them is checked by tests/cross_platform_test.sh.
  EXPECT_EQ(accepted, 21791);
}

TEST(GbkCodecTest, ConvertsOnlyWholeTextsAndNamesTheFirstFault) {
  struct Case {
    bool fromGbk;
    std::string text;
    std::string converted;  // when it converts
    size_t at, length;      // the fault otherwise
    CodecFaultKind kind;
  };
  const CodecFaultKind source = CodecFaultKind::kNotSource, target = CodecFaultKind::kNotInTarget;
  const Case cases[] = {
      {true, "plain ASCII, tab\tand\r\nbreaks", "plain ASCII, tab\tand\r\nbreaks", 0, 0, source},
      {true, "\xB9\xFA\x80", "国€", 0, 0, source},  // the euro sign is GBK's 0x80
      {true, "ab\xFF", "", 2, 1, source},
      {true, "ab\x81", "", 2, 1, source},             // a lead byte at the end
      {true, "\xB9\xFA\x81\x30x", "", 2, 2, source},  // a lead byte with a foreign trail
      {true, "\xA1\x40", "", 0, 2, source},           // user-defined area: no character
      {false, "国€é", "\xB9\xFA\x80\xA8\xA6", 0, 0, source},
      {false, "a\xC3", "", 1, 1, source},         // cut short
      {false, "\xED\xA0\x80", "", 0, 1, source},  // a surrogate
      {false, "\xC0\xAF", "", 0, 1, source},      // overlong
      {false, "xÄ", "", 1, 2, target},
      {false, "\xF0\x9F\x98\x80", "", 0, 4, target},
      {false, "\xEF\xBF\xBD", "", 0, 3, target},    // U+FFFD itself is a character
      {false, "国\xEF\xBF\xBD", "", 3, 3, target},  // after a run of Chinese
      {false, "国\xE5\x9B", "", 3, 2, source},      // a Chinese character cut short
  };
  GbkToUtf8 toUtf8;
  Utf8ToGbkStrict toGbk;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CodecFault fault{};
    const bool faulty = c.fromGbk ? toUtf8.FindFault(c.text, &fault) : toGbk.FindFault(c.text, &fault);
    if (!c.converted.empty() || c.text.empty()) {
      ASSERT_FALSE(faulty);
      std::string out(c.text.size() * 3, '\0');
      const CodecStep step = c.fromGbk ? toUtf8.Convert(c.text, c.text.size(), out.data())
                                       : toGbk.Convert(c.text, c.text.size(), out.data());
      EXPECT_EQ(step.taken, c.text.size());
      EXPECT_EQ(out.substr(0, step.written), c.converted);
      continue;
    }
    ASSERT_TRUE(faulty);
    EXPECT_EQ(fault.at, c.at);
    EXPECT_EQ(fault.length, c.length);
    EXPECT_EQ(fault.kind, c.kind);
  }
}

// ASCII goes a word at a time and characters are stored a fixed width at a
// time: a character at any place in a word, in output room of exactly
// kGrowth bytes per input byte (the euro sign grows the most: one GBK byte,
// three UTF-8 bytes), converts to its own bytes only.
TEST(GbkCodecTest, CharactersAmongAsciiConvertAtEveryOffsetInTheirRoom) {
  GbkToUtf8 toUtf8;
  Utf8ToGbkStrict toGbk;
  for (size_t before = 0; before <= 17; ++before) {
    const std::string ascii(before, 'a');
    const std::string gbk = ascii + "\xB9\xFA" + ascii + "\x80" + "z";
    const std::string utf8 = ascii + "国" + ascii + "€" + "z";
    SCOPED_TRACE(before);
    std::vector<char> out(GbkToUtf8::kGrowth * gbk.size());
    CodecStep step = toUtf8.Convert(gbk, gbk.size(), out.data());
    EXPECT_EQ(step.taken, gbk.size());
    EXPECT_EQ(std::string(out.data(), step.written), utf8);
    out.assign(Utf8ToGbkStrict::kGrowth * utf8.size(), '\0');
    step = toGbk.Convert(utf8, utf8.size(), out.data());
    EXPECT_EQ(step.taken, utf8.size());
    EXPECT_EQ(std::string(out.data(), step.written), gbk);
    // The euro sign last: its three bytes end the room.
    const std::string euro = ascii + "\x80";
    out.assign(GbkToUtf8::kGrowth * euro.size(), '\0');
    step = toUtf8.Convert(euro, euro.size(), out.data());
    EXPECT_EQ(std::string(out.data(), step.written), ascii + "€");
  }
}

TEST(GbkCodecTest, ConvertsInPiecesWithoutSplittingACharacter) {
  GbkToUtf8 toUtf8;
  const std::string gbk =
      "a\xB9\xFA"
      "b";
  char out[16];
  // A piece of two bytes ends inside the pair: the pair is taken whole.
  const CodecStep step = toUtf8.Convert(gbk, 2, out);
  EXPECT_EQ(step.taken, 3u);
  EXPECT_EQ(std::string(out, step.written), "a国");
}

TEST_F(DictEncodingTest, TextsThatDoNotConvertStopTheRunAndNameTheFirstTen) {
  struct Case {
    Worker worker;
    std::vector<Entry> entries;
    std::string message;
  };
  // Twelve entries with a character GBK lacks: ten are listed.
  std::vector<Entry> twelve;
  std::string tenLines;
  for (int i = 0; i < 12; ++i) {
    twelve.push_back({"ok", "", ""});
    twelve.push_back({"Ä" + std::to_string(i), "", ""});
    if (i < 10) tenLines += Format("第%08d个资源的eng部分含有GBK编码中没有的字符：“Ä”（C3 84）\r\n", 2 * i + 1);
  }
  const Case cases[] = {
      {Worker{"41"},
       {{"ok", "\xB9\xFA", ""}, {"x", "\xB9\xFA\xFF\x41", ""}, {"y", "", "\x81"}, {"z", "", ""}},
       "第00000001个资源的chi部分含有不是GBK编码的字节：FF\r\n"
       "第00000002个资源的remark00部分含有不是GBK编码的字节：81\r\n共有2个资源无法转换，没有输出文件！\r\n"},
      // A character GBK lacks is shown; of an entry only its first fault.
      {Worker{"42"},
       {{"ok", "国", ""}, {"x", "", ""}, {"\xF0\x9F\x98\x80", "\xC3", ""}, {"e", "", "Ä"}},
       "第00000002个资源的eng部分含有GBK编码中没有的字符：“\xF0\x9F\x98\x80”（F0 9F 98 80）\r\n"
       "第00000003个资源的remark00部分含有GBK编码中没有的字符：“Ä”（C3 84）\r\n"
       "共有2个资源无法转换，没有输出文件！\r\n"},
      {Worker{"42"},
       {{"ok", "国", ""}, {"x", "", "\xE5\x9B"}},
       "第00000001个资源的remark00部分含有不是UTF-8编码的字节：E5 9B\r\n共有1个资源无法转换，没有输出文件！\r\n"},
      {Worker{"42"}, twelve, tenLines + "共有12个资源无法转换，以上只列出前10个。没有输出文件！\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    const std::string source = dir.File("source.txt");
    WriteFileBytes(source, DictBytes(c.entries));
    ScriptedPort casePort;
    casePort.dict01 = source;
    casePort.savePath = dir.File("refused.txt");
    JobContext caseContext;
    caseContext.port = &casePort;
    RunNow(c.worker, caseContext);
    const auto errors = casePort.MessagesWithCaption("错误");
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text, c.message);
    EXPECT_EQ(errors[0].icon, MessageIcon::Stop);
    EXPECT_TRUE(casePort.log.ends_with(c.message));
    EXPECT_TRUE(casePort.MessagesWithCaption("信息").empty());
    EXPECT_FALSE(FileExists(dir.File("refused.txt")));
    EXPECT_EQ(caseContext.outcome.load(), RunOutcome::Failed);
  }
}

TEST_F(DictEncodingTest, TheSourcePathIsRefusedAsOutput) {
  const std::string source = dir.File("d.txt");
  WriteFileBytes(source, DictBytes({{"a", "", ""}}));
  port.dict01 = source;
  port.savePath = dir.File("D.TXT");
  context.port = &port;
  RunNow(Worker{"42"}, context);
  ASSERT_EQ(port.MessagesWithCaption("提示").size(), 1u);
  EXPECT_EQ(ReadFileBytes(source), DictBytes({{"a", "", ""}}));
  // By the names listed: on Windows "D.TXT" is d.txt itself.
  EXPECT_EQ(NamesIn(dir.Path()), std::vector<std::string>{"d.txt"});
}

}  // namespace
}  // namespace px::test
