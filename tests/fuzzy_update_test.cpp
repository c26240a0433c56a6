// Function 45: the rule of each entry, the two files it writes, and the
// fuzzy index against an exhaustive search.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "dict/text_codec.h"
#include "functions/edit_distance.h"
#include "functions/fuzzy_index.h"
#include "functions/fuzzy_update.h"
#include "functions/gbk_chars.h"
#include "runner/job.h"
#include "tests/support/worker_run.h"

namespace px::test {
namespace {

const std::string kData = std::string(PXDICT_TEST_DATA) + "/fuzzy_update/";

std::string Gbk(const char* utf8) { return Utf8ToGbk(utf8); }

// One entry of dictionary 01 against its own memory: the CHI written and
// the review file's remark (empty: not in the review file).
struct RuleCase {
  const char* what;
  Entry entry;
  std::vector<Entry> memory;
  std::string chi;
  std::string review;
};

std::string Remark(int similarity, const std::string& eng, bool notFilled) {
  return Gbk("匹配度：") + std::to_string(similarity) + "%\r\n" + Gbk("原ENG：") + eng + "\r\n" +
         (notFilled ? Gbk("占位符不同，未填入") + "\r\n" : "") + Gbk("原编号：") + "00000000";
}

TEST(FuzzyUpdateRules, EachEntryByItsRule) {
  const std::string open = Gbk("打开"), quit = Gbk("退出"), leave = Gbk("离开"), mine = Gbk("已有");
  const std::string a = Gbk("甲"), b = Gbk("乙");
  const std::string zhong = Gbk("中文abc"), zhongZi = Gbk("中字abc");
  const RuleCase cases[] = {
      {"a CHI of its own is kept", {"Open", mine, "r"}, {{"Open", open, ""}}, mine, ""},
      {"exact", {"Open", "", "r"}, {{"Open", open, ""}}, open, ""},
      {"exact, first of several", {"Quit", "", ""}, {{"Quit", quit, ""}, {"Quit", leave, ""}}, quit, ""},
      {"an untranslated memory entry is ignored", {"Quit", "", ""}, {{"Quit", "", ""}, {"Quit", leave, ""}}, leave, ""},
      {"exact is byte for byte", {"Open ", "", ""}, {{"Open", open, ""}}, open, Remark(80, "Open", false)},
      // d = 4 of 17 characters: 76.
      {"fuzzy, filled",
       {"Save the game now", "", ""},
       {{"Save the game", a, ""}},
       a,
       Remark(76, "Save the game", false)},
      {"fuzzy, not filled: other placeholders",
       {"You have %d coins", "", ""},
       {{"You have %s coins", a, ""}},
       "",
       Remark(94, "You have %s coins", true)},
      {"fuzzy, not filled: other tags",
       {"<b>Press</b> start", "", ""},
       {{"<i>Press</i> start", a, ""}},
       "",
       Remark(88, "<i>Press</i> start", true)},
      {"tie: the same tokens first",
       {"Hit %d times", "", ""},
       {{"Hit %s times", a, ""}, {"Hit %d timez", b, ""}},
       b,
       Remark(91, "Hit %d timez", false)},
      {"tie: then the first in the memory",
       {"Open the door", "", ""},
       {{"Open the doer", a, ""}, {"Open the dour", b, ""}},
       a,
       Remark(92, "Open the doer", false)},
      {"tie: the first of the same tokens",
       {"Hit %d times", "", ""},
       {{"Hit %s times", a, ""}, {"Hit %d timex", b, ""}, {"Hit %d timez", a, ""}},
       b,
       Remark(91, "Hit %d timex", false)},
      {"a higher similarity before the same tokens",
       {"Hit %d times", "", ""},
       {{"Hit %d timesxx", b, ""}, {"Hit %s times", a, ""}},
       "",
       Remark(91, "Hit %s times", true)},
      {"75 counts", {"abcdefgh", "", ""}, {{"abcdefXY", a, ""}}, a, Remark(75, "abcdefXY", false)},
      {"72 does not", {"abcdefghijk", "", ""}, {{"abcdefghXYZ", a, ""}}, "", ""},
      // Five characters, one changed: 80; counted in bytes it would be 71.
      {"a double-byte character is one", {zhong, "", ""}, {{zhongZi, a, ""}}, a, Remark(80, zhongZi, false)},
      {"none", {"Completely different", "", ""}, {{"Open", open, ""}}, "", ""},
  };
  for (const RuleCase& c : cases) {
    SCOPED_TRACE(c.what);
    WorkerRun run;
    const std::string memory = run.dir.File("memory.txt");
    WriteFileBytes(memory, DictBytes(c.memory));
    run.Run(Worker{"45"}, {c.entry}, memory);
    const std::vector<Entry> out = run.OutputEntries();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].eng, c.entry.eng);
    EXPECT_EQ(out[0].chi, c.chi);
    EXPECT_EQ(out[0].remark00, c.entry.remark00);
    WorkerRun review;
    review.output = run.output + ".fuzzy.txt";
    const std::vector<Entry> listed = review.OutputEntries();
    ASSERT_EQ(listed.size(), c.review.empty() ? 0u : 1u);
    if (c.review.empty()) continue;
    EXPECT_EQ(listed[0].eng, c.entry.eng);
    EXPECT_EQ(listed[0].remark00, c.review);
  }
}

// Both files whole, and the log's counts.
TEST(FuzzyUpdateTest, WritesBothGoldenFilesAndLogsTheBands) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "dict01.txt"));
  run.port.dict02 = kData + "memory.txt";
  run.Run(Worker{"45"});
  EXPECT_EQ(MaskTimes(run.OutputBytes()), ReadFileBytes(kData + "expected.45.txt"));
  EXPECT_EQ(MaskTimes(ReadFileBytes(run.output + ".fuzzy.txt")), ReadFileBytes(kData + "expected.45.fuzzy.txt"));
  const std::string done = "整理资源，使用字典02（翻译记忆）更新字典01 完成！\r\n保存到文件：" + run.output +
                           "\r\n模糊匹配复查文件：" + run.output + ".fuzzy.txt\r\n";
  EXPECT_EQ(run.port.log,
            "资源数量：9\r\n开始 整理资源，使用字典02（翻译记忆）更新字典01 ……\r\n"
            "完全匹配的ENG中，有 1 个在字典02中有多个不同的CHI，取了字典02中的第一个。\r\n"
            "模糊匹配，匹配度95%－99%：1 条\r\n"
            "模糊匹配，匹配度85%－94%：2 条\r\n"
            "模糊匹配，匹配度75%－84%：1 条\r\n"
            "正在保存内存数据到文件中，请等待……\r\n" +
                done);
  EXPECT_EQ(run.port.summaries,
            std::vector<std::string>{
                "结果：读入 9 条，原有翻译 2 条，完全匹配 2 条，模糊匹配 4 条（其中未填入 1 条），未匹配 1 条。\r\n"});
}

// The review file, its CHI mended where the placeholders differed, goes
// back into the output through function 46 by the numbers it carries.
TEST(FuzzyUpdateTest, TheReviewFileMergesBackThrough46) {
  WorkerRun run;
  WriteFileBytes(run.source, ReadFileBytes(kData + "dict01.txt"));
  run.port.dict02 = kData + "memory.txt";
  run.Run(Worker{"45"});
  WorkerRun read;
  read.output = run.output + ".fuzzy.txt";
  std::vector<Entry> review = read.OutputEntries();
  ASSERT_EQ(review.size(), 4u);
  ASSERT_EQ(review[1].eng, "You have %d coins");
  review[1].chi = Gbk("你有%d枚金币");

  WorkerRun merge;
  WriteFileBytes(merge.source, ReadFileBytes(run.output));
  const std::string reviewed = merge.dir.File("reviewed.txt");
  WriteFileBytes(reviewed, DictBytes(review));
  merge.port.dict02 = reviewed;
  merge.Run(Worker{"46"});
  std::vector<Entry> want = run.OutputEntries();
  want[4].chi = Gbk("你有%d枚金币");
  const std::vector<Entry> got = merge.OutputEntries();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(got[i].eng, want[i].eng);
    EXPECT_EQ(got[i].chi, want[i].chi);
    EXPECT_EQ(got[i].remark00, want[i].remark00);
  }
}

TEST(FuzzyUpdateTest, RefusesAMemoryWithoutTranslations) {
  WorkerRun run;
  const std::string memory = run.dir.File("memory.txt");
  WriteFileBytes(memory, DictBytes({{"Open", "", ""}, {"Quit", "", "x"}}));
  run.Run(Worker{"45"}, {{"Open", "", ""}}, memory);
  ASSERT_FALSE(run.port.MessagesWithCaption("错误").empty());
  EXPECT_NE(run.port.MessagesWithCaption("错误")[0].text.find("没有已翻译的资源"), std::string::npos);
  EXPECT_FALSE(FileExists(run.output));
  EXPECT_FALSE(FileExists(run.output + ".fuzzy.txt"));
}

// Both outputs are read again, so neither may pass the load limit: a CHI
// taken many times can make the output far larger than both inputs (the
// limit lowered here to reach it with small files).
TEST(FuzzyUpdateTest, WritesNothingPastTheLoadLimit) {
  WorkerRun run;
  const std::string memory = run.dir.File("memory.txt");
  WriteFileBytes(memory, DictBytes({{"Open", std::string(1000, 'x'), ""}}));
  WriteFileBytes(run.source, DictBytes(std::vector<Entry>(5, {"Open", "", ""})));
  run.port.dict02 = memory;
  FunctionJob limited = kFuzzyUpdate;
  limited.spec.outputLimit = 2000;
  RunJob(run.context, limited);
  ASSERT_EQ(run.port.MessagesWithCaption("错误").size(), 1u);
  EXPECT_NE(run.port.MessagesWithCaption("错误")[0].text.find("超过了字典文件的上限 2000 字节"), std::string::npos);
  EXPECT_FALSE(FileExists(run.output));
  EXPECT_FALSE(FileExists(run.output + ".fuzzy.txt"));
}

// The two files are put in place together or not at all: a review file
// that cannot be written keeps the output from being written too.
TEST(FuzzyUpdateTest, WritesBothFilesOrNeither) {
  WorkerRun run;
  const std::string memory = run.dir.File("memory.txt");
  WriteFileBytes(memory, DictBytes({{"Open file", "x", ""}}));
  std::filesystem::create_directory(run.output + ".fuzzy.txt");
  run.Run(Worker{"45"}, {{"Open files", "", ""}}, memory);
  ASSERT_EQ(run.port.MessagesWithCaption("错误").size(), 1u);
  EXPECT_NE(run.port.MessagesWithCaption("错误")[0].text.find("本次运行的输出文件都没有写入"), std::string::npos);
  EXPECT_FALSE(FileExists(run.output));
}

// The review file's name is refused like the output's when it names a
// source, and then neither is written.
TEST(FuzzyUpdateTest, RefusesAReviewFileThatIsASource) {
  WorkerRun run;
  const std::string memory = run.output + ".fuzzy.txt";
  WriteFileBytes(memory, DictBytes({{"Open", "x", ""}}));
  run.Run(Worker{"45"}, {{"Open", "", ""}}, memory);
  ASSERT_EQ(run.port.MessagesWithCaption("提示").size(), 1u);
  EXPECT_FALSE(FileExists(run.output));
  EXPECT_EQ(ReadFileBytes(memory), DictBytes({{"Open", "x", ""}}));
}

// --- the index against an exhaustive search ---------------------------------

std::vector<uint16_t> CharsOf(std::string_view text) {
  std::vector<uint16_t> chars;
  AppendGbkChars(text, chars);
  return chars;
}

uint32_t Levenshtein(const std::vector<uint16_t>& a, const std::vector<uint16_t>& b) {
  std::vector<uint32_t> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<uint32_t>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    uint32_t diagonal = row[0];
    row[0] = static_cast<uint32_t>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const uint32_t up = row[j];
      row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
      diagonal = up;
    }
  }
  return row[b.size()];
}

// A generator of game-like texts: words from a small list (so that grams
// repeat as in real texts), placeholders, tags and GBK characters.
class Texts {
 public:
  explicit Texts(uint64_t seed) : state_(seed) {}
  uint32_t Below(uint32_t n) {
    state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<uint32_t>((state_ >> 33) % n);
  }
  std::string Word() {
    static const char* const kWords[] = {"the",   "a",     "gold", "sword", "of",       "fire",     "%d",
                                         "%s",    "<b>",   "</b>", "to",    "save",     "game",     "level",
                                         "up",    "you",   "have", "{0}",   "\xD6\xD0", "\xCE\xC4", "press",
                                         "start", "quest", "item", "x",     "new"};
    return kWords[Below(sizeof kWords / sizeof kWords[0])];
  }
  std::string Sentence(uint32_t words) {
    std::string text;
    for (uint32_t k = 0; k < words; ++k) text += (k > 0 ? " " : "") + Word();
    return text;
  }
  // A few edits: words replaced, added or removed, or single bytes changed.
  std::string Changed(std::string text) {
    const uint32_t edits = 1 + Below(3);
    for (uint32_t k = 0; k < edits && !text.empty(); ++k) {
      const uint32_t at = Below(static_cast<uint32_t>(text.size()));
      switch (Below(4)) {
        case 0:
          text.insert(at, " " + Word());
          break;
        case 1:
          text.erase(at, 1 + Below(4));
          break;
        case 2:
          text[at] = static_cast<char>('a' + Below(26));
          break;
        default:
          text.insert(at, 1, static_cast<char>('a' + Below(26)));
      }
    }
    return text;
  }

 private:
  uint64_t state_;
};

struct Expected {
  uint32_t entry = FuzzyIndex::kNone;
  uint32_t similarity = 0;
};

Expected Exhaustive(const std::vector<std::vector<uint16_t>>& memory, const std::vector<std::string>& engs,
                    const std::vector<uint16_t>& query, const std::string& queryEng) {
  Expected best;
  bool bestSame = false;
  for (uint32_t e = 0; e < memory.size(); ++e) {
    const uint32_t m = static_cast<uint32_t>(query.size()), n = static_cast<uint32_t>(memory[e].size());
    // The distance is at least the difference of the lengths; the table is
    // only filled where that allows the threshold.
    if (Similarity(m > n ? m - n : n - m, m, n) < FuzzyIndex::kThreshold) continue;
    const uint32_t similarity = Similarity(Levenshtein(query, memory[e]), m, n);
    if (similarity < FuzzyIndex::kThreshold || similarity < best.similarity) continue;
    const bool same = TokensAgree(queryEng, engs[e]);
    if (best.entry != FuzzyIndex::kNone && similarity == best.similarity && (bestSame || !same)) continue;
    best = {e, similarity};
    bestSame = same;
  }
  return best;
}

TEST(FuzzyIndexTest, AgreesWithAnExhaustiveSearch) {
  Texts texts(2027);
  std::vector<std::string> engs;
  for (int k = 0; k < 1500; ++k) {
    // Mostly short texts, some past one and two machine words of characters.
    const uint32_t words = texts.Below(10) == 0 ? 20 + texts.Below(40) : 1 + texts.Below(8);
    engs.push_back(texts.Sentence(words));
    if (texts.Below(4) == 0) engs.push_back(texts.Changed(engs.back()));
  }
  std::vector<StringDictRes> entries(engs.size());
  std::vector<uint32_t> members;
  std::vector<std::vector<uint16_t>> chars;
  for (uint32_t e = 0; e < engs.size(); ++e) {
    entries[e].eng = engs[e].data();
    entries[e].engLength = static_cast<uint32_t>(engs[e].size());
    chars.push_back(CharsOf(engs[e]));
  }
  // The index holds each text once, as the function gives it the first of
  // equal texts.
  for (uint32_t e = 0; e < engs.size(); ++e)
    if (std::find(engs.begin(), engs.begin() + e, engs[e]) == engs.begin() + e) members.push_back(e);
  std::vector<std::vector<uint16_t>> memberChars;
  std::vector<std::string> memberEngs;
  for (uint32_t e : members) memberChars.push_back(chars[e]), memberEngs.push_back(engs[e]);

  const FuzzyIndex index(entries, members);
  FuzzyIndex::Scratch scratch(index);
  uint32_t matched = 0;
  for (int q = 0; q < 3000; ++q) {
    const std::string query = q % 3 == 2 ? texts.Sentence(1 + texts.Below(12))
                                         : texts.Changed(engs[texts.Below(static_cast<uint32_t>(engs.size()))]);
    // An empty text is only ever equal to one: the exact lookup's case.
    if (query.empty()) continue;
    const std::vector<uint16_t> queryChars = CharsOf(query);
    const FuzzyIndex::Match got =
        index.Best(queryChars, scratch, [&](uint32_t entry) { return TokensAgree(query, engs[entry]); });
    Expected want = Exhaustive(memberChars, memberEngs, queryChars, query);
    if (want.entry != FuzzyIndex::kNone) want.entry = members[want.entry];
    SCOPED_TRACE(query);
    ASSERT_EQ(got.entry, want.entry);
    ASSERT_EQ(got.similarity, want.similarity);
    matched += got.entry != FuzzyIndex::kNone;
  }
  // Enough of both kinds for the comparison to mean something.
  EXPECT_GT(matched, 1000u);
  EXPECT_LT(matched, 2900u);
}

// Texts that are all alike (a few letters among many a's, some with a
// placeholder): every text shares most grams with every query and many tie
// for the best, where the order of the memory and the tokens decide.
TEST(FuzzyIndexTest, AgreesWhereEveryTextIsAlike) {
  Texts texts(3);
  auto alike = [&] {
    std::string text(30, 'a');
    for (int k = 0; k < 3; ++k) text.insert(texts.Below(static_cast<uint32_t>(text.size())), 1, "bcd"[texts.Below(3)]);
    if (texts.Below(3) == 0) text.insert(texts.Below(static_cast<uint32_t>(text.size())), "%d");
    return text;
  };
  std::vector<std::string> engs;
  for (int k = 0; k < 3000; ++k) {
    std::string text = alike();
    if (std::find(engs.begin(), engs.end(), text) == engs.end()) engs.push_back(text);
  }
  std::vector<StringDictRes> entries(engs.size());
  std::vector<uint32_t> members;
  std::vector<std::vector<uint16_t>> chars;
  for (uint32_t e = 0; e < engs.size(); ++e) {
    entries[e].eng = engs[e].data();
    entries[e].engLength = static_cast<uint32_t>(engs[e].size());
    members.push_back(e);
    chars.push_back(CharsOf(engs[e]));
  }
  const FuzzyIndex index(entries, members);
  FuzzyIndex::Scratch scratch(index);
  for (int q = 0; q < 300; ++q) {
    const std::string query = alike() + "x";
    const std::vector<uint16_t> queryChars = CharsOf(query);
    const FuzzyIndex::Match got =
        index.Best(queryChars, scratch, [&](uint32_t entry) { return TokensAgree(query, engs[entry]); });
    const Expected want = Exhaustive(chars, engs, queryChars, query);
    SCOPED_TRACE(query);
    ASSERT_NE(want.entry, FuzzyIndex::kNone);
    ASSERT_EQ(got.entry, want.entry);
    ASSERT_EQ(got.similarity, want.similarity);
  }
}

// A query past the length where the diagonals are tried first: the same
// answer as the table, and the right one of two long neighbours.
TEST(FuzzyIndexTest, FindsTheNeighbourOfALongText) {
  Texts texts(5);
  const std::string near = texts.Sentence(600);
  const std::string far = texts.Sentence(600);
  const std::string query = texts.Changed(texts.Changed(near));
  std::vector<std::string> engs = {far, near};
  std::vector<StringDictRes> entries(engs.size());
  for (size_t e = 0; e < engs.size(); ++e) {
    entries[e].eng = engs[e].data();
    entries[e].engLength = static_cast<uint32_t>(engs[e].size());
  }
  const std::vector<uint32_t> members = {0, 1};
  const FuzzyIndex index(entries, members);
  FuzzyIndex::Scratch scratch(index);
  const std::vector<uint16_t> q = CharsOf(query);
  ASSERT_GT(q.size(), 1024u);
  const FuzzyIndex::Match got = index.Best(q, scratch, [](uint32_t) { return true; });
  EXPECT_EQ(got.entry, 1u);
  const std::vector<uint16_t> n = CharsOf(near);
  EXPECT_EQ(got.similarity,
            Similarity(Levenshtein(q, n), static_cast<uint32_t>(q.size()), static_cast<uint32_t>(n.size())));
}

TEST(EditDistanceTest, AgreesWithTheTableOnLongAndShortTexts) {
  Texts texts(7);
  for (int k = 0; k < 400; ++k) {
    const std::string a = texts.Sentence(1 + texts.Below(k % 4 == 0 ? 80 : 10));
    const std::string b = k % 2 == 0 ? texts.Changed(a) : texts.Sentence(1 + texts.Below(40));
    const std::vector<uint16_t> x = CharsOf(a), y = CharsOf(b);
    const uint32_t want = Levenshtein(x, y);
    const EditDistancePattern pattern(x);
    SCOPED_TRACE(a + " | " + b);
    EXPECT_EQ(pattern.Distance(y, UINT32_MAX - 1), want);
    // A limit below the distance gives a number above the limit.
    if (want > 0) {
      EXPECT_GT(pattern.Distance(y, want - 1), want - 1);
    }
    EXPECT_EQ(pattern.Distance(y, want), want);
    // The diagonals agree, within a limit and past it.
    EXPECT_EQ(DiagonalDistance(x, y, want, UINT64_MAX), want);
    if (want > 0) {
      EXPECT_GT(DiagonalDistance(x, y, want - 1, UINT64_MAX).value(), want - 1);
    }
  }
}

// Long texts that differ in a few places: the diagonals answer within the
// masks' steps, and give up past a budget that is too small.
TEST(EditDistanceTest, DiagonalsOnLongTextsWithFewEdits) {
  Texts texts(11);
  const std::string a = texts.Sentence(3000);
  const std::string b = texts.Changed(texts.Changed(a));
  const std::vector<uint16_t> x = CharsOf(a), y = CharsOf(b);
  const uint32_t want = EditDistancePattern(x).Distance(y, UINT32_MAX - 1);
  ASSERT_GT(want, 0u);
  const uint64_t masksSteps = uint64_t{(x.size() + 63) / 64} * y.size();
  EXPECT_EQ(DiagonalDistance(x, y, static_cast<uint32_t>(x.size()), masksSteps), want);
  EXPECT_FALSE(DiagonalDistance(x, y, static_cast<uint32_t>(x.size()), 10).has_value());
}

}  // namespace
}  // namespace px::test
