// Function 44: each check on pairs of texts, and what a run writes and logs.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "functions/game_checks.h"
#include "functions/game_pair_check.h"
#include "runner/job.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/game_checks/";

// Texts and reasons in UTF-8 here, GBK for the check; no reason when ENG
// and CHI agree.
struct Case {
  const char* eng;
  const char* chi;
  const char* reasons;
};

void ExpectReasons(GameCheck check, std::span<const Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.eng) + " | " + c.chi));
    EXPECT_EQ(GameCheckReasons(check, Utf8ToGbk(c.eng), Utf8ToGbk(c.chi)), Utf8ToGbk(c.reasons));
  }
}

TEST(GameCheckRules, PrintfConversions) {
  const Case cases[] = {
      {"Gold: %d", "金币：%d", ""},
      {"%s hits %s for %d damage", "%s对%s造成%d点伤害", ""},
      {"Lv.%d %s", "%s %d级", "占位符不一致：ENG有 %d %s，CHI有 %s %d\r\n"},
      {"Score: %d", "分数：%s", "占位符不一致：ENG有 %d，CHI有 %s\r\n"},
      {"Total %lld", "总计 %d", "占位符不一致：ENG有 %lld，CHI有 %d\r\n"},
      {"%-10s %5.2f", "%-8s %.1f", ""},  // widths and precisions only change the look
      {"%zu items", "%zu件物品", ""},
      {"%*d", "%d", "占位符不一致：ENG有 %*d，CHI有 %d\r\n"},  // '*' takes an argument
      {"%1$s gave you %2$d gold", "%2$d金币，来自%1$s", ""},
      {"%1$s gave you %2$d gold", "%1$s给了你金币", "占位符不一致：ENG有 %1$s %2$d，CHI有 %1$s\r\n"},
      {"%(name)s joined", "%(name)s加入了队伍", ""},
      // %n$ names argument n: ENG's i-th plain conversion and CHI's %i$ must agree.
      {"%s of %s", "%2$s的%1$s", ""},
      {"%s has %d", "%2$d个，属于%1$s", ""},
      {"%s has %d", "%2$s个，属于%1$d", "占位符不一致：ENG有 %s %d，CHI有 %2$s %1$d\r\n"},
      {"%s of %s", "%3$s的%1$s", "占位符不一致：ENG有 %s %s，CHI有 %3$s %1$s\r\n"},
      {"%*d", "%2$d%1$*d", "占位符不一致：ENG有 %*d，CHI有 %2$d %1$*d\r\n"},
      {"Loading %d%%", "加载中", "占位符不一致：ENG有 %d，CHI没有\r\n"},
      {"50%% off", "五折", ""},             // %% is no conversion
      {"Save 50% of %s", "%s节省50%", ""},  // "% o" is prose
      {"OK", "确定%s", "占位符不一致：ENG没有，CHI有 %s\r\n"},
      {"Thanks for playing, see you next time: %s", "感谢游玩，下次再见：", "占位符不一致：ENG有 %s，CHI没有\r\n"},
  };
  ExpectReasons(GameCheck::Printf, cases);
}

TEST(GameCheckRules, BracePlaceholders) {
  const Case cases[] = {
      {"{0} gold", "{0}金币", ""},
      {"{0} of {1}", "{1}中的{0}", ""},
      {"{0} of {1}", "{0}", "花括号占位符不一致：ENG有 {0} {1}，CHI有 {0}\r\n"},
      {"Price: {0:N2}", "价格：{0:F1}", ""},  // the format after ':' may be localised
      {"{0,-8}|", "{0,-8}|", ""},
      {"{name} joined", "{名字}加入了", "花括号占位符不一致：ENG有 {name}，CHI没有\r\n"},
      {"Use {{braces}}", "使用{{花括号}}", ""},
      {"{{0}}", "{0}", "花括号占位符不一致：ENG有 {{ }}，CHI有 {0}\r\n"},
      {"{} and {}", "{}和{}", ""},
      {"{} and {}", "{}", "花括号占位符不一致：ENG有 {} {}，CHI有 {}\r\n"},
      {"{0} and {0}", "{0}", ""},  // the same set
      {"{ not a placeholder }", "不是占位符", ""},
  };
  ExpectReasons(GameCheck::Braces, cases);
}

TEST(GameCheckRules, MarkupTags) {
  const Case cases[] = {
      {"<b>Warning</b>", "<b>警告</b>", ""},
      {"<color=#ff0000>Danger</color>", "<color=#ff0000>危险</color>", ""},
      {"<color=#ff0000>Danger</color>", "<color=#00ff00>危险</color>",
       "标签不一致：缺少 <color=#ff0000>，多出 <color=#00ff00>\r\n"},
      {"<color=red>Hot</color>", "<color=red>热", "标签不一致：缺少 </color>\r\n"},
      {"Line<br/>two", "第一行<br/>第二行", ""},
      {"Line<br/>two", "第一行<br>第二行", "标签不一致：缺少 <br/>，多出 <br>\r\n"},
      {"<font color=\"red\">!</font>", "<font color=\"red\">！</font>", ""},
      {"<b><b>x</b></b>", "<b>x</b>", "标签不一致：缺少 <b> </b>\r\n"},
      {"x", "<i>x</i>", "标签不一致：多出 <i> </i>\r\n"},
      {"[b]Bold[/b]", "[b]粗体[/b]", ""},
      {"[color=yellow]Gold[/color]", "[color=黄色]金币[/color]",
       "标签不一致：缺少 [color=yellow]，多出 [color=黄色]\r\n"},
      {"Press [E] to open", "按E打开", ""},                                  // a bracketed word, not markup
      {"Usage: cmd [OPTION] <file>", "用法：cmd [选项] <文件>", ""},         // usage words, translated
      {"<file>x</file>", "<文件>x", "标签不一致：缺少 <file> </file>\r\n"},  // closed in ENG: markup
      {"[url=http://a.b]link[/url]", "[url=http://a.b]链接", "标签不一致：缺少 [/url]\r\n"},
      {"{b}Bold{/b}", "{b}粗体", "标签不一致：缺少 {/b}\r\n"},  // Ren'Py
      {"<size=12>Hi</size>", "<size=12>你好</size>", ""},
      {"--color <color> [default=N]", "--color <颜色> [默认=N]", ""},  // a value-taking name without one; no BBCode
      {"<link=\"id\">here</link>", "这里", "标签不一致：缺少 <link=\"id\"> </link>\r\n"},
      {"<Press any key>", "<按任意键>", ""},  // prose, no tag
      {"if a < b and c > d", "如果 a < b 且 c > d", ""},
      // A tag with the bytes of the one before it is that tag again.
      {"<b>x<b", "<b>x", ""},  // cut short by the end: no tag
      {"<b>{b}<b>", "<b><b>{b}", ""},
      {"[b][b]", "[b]", "标签不一致：缺少 [b]\r\n"},
      {"<file><file> x", "<文件><文件> x", ""},  // never closed: words
      {"<file></file><file>", "<file></file>", "标签不一致：缺少 <file>\r\n"},
  };
  ExpectReasons(GameCheck::Tags, cases);
}

TEST(GameCheckRules, LineBreaks) {
  const Case cases[] = {
      {"Line one\r\nLine two", "第一行\r\n第二行", ""},
      {"One\nTwo\rThree", "一\r\n二\r\n三", ""},  // CR LF, CR and LF count one each
      {"A\r\nB\r\nC", "甲\r\n乙丙", "换行数量不一致：ENG 2，CHI 1\r\n"},
      {"Hello\r\n", "你好", "换行数量不一致：ENG 1，CHI 0\r\n结尾换行不一致：ENG结尾有换行，CHI结尾没有\r\n"},
      {"A\r\nB", "甲乙\r\n", "结尾换行不一致：ENG结尾没有换行，CHI结尾有\r\n"},
  };
  ExpectReasons(GameCheck::LineBreaks, cases);
}

TEST(GameCheckRules, BlanksAtTheEnds) {
  const Case cases[] = {
      {" Name", " 名字", ""},
      {" Name", "　名字", ""},  // a full-width space is a blank too
      {"  a\t", " 甲　", ""},   // presence, not count or kind
      {"\tName", "名字", "开头空白不一致：ENG开头有空白，CHI开头没有\r\n"},
      {"Name: ", "名字：", "结尾空白不一致：ENG结尾有空白，CHI结尾没有\r\n"},
      {"Name", " 名字　",
       "开头空白不一致：ENG开头没有空白，CHI开头有\r\n结尾空白不一致：ENG结尾没有空白，CHI结尾有\r\n"},
  };
  ExpectReasons(GameCheck::EndBlanks, cases);
}

TEST(GameCheckRules, Escapes) {
  const Case cases[] = {
      {"Line\\nNext", "这一行\\n下一行", ""},
      {"Say \\\"hi\\\"", "说\\\"你好\\\"", ""},
      {"A\\nB\\nC", "甲\\n乙丙", "转义不一致：ENG有 \\n \\n，CHI有 \\n\r\n"},
      {"Tab\\there", "制表符", "转义不一致：ENG有 \\t，CHI没有\r\n"},
      {"C:\\\\Games", "C:\\Games", "转义不一致：ENG有 \\\\，CHI没有\r\n"},
      {"\\x1bRed", "\\x1B红色", ""},  // the same byte in either case
      {"\\x01Gold", "金币", "转义不一致：ENG有 \\x01，CHI没有\r\n"},
      {"Caf\\xE9", "咖啡馆", ""},  // a character's byte, written out by function 10
      {"Don\\'t go", "别去", ""},  // an apostrophe, not a code
  };
  ExpectReasons(GameCheck::Escapes, cases);
}

TEST(GameCheckRules, ControlCodes) {
  const Case cases[] = {
      {"\x01Gold\x02", "\x01金币\x02", ""},
      {"\x1b[31mRed", "\x1b[31m红色", ""},
      {"\x01"
       "A\x01"
       "B",
       "\x01甲乙", "控制字符不一致：ENG有 0x01 0x01，CHI有 0x01\r\n"},
      {"\x0f"
       "Bold",
       "粗体", "控制字符不一致：ENG有 0x0F，CHI没有\r\n"},
      {"Tab\there", "制表\t符", ""},  // tab, CR and LF are no game codes
  };
  ExpectReasons(GameCheck::Controls, cases);
}

TEST(GameCheckRules, Numbers) {
  const Case cases[] = {
      {"Level 10", "等级 10", ""},
      {"Level 10", "等级 100", "数字不一致：缺少 10，多出 100\r\n"},
      {"Buy 3 for 5 gold", "5金币买3个", ""},             // order does not matter
      {"10 and 10", "10", ""},                            // nor how often
      {"<size=12>Big</size>", "<size=12>大</size>", ""},  // digits in a tag are no numbers
      {"-L <name1>", "-L <名字1>", ""},                   // but in a word in brackets they are
      {"%1$d", "%1$d", ""},
      {"Version 2", "版本", "数字不一致：缺少 2\r\n"},
      // Full-width digits are the same number, on either side and mixed.
      {"Level 10", "等级１０", ""},
      {"Level 10", "等级１００", "数字不一致：缺少 10，多出 １００\r\n"},
      {"Level 10", "等级1０", ""},
      {"Level １0 of 3", "第3关的１０级", ""},
      {"<size=１２>Big</size>", "<size=１２>大</size>", ""},
  };
  ExpectReasons(GameCheck::Numbers, cases);
}

TEST(GameCheckRules, DisplayWidth) {
  const Case cases[] = {
      {"OK", "确定确定确定确定确定", "CHI显示宽度是ENG的10.0倍\r\n"},
      {"Hi", "你好你好", ""},  // four times as wide, but only 6 columns more
      {"Start the game", "开始游戏", ""},
      {"Start game now", "现在就开始游戏吧现在就开始游戏", "CHI显示宽度是ENG的2.1倍\r\n"},
      {"", "确定确定确定确定确定确定", ""},  // nothing to compare with
  };
  ExpectReasons(GameCheck::Width, cases);
}

// Another function asks whether two ENG texts hold the same tokens.
TEST(GameCheckRules, SameGameTokens) {
  EXPECT_TRUE(SameGameTokens("Hit %s for %d", "%s: %d damage"));
  EXPECT_TRUE(SameGameTokens("%s then %s", "%2$s then %1$s"));
  EXPECT_FALSE(SameGameTokens("Hit %s for %d", "Hit %d for %s"));
  EXPECT_FALSE(SameGameTokens("<b>Hi</b>", "Hi"));
  EXPECT_FALSE(SameGameTokens("A\\nB", "AB"));
  EXPECT_TRUE(SameGameTokens("Level 10", "Level 11"));  // numbers are no tokens a game parses
}

// The report marks the tokens that differ, in both texts: a number spelled
// in full-width digits by its bytes, and not where it is the same number.
TEST(GameCheckRules, DifferingTokensAreMarked) {
  const struct {
    GameCheck check;
    const char* eng;
    const char* chi;
    std::vector<std::pair<uint32_t, uint32_t>> engSpans, chiSpans;
  } cases[] = {
      {GameCheck::Numbers, "Level 10", "等级１００", {{6, 8}}, {{4, 10}}},
      {GameCheck::Numbers, "Level 10 of 3", "第４关１０级", {{12, 13}}, {{2, 4}}},
      {GameCheck::Numbers, "5 or 1０", "10或6", {{0, 1}}, {{4, 5}}},
      {GameCheck::Tags, "<b>x</b>", "<b>x", {{4, 8}}, {}},
      {GameCheck::Printf, "%s %d", "%d %s", {{0, 2}, {3, 5}}, {{0, 2}, {3, 5}}},  // only the order differs: all
  };
  for (const auto& c : cases) {
    const std::string eng = Utf8ToGbk(c.eng), chi = Utf8ToGbk(c.chi);
    SCOPED_TRACE(testing::PrintToString(eng + " | " + chi));
    GamePairCheck check;
    check.Reset(eng, chi);
    std::vector<TokenSpan> engSpans, chiSpans;
    check.DifferingTokens(1u << static_cast<unsigned>(c.check), engSpans, chiSpans);
    auto pairs = [](const std::vector<TokenSpan>& spans) {
      std::vector<std::pair<uint32_t, uint32_t>> out;
      for (const TokenSpan& span : spans) out.emplace_back(span.begin, span.end);
      return out;
    };
    EXPECT_EQ(pairs(engSpans), c.engSpans);
    EXPECT_EQ(pairs(chiSpans), c.chiSpans);
  }
}

// Equal tags are matched in time that follows their number: 100,000 of
// them against the same plus one more.
TEST(GameCheckRules, ManyEqualTags) {
  std::string eng, chi;
  for (int k = 0; k < 100000; ++k) eng += "<b>";
  chi = eng + "<i>";
  EXPECT_EQ(GameCheckReasons(GameCheck::Tags, eng, chi), Utf8ToGbk("标签不一致：多出 <i>\r\n"));
  chi = eng.substr(3);
  EXPECT_EQ(GameCheckReasons(GameCheck::Tags, eng, chi), Utf8ToGbk("标签不一致：缺少 <b>\r\n"));
}

// CHI is GBK: a trail byte in the ASCII range belongs to its character.
// 昞 95 5C, 晎 95 7B, 晑 95 7D, 昜 95 5B, 昡 95 5D; 啊 B0 A1.
TEST(GameCheckRules, TrailBytesAreNeverMarks) {
  const struct {
    GameCheck check;
    std::string eng, chi;
  } cases[] = {
      {GameCheck::Escapes, "Line", "\x95\x5Cn"},
      {GameCheck::Braces, "Hi", "\x95\x7B\x30\x95\x7D"},  // 晎0晑
      {GameCheck::Tags, "b", "\x95\x5B\x62\x95\x5D"},     // 昜b昡
      {GameCheck::EndBlanks, "A", "\xB0\xA1\xA1"},        // 啊 and a lone byte: no blank at the end
      {GameCheck::EndBlanks, "A ", "\xB0\xA1\xA1\xA1"},   // 啊 and a full-width space
      {GameCheck::EndBlanks, "A ", "\x81\x40\xA1\xA1"},   // 丂 and a full-width space
      {GameCheck::Printf, "%d", "\x95%d"},                // a lead byte before '%' stands alone
      {GameCheck::Numbers, "Level", "\xB0\xA3\xB1\xB1"},  // 埃 and 北: A3 B1 is no １ here
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.chi));
    EXPECT_EQ(GameCheckReasons(c.check, c.eng, c.chi), "");
  }
}

// The whole output: the entries that fail, renumbered, with their reasons,
// number and old remark; and the log's tally.
TEST(GameChecksTest, WritesTheGoldenFileAndLogsTheTally) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"44"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.44.txt"));
  const std::string done =
      "保存有问题的资源 完成！\r\n保存到文件：" + run.output + "\r\n检查结果的网页：" + run.output + ".html\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：21\r\n开始 检查资源 ……\r\n"
            "检查资源 完成，检查了CHI不为空的资源：20\r\n"
            "  占位符（%s、%d 等）不一致：2\r\n"
            "  花括号占位符（{0} 等）不一致：1\r\n"
            "  标签（<b>、[b] 等）不一致：2\r\n"
            "  换行不一致：1\r\n"
            "  首尾空白不一致：1\r\n"
            "  转义（\\n、\\xNN 等）不一致：1\r\n"
            "  控制字符（0x01－0x1F）不一致：1\r\n"
            "  数字不一致：1\r\n"
            "  CHI显示宽度过宽：0\r\n"
            "  同一ENG有多种翻译：1组，共2个资源\r\n"
            "有问题的资源数量：12\r\n"
            "正在保存内存数据到文件中，请等待……\r\n" +
                done);
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text,
            "需要开始 检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），"
            "输出有问题的资源，源文件不做改动 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(ReadFileBytes(run.source), ReadFileBytes(kData + "input.txt"));
}

// Many copies of the golden input: the entries are checked in batches on
// several threads, and what each copy flags must come out as the one copy
// does, in order, with its own numbers; every count but the groups' grows
// by the copies.
TEST(GameChecksTest, ManyCopiesFlagAsOneDoesInOrder) {
  PXCStringDict input;
  ASSERT_NE(input.LoadFromTXTFileA((kData + "input.txt").c_str()), 0);
  std::vector<Entry> one;
  for (const StringDictRes& res : input.View())
    one.push_back({std::string(res.eng, res.engLength), std::string(res.chi, res.chiLength),
                   std::string(res.remark00, res.remark00Length)});
  constexpr unsigned kCopies = 3300;  // past one batch of entries
  std::vector<Entry> many;
  for (unsigned c = 0; c < kCopies; ++c) many.insert(many.end(), one.begin(), one.end());
  WorkerRun single, copies;
  single.Run(Worker{"44"}, one);
  copies.Run(Worker{"44"}, many);
  const std::vector<Entry> flagged = single.OutputEntries(), all = copies.OutputEntries();
  ASSERT_EQ(flagged.size(), 12u);
  ASSERT_EQ(all.size(), flagged.size() * kCopies);
  const std::string number = Utf8ToGbk("原编号：");
  for (size_t k = 0; k < all.size(); ++k) {
    Entry expected = flagged[k % flagged.size()];
    const size_t at = expected.remark00.find(number) + number.size();
    char digits[16];
    const auto shifted = static_cast<unsigned>(std::strtoul(expected.remark00.substr(at, 8).c_str(), nullptr, 10) +
                                               k / flagged.size() * one.size());
    std::snprintf(digits, sizeof digits, "%08u", shifted);
    expected.remark00.replace(at, 8, digits);
    ASSERT_EQ(all[k].eng, expected.eng) << k;
    ASSERT_EQ(all[k].chi, expected.chi) << k;
    ASSERT_EQ(all[k].remark00, expected.remark00) << k;
  }
  // The report's rows, composed in batches too, in the same order.
  const std::string report = ReadFileBytes(copies.output + ".html");
  size_t rows = 0;
  for (size_t at = report.find("\"><td>"); at != std::string::npos; at = report.find("\"><td>", at + 1), ++rows) {
    ASSERT_LT(rows, all.size());
    const std::string& remark = all[rows].remark00;
    const size_t digits = remark.find(number) + number.size();
    EXPECT_EQ(std::strtoul(report.c_str() + at + 6, nullptr, 10), std::strtoul(remark.c_str() + digits, nullptr, 10))
        << rows;
  }
  EXPECT_EQ(rows, all.size());
  const auto times = [](int n) { return std::to_string(n * static_cast<int>(kCopies)); };
  for (const std::string& line :
       {"检查资源 完成，检查了CHI不为空的资源：" + times(20) + "\r\n",
        "  占位符（%s、%d 等）不一致：" + times(2) + "\r\n", "  同一ENG有多种翻译：1组，共" + times(2) + "个资源\r\n",
        "有问题的资源数量：" + times(12) + "\r\n"})
    EXPECT_NE(copies.port.log.find(line), std::string::npos) << line;
}

// What 44 writes must load again: a bound lowered to the flagged file's
// size passes, one byte less refuses, and then neither output is written.
TEST(GameChecksTest, NothingIsWrittenPastTheOutputLimit) {
  const std::vector<Entry> entries{{"Gold: %d", Utf8ToGbk("金币"), ""}, {"OK", Utf8ToGbk("确定"), ""}};
  WorkerRun unbounded;
  unbounded.Run(Worker{"44"}, entries);
  const uint64_t size = unbounded.OutputBytes().size();
  for (const uint64_t limit : {size, size - 1}) {
    SCOPED_TRACE(limit);
    WorkerRun run;
    WriteFileBytes(run.source, DictBytes(entries));
    JobSpec spec = kGameChecks.spec;
    spec.outputLimit = limit;
    RunJob(run.context, FunctionJob{spec, kGameChecks.body});
    EXPECT_EQ(FileExists(run.output), limit == size);
    EXPECT_EQ(FileExists(run.output + ".html"), limit == size);
    if (limit < size) {
      EXPECT_EQ(run.port.messages.back().text, "有问题的资源写成的字典文件大于" + std::to_string(limit) +
                                                   "字节的上限，无法再载入，没有输出文件！"
                                                   "请先用功能号47把字典01分成几个文件，再分别检查。\r\n");
    }
  }
}

// Dictionary 02 as a glossary: whole words, letter case ignored, any of the
// translations given with '|'.
TEST(GameChecksTest, GlossaryTermsNeedOneOfTheirTranslations) {
  WorkerRun run;
  const std::string glossary = run.dir.File("glossary.txt");
  WriteFileBytes(glossary, DictBytes({{"Health Potion", Utf8ToGbk("生命药水|治疗药水"), ""},
                                      {"mana", Utf8ToGbk("法力"), ""},
                                      {"MANA", Utf8ToGbk("魔法值"), ""},  // the same term: one more translation
                                      {"unused", "", ""},
                                      {"Sword of Light", Utf8ToGbk("圣光之剑"), ""},
                                      // 81 61 is one character: "ab", "cd", "ef" and "gh" are its four words
                                      {"ab\x81\x61 cd ef gh", Utf8ToGbk("甲乙"), ""}}));
  const std::vector<Entry> entries = {
      {"Drink a health potion", Utf8ToGbk("喝一瓶治疗药水"), ""},  // a synonym, another letter case
      {"Drink a HEALTH POTION", Utf8ToGbk("喝一瓶药"), ""},
      {"Not enough Mana!", Utf8ToGbk("魔力不足！"), ""},
      {"Romana", Utf8ToGbk("罗马娜"), ""},  // not a whole word
      {"Mana and health potion", Utf8ToGbk("法力和生命药水"), ""},
      {Utf8ToGbk("啊mana"), Utf8ToGbk("啊"), ""},  // 啊 is B0 A1: its trail byte and 'm' are no pair
      {"The sword of light", Utf8ToGbk("光明之剑"), ""},
      {"Say ab\x81\x61 cd ef gh", Utf8ToGbk("说"), ""},
  };
  run.Run(Worker{"44"}, entries, glossary);
  const std::vector<Entry> out = run.OutputEntries();
  ASSERT_EQ(out.size(), 5u);
  EXPECT_EQ(out[0].remark00, Utf8ToGbk("术语不一致：Health Potion 应译为 生命药水|治疗药水\r\n原编号：00000001"));
  EXPECT_EQ(out[1].remark00, Utf8ToGbk("术语不一致：mana 应译为 法力|魔法值\r\n原编号：00000002"));
  EXPECT_EQ(out[2].remark00, Utf8ToGbk("术语不一致：mana 应译为 法力|魔法值\r\n原编号：00000005"));
  EXPECT_EQ(out[3].remark00, Utf8ToGbk("术语不一致：Sword of Light 应译为 圣光之剑\r\n原编号：00000006"));
  EXPECT_EQ(out[4].remark00,
            Utf8ToGbk("术语不一致：") + "ab\x81\x61 cd ef gh" + Utf8ToGbk(" 应译为 甲乙\r\n原编号：00000007"));
  EXPECT_NE(run.port.log.find("  术语不一致：5（术语表有术语 4 个）\r\n"), std::string::npos) << run.port.log;
  EXPECT_NE(run.port.log.find("  术语表中ENG为空或CHI为空、没有用到的资源：1\r\n"), std::string::npos);
}

// The report in a real browser: its rows read back through the DOM, and a
// filter hides the rows of the other checks.
TEST(GameChecksTest, ReportFiltersRowsInChromium) {
#if defined(_WIN32)
  GTEST_SKIP() << "the report is checked in Chromium on Linux only";
#else
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) {
    const char* ci = std::getenv("CI");
    if (ci != nullptr && std::strcmp(ci, "true") == 0)
      FAIL() << "chromium is missing under CI; scripts/setup.sh installs it";
    GTEST_SKIP() << "chromium is not installed; scripts/setup.sh installs it";
  }
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "input.txt"));
  run.Run(Worker{"44"});
  const std::string report = run.output + ".html";
  ASSERT_TRUE(FileExists(report));
  auto dom = [&](const std::string& fragment) {
    const std::string dumped = run.dir.File("dom.html");
    const std::string command =
        "chromium $( [ \"$(id -u)\" = 0 ] && echo --no-sandbox ) --headless --disable-gpu "
        "--disable-quic --no-first-run --disable-background-networking "
        "--disable-component-update --disable-sync --user-data-dir='" +
        run.dir.File("profile") + "' --dump-dom 'file://" + report + fragment + "' >'" + dumped + "' 2>'" +
        run.dir.File("chromium.log") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadFileBytes(run.dir.File("chromium.log"));
    return ReadFileBytes(dumped);
  };
  struct Row {
    std::string checks;
    bool hidden;
  };
  auto rows = [](const std::string& page) {
    std::vector<Row> found;
    for (size_t at = page.find("<tr data-checks=\""); at != std::string::npos;
         at = page.find("<tr data-checks=\"", at + 1)) {
      const size_t begin = at + std::strlen("<tr data-checks=\"");
      const size_t end = page.find('"', begin);
      const size_t close = page.find('>', end);
      found.push_back(
          {page.substr(begin, end - begin), page.substr(end, close - end).find("hidden") != std::string::npos});
    }
    return found;
  };
  const std::string all = dom("");
  ASSERT_EQ(rows(all).size(), 12u) << all;
  for (const Row& row : rows(all)) EXPECT_FALSE(row.hidden) << row.checks;
  EXPECT_NE(all.find("<span id=\"shown\">12</span>"), std::string::npos);
  EXPECT_NE(all.find("<mark>100</mark>"), std::string::npos);  // the differing number, marked
  // Numbers (7): only the entry "Level 10"; consistency (10): the two "Open".
  for (const auto& [check, shown] : {std::pair{std::string("7"), 1}, std::pair{std::string("10"), 2}}) {
    const std::vector<Row> filtered = rows(dom("#check=" + check));
    ASSERT_EQ(filtered.size(), 12u);
    int visible = 0;
    for (const Row& row : filtered) {
      const bool has = (" " + row.checks + " ").find(" " + check + " ") != std::string::npos;
      EXPECT_EQ(row.hidden, !has) << row.checks;
      visible += row.hidden ? 0 : 1;
    }
    EXPECT_EQ(visible, shown);
  }
#endif
}

}  // namespace
}  // namespace px::test
