// Function 46: reviewed entries put back by their number or their ENG, the
// refusals that keep a translation off another text, and the round trips
// from 44's and 45's review files.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "dict/text_codec.h"
#include "functions/merge_back.h"
#include "runner/job.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/merge_back/";

std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

std::string Numbered(unsigned number) {
  char line[32];
  std::snprintf(line, sizeof line, "%08u", number);
  return Gbk("原编号：") + line;
}

TEST(MergeBackRules, TheNumberLineOfARemark) {
  struct Case {
    const char* name;
    std::string remark;
    bool present;
    std::optional<uint32_t> number;
  };
  const Case cases[] = {
      {"no remark", "", false, std::nullopt},
      {"as 45 writes it, last", Gbk("匹配度：87%\r\n原ENG：Open it\r\n原编号：00000012"), true, 12},
      {"as 44 writes it, before the old remark", Gbk("标签不一致：缺少 <b>\r\n原编号：00000003\r\nUI_0003"), true, 3},
      {"the first of two", Gbk("原编号：00000007\r\n原编号：00000002"), true, 7},
      {"a bare line feed ends a line too", Gbk("x\n原编号：5\nold"), true, 5},
      {"and a bare carriage return", Gbk("x\r原编号：00000005\rold"), true, 5},
      {"leading zeros past ten digits", Gbk("原编号：00000000000000000009"), true, 9},
      {"twenty digits", Gbk("原编号：10000000000000000009"), true, std::nullopt},
      {"a sign", Gbk("原编号：-1"), true, std::nullopt},
      {"not at a line's start", Gbk("见原编号：00000005"), false, std::nullopt},
      {"no digits", Gbk("原编号："), true, std::nullopt},
      {"more than digits", Gbk("原编号：0000001a"), true, std::nullopt},
      {"a blank after them", Gbk("原编号：00000001 "), true, std::nullopt},
      {"past 32 bits", Gbk("原编号：4294967296"), true, std::nullopt},
      {"the largest", Gbk("原编号：4294967295"), true, 4294967295u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RemarkNumber found = FindRemarkNumber(c.remark);
    EXPECT_EQ(found.present, c.present);
    EXPECT_EQ(found.number, c.number);
  }
}

// One run: dictionary 01 and the reviewed entries.
struct MergeRun {
  explicit MergeRun(const std::vector<Entry>& dict01, const std::vector<Entry>& dict02) {
    const std::string reviewed = run.dir.File("reviewed.txt");
    WriteFileBytes(reviewed, DictBytes(dict02));
    run.Run(Worker{"46"}, dict01, reviewed);
  }
  std::vector<std::string> Chis() const {
    std::vector<std::string> chis;
    for (const Entry& e : run.OutputEntries()) chis.push_back(e.chi);
    return chis;
  }
  WorkerRun run;
};

TEST(MergeBackTest, EachEntryFindsItsPlace) {
  const std::vector<Entry> dict01{{"Open", "a", "r0"}, {"Quit", "b", "r1"}, {"Open", "c", "r2"}, {"Save", "", "r3"}};
  struct Case {
    const char* name;
    std::vector<Entry> dict02;
    std::vector<std::string> chis;
    const char* summary;
  };
  const Case cases[] = {
      {"a number names one entry, though another has its ENG",
       {{"Open", "x", Numbered(2)}},
       {"a", "b", "x", ""},
       "读入 4 条，合并 1 条，其中CHI有改动 1 条，字典02中没有对应的 0 条"},
      {"without a number, every entry with that ENG, byte for byte",
       {{"Open", "x", ""}, {"quit", "y", "note"}, {"Save ", "z", ""}},
       {"x", "b", "x", ""},
       "读入 4 条，合并 2 条，其中CHI有改动 2 条，字典02中没有对应的 2 条"},
      {"a number goes before an ENG; of two by ENG, the first",
       {{"Open", "late", ""}, {"Open", "later", ""}, {"Open", "x", Numbered(0)}},
       {"x", "b", "late", ""},
       "读入 4 条，合并 2 条，其中CHI有改动 2 条，字典02中没有对应的 0 条"},
      {"an unchanged CHI is merged, not changed; an empty one empties",
       {{"Quit", "b", Numbered(1)}, {"Open", "", Numbered(0)}},
       {"", "b", "c", ""},
       "读入 4 条，合并 2 条，其中CHI有改动 1 条，字典02中没有对应的 0 条"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeRun merge(dict01, c.dict02);
    EXPECT_EQ(merge.Chis(), c.chis);
    // ENG and Remark00 stay dictionary 01's.
    const std::vector<Entry> written = merge.run.OutputEntries();
    ASSERT_EQ(written.size(), dict01.size());
    for (size_t i = 0; i < written.size(); ++i) {
      EXPECT_EQ(written[i].eng, dict01[i].eng);
      EXPECT_EQ(written[i].remark00, dict01[i].remark00);
    }
    EXPECT_EQ(merge.run.port.summaries, std::vector<std::string>{"结果：" + std::string(c.summary) + "。\r\n"});
  }
}

// A number that does not fit dictionary 01 stops the run before anything
// is written: merging into the wrong entry would corrupt it.
TEST(MergeBackTest, RefusesWhatWouldMergeIntoTheWrongEntry) {
  const std::vector<Entry> dict01{{"Open", "a", ""}, {"Quit", "b", ""}};
  std::vector<Entry> many;
  for (unsigned k = 0; k < 12; ++k) many.push_back({"Open", "x", Numbered(k == 0 ? 1 : 2 + k)});
  struct Case {
    const char* name;
    std::vector<Entry> dict02;
    std::string message;
  };
  const Case cases[] = {
      {"out of range",
       {{"Open", "x", Numbered(0)}, {"Quit", "y", Numbered(2)}},
       "字典02第00000001个资源：原编号不是字典01中的编号（字典01的编号为00000000－00000001）\r\n"
       "共有1个资源的原编号与字典01对不上，合并会改错资源，没有输出文件！\r\n"
       "请检查字典01是不是输出字典02时所用的字典。\r\n"},
      {"another ENG there, and a number that is no number",
       {{"Open", "x", Numbered(1)}, {"Quit", "y", Gbk("原编号：1b")}},
       "字典02第00000000个资源：原编号00000001的资源在字典01中的ENG不同\r\n"
       "字典02第00000001个资源：原编号不是字典01中的编号（字典01的编号为00000000－00000001）\r\n"
       "共有2个资源的原编号与字典01对不上，合并会改错资源，没有输出文件！\r\n"
       "请检查字典01是不是输出字典02时所用的字典。\r\n"},
      {"the first ten of twelve", many,
       [] {
         std::string lines = "字典02第00000000个资源：原编号00000001的资源在字典01中的ENG不同\r\n";
         for (int k = 1; k < 10; ++k) {
           char line[200];
           std::snprintf(line, sizeof line,
                         "字典02第%08d个资源：原编号不是字典01中的编号（字典01的编号为00000000－00000001）\r\n", k);
           lines += line;
         }
         return lines +
                "共有12个资源的原编号与字典01对不上，以上只列出前10个。合并会改错资源，没有输出文件！\r\n"
                "请检查字典01是不是输出字典02时所用的字典。\r\n";
       }()},
      {"nothing matches",
       {{"open", "x", ""}, {"Load", "y", ""}},
       "字典02中没有一个资源能与字典01对应（没有相符的原编号，也没有相同的ENG），没有输出文件！\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MergeRun merge(dict01, c.dict02);
    EXPECT_FALSE(FileExists(merge.run.output));
    ASSERT_EQ(merge.run.port.messages.size(), 2u);
    EXPECT_EQ(merge.run.port.messages[1].caption, "错误");
    EXPECT_EQ(merge.run.port.messages[1].text, c.message);
    EXPECT_NE(merge.run.port.log.find(c.message), std::string::npos);
    EXPECT_TRUE(merge.run.port.summaries.empty());
  }
}

// Entries of dictionary 02 that match nothing are no error: the first ten
// are named in the log, and the rest counted.
TEST(MergeBackTest, NamesTheFirstTenThatMatchNothing) {
  std::vector<Entry> reviewed{{"Open", "x", ""}};
  for (int k = 0; k < 12; ++k) reviewed.push_back({"Gone " + std::to_string(k), "y", ""});
  MergeRun merge({{"Open", "a", ""}}, reviewed);
  std::string listed = "字典02中有12个资源在字典01中没有对应的资源，没有合并：\r\n";
  for (int k = 1; k <= 10; ++k)
    listed += (k < 10 ? "  字典02第0000000" : "  字典02第000000") + std::to_string(k) + "个资源\r\n";
  EXPECT_NE(merge.run.port.log.find(listed + "  ……以上只列出前10个\r\n"), std::string::npos) << merge.run.port.log;
  EXPECT_EQ(merge.Chis(), std::vector<std::string>{"x"});
  EXPECT_EQ(merge.run.port.summaries,
            std::vector<std::string>{"结果：读入 1 条，合并 1 条，其中CHI有改动 1 条，字典02中没有对应的 12 条。\r\n"});
}

// Dictionary 01 chosen again as dictionary 02, under its own name or
// another spelling of it, would give every repeated ENG the first one's CHI.
TEST(MergeBackTest, RefusesDictionary01AsItsOwnReview) {
  const std::vector<Entry> dict01{{"Open", "a", ""}, {"Open", "b", ""}};
  for (const bool respelled : {false, true}) {
    SCOPED_TRACE(respelled);
    WorkerRun run;
    run.Run(Worker{"46"}, dict01, respelled ? run.dir.File("./source.txt") : run.source);
    EXPECT_FALSE(FileExists(run.output));
    ASSERT_FALSE(run.port.messages.empty());
    EXPECT_EQ(run.port.messages.back().text, "字典01和字典02是同一个文件，没有可以合并回去的修改，没有输出文件！");
    EXPECT_TRUE(run.port.summaries.empty());
  }
}

// What 46 writes must load again: a bound lowered to the merged file's size
// passes, one byte less refuses.
TEST(MergeBackTest, NothingIsWrittenPastTheOutputLimit) {
  const std::vector<Entry> dict01{{"Open", "a", ""}, {"Quit", "b", ""}};
  const std::vector<Entry> reviewed{{"Open", std::string(300, 'x'), ""}};
  MergeRun unbounded(dict01, reviewed);
  const uint64_t size = unbounded.run.OutputBytes().size();
  ASSERT_GT(size, 300u);
  for (const uint64_t limit : {size, size - 1}) {
    SCOPED_TRACE(limit);
    WorkerRun run;
    WriteFileBytes(run.source, DictBytes(dict01));
    WriteFileBytes(run.dir.File("reviewed.txt"), DictBytes(reviewed));
    run.port.dict02 = run.dir.File("reviewed.txt");
    JobSpec spec = kMergeBack.spec;
    spec.outputLimit = limit;
    RunJob(run.context, FunctionJob{spec, kMergeBack.body});
    EXPECT_EQ(FileExists(run.output), limit == size);
    if (limit < size) {
      EXPECT_EQ(run.port.messages.back().text,
                "合并后的字典文件大于" + std::to_string(limit) + "字节的上限，无法再载入，没有输出文件！\r\n");
    }
  }
}

TEST(MergeBackTest, WritesTheGoldenFileAndNamesWhatItLeftOut) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "dict01.txt"));
  const std::string reviewed = run.dir.File("reviewed.txt");
  WriteFileBytes(reviewed, ReadFileBytes(kData + "dict02.txt"));
  run.port.dict02 = reviewed;
  run.Run(Worker{"46"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.46.txt"));
  const std::string done = "合并资源 完成！\r\n保存到文件：" + run.output + "\r\n资源总数量：6\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：6\r\n开始 整理资源，把字典02中修改过的资源合并回字典01 ……\r\n"
            "字典02中有1个资源在字典01中没有对应的资源，没有合并：\r\n"
            "  字典02第00000003个资源\r\n"
            "字典02中有1个资源对应的字典01资源已经取了字典02中另一个资源的不同的CHI"
            "（按编号对应的优先，其次是字典02中靠前的），在那里没有合并：\r\n"
            "  字典02第00000004个资源，那里取的是字典02第00000000个资源的CHI\r\n"
            "正在保存内存数据到文件中，请等待……\r\n" +
                done);
  EXPECT_EQ(run.port.summaries,
            std::vector<std::string>{"结果：读入 6 条，合并 5 条，其中CHI有改动 4 条，字典02中没有对应的 1 条。\r\n"});
  ASSERT_EQ(run.port.messages.size(), 2u);
  EXPECT_EQ(run.port.messages[0].text, "需要开始 整理资源，把字典02中修改过的资源合并回字典01 吗？");
  EXPECT_EQ(run.port.messages[1].text, done);
  EXPECT_EQ(ReadFileBytes(run.source), ReadFileBytes(kData + "dict01.txt"));
  EXPECT_EQ(ReadFileBytes(reviewed), ReadFileBytes(kData + "dict02.txt"));
}

// Generated entries: ENG texts repeated (so that merging by ENG would
// change more than the reviewed one), some translations that lose a
// placeholder, some empty.
std::vector<Entry> Generated(unsigned count) {
  std::vector<Entry> entries;
  for (unsigned k = 0; k < count; ++k) {
    const unsigned text = k % (count / 3);
    std::string eng = "Item " + std::to_string(text) + (text % 4 == 0 ? " costs %d gold" : "");
    std::string chi = k % 7 == 3 ? "" : Gbk("物品") + std::to_string(text) + (k % 5 == 0 ? Gbk("价格") : "");
    if (text % 4 == 0 && k % 5 != 0 && !chi.empty()) chi += "%d";
    entries.push_back({eng, chi, "UI_" + std::to_string(k)});
  }
  return entries;
}

// What changes the round trip may make: the reviewed entries' CHI, by
// number, and nothing else.
void ExpectOnlyReviewedChanged(const std::vector<Entry>& before, const std::vector<Entry>& after,
                               const std::vector<std::pair<uint32_t, std::string>>& reviewed) {
  std::vector<Entry> expected = before;
  for (const auto& [number, chi] : reviewed) expected[number].chi = chi;
  ASSERT_EQ(after.size(), expected.size());
  for (size_t i = 0; i < after.size(); ++i) {
    ASSERT_EQ(after[i].eng, expected[i].eng) << i;
    ASSERT_EQ(after[i].chi, expected[i].chi) << i;
    ASSERT_EQ(after[i].remark00, expected[i].remark00) << i;
  }
}

// 44 lists the translations that lost a placeholder; the translator mends
// some of them in its output (and leaves the others), and 46 puts them back.
TEST(MergeBackTest, RoundTripThroughFunction44) {
  const std::vector<Entry> original = Generated(3000);
  WorkerRun check;
  check.Run(Worker{"44"}, original);
  std::vector<Entry> flagged = check.OutputEntries();
  ASSERT_GT(flagged.size(), 100u);

  // 44 also flags entries of one ENG with several CHI here; the review
  // mends two in three of those that lost their placeholder.
  const std::string lostPlaceholder = Gbk("占位符不一致");
  auto placeholderFlags = [&](const std::vector<Entry>& entries) {
    size_t n = 0;
    for (const Entry& e : entries) n += e.remark00.find(lostPlaceholder) != std::string::npos ? size_t{1} : size_t{0};
    return n;
  };
  std::vector<std::pair<uint32_t, std::string>> reviewed;
  size_t changed = 0;
  for (size_t k = 0; k < flagged.size(); ++k) {
    const RemarkNumber number = FindRemarkNumber(flagged[k].remark00);
    ASSERT_TRUE(number.number.has_value());
    ASSERT_EQ(flagged[k].eng, original[*number.number].eng);
    if (k % 3 != 0 && flagged[k].remark00.find(lostPlaceholder) != std::string::npos) {
      flagged[k].chi += "%d";
      ++changed;
    }
    reviewed.push_back({*number.number, flagged[k].chi});
  }
  ASSERT_GT(changed, 50u);
  WorkerRun merge;
  const std::string edited = merge.dir.File("edited.txt");
  WriteFileBytes(edited, DictBytes(flagged));
  merge.Run(Worker{"46"}, original, edited);
  ExpectOnlyReviewedChanged(original, merge.OutputEntries(), reviewed);
  EXPECT_EQ(
      merge.port.summaries,
      std::vector<std::string>{"结果：读入 3000 条，合并 " + std::to_string(flagged.size()) + " 条，其中CHI有改动 " +
                               std::to_string(changed) + " 条，字典02中没有对应的 0 条。\r\n"});

  // The same reviewed file, mended again, merges into the merged dictionary
  // just as well: its numbers still fit.
  WorkerRun check2;
  check2.Run(Worker{"44"}, merge.OutputEntries());
  EXPECT_EQ(placeholderFlags(check2.OutputEntries()), placeholderFlags(flagged) - changed);
}

// 45's review file: one entry per fuzzy match, ENG the new text, CHI the
// memory's, Remark00 "匹配度", "原ENG", a mark where nothing was filled in,
// and "原编号" with the entry's number in 45's output. The translator edits
// some CHI and leaves some; 46 puts them into 45's output. (Built here in
// the form that 45 writes.)
TEST(MergeBackTest, RoundTripThroughTheFuzzyReviewFile) {
  std::vector<Entry> updated = Generated(3000);
  std::vector<Entry> review;
  std::vector<std::pair<uint32_t, std::string>> reviewed;
  for (uint32_t i = 5; i < updated.size(); i += 11) {
    const bool filled = i % 2 == 0;
    const std::string memoryChi = Gbk("旧译文") + std::to_string(i);
    // 45 fills in an empty CHI only, and not when the placeholders differ.
    updated[i].chi = filled ? memoryChi : "";
    std::string remark =
        Gbk("匹配度：") + std::to_string(75 + i % 25) + "%\r\n" + Gbk("原ENG：") + updated[i].eng + "s";
    if (!filled) remark += "\r\n" + Gbk("占位符不同，未填入");
    remark += "\r\n" + Numbered(i);
    Entry entry{updated[i].eng, memoryChi, remark};
    if (i % 3 != 0) entry.chi = Gbk("新译文") + std::to_string(i);
    review.push_back(entry);
    reviewed.push_back({i, entry.chi});
  }
  MergeRun merge(updated, review);
  ExpectOnlyReviewedChanged(updated, merge.run.OutputEntries(), reviewed);
  size_t changed = 0;
  for (const auto& [number, chi] : reviewed) changed += updated[number].chi != chi;
  EXPECT_EQ(
      merge.run.port.summaries,
      std::vector<std::string>{"结果：读入 3000 条，合并 " + std::to_string(review.size()) + " 条，其中CHI有改动 " +
                               std::to_string(changed) + " 条，字典02中没有对应的 0 条。\r\n"});
}

}  // namespace
}  // namespace px::test
