// Loading dictionary files: how the bytes of a file become entries, why a
// load fails, and how a path is resolved.

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dict/file_io.h"
#include "dict/format.h"
#include "dict/string_dict.h"
#include "os/file.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

using namespace std::string_literals;
using test::DictBytes;
using test::Entry;
using test::EntryBytes;

// ENG, CHI, Remark00 of one entry.
using Texts = std::array<std::string, 3>;

std::vector<Texts> TextsOf(const PXCStringDict& dict) {
  std::vector<Texts> out;
  for (const StringDictRes& res : dict.View())
    out.push_back({std::string(res.eng, res.engLength), std::string(res.chi, res.chiLength),
                   std::string(res.remark00, res.remark00Length)});
  return out;
}

// Every text must end with a zero byte exactly at its length, because the
// functions use the texts as C strings as well as by length.
::testing::AssertionResult TextsEndAtTheirLength(const PXCStringDict& dict) {
  for (uint32_t i = 0; i < dict.Count(); ++i) {
    const StringDictRes& res = dict[i];
    const std::array<std::pair<const char*, uint32_t>, 3> texts = {
        {{res.eng, res.engLength}, {res.chi, res.chiLength}, {res.remark00, res.remark00Length}}};
    for (const auto& [text, length] : texts) {
      if (text == nullptr) return ::testing::AssertionFailure() << "entry " << i << " has no text";
      if (std::strlen(text) != length)
        return ::testing::AssertionFailure()
               << "entry " << i << ": zero at " << std::strlen(text) << ", length " << length;
    }
  }
  return ::testing::AssertionSuccess();
}

struct LoadResult {
  uint32_t count = 0;
  std::vector<Texts> texts;
  std::string error;
  std::string warnings;
};

// Each case gets a file of its own, so no case sees another's bytes.
LoadResult LoadBytes(const std::string& bytes) {
  test::TempDir dir;
  const std::string path = dir.File("dict.txt");
  test::WriteFileBytes(path, bytes);
  PXCStringDict dict;
  LoadResult result;
  result.count = dict.LoadFromTXTFileA(path.c_str());
  result.texts = TextsOf(dict);
  result.error = dict.LoadError();
  result.warnings = dict.LoadWarnings();
  EXPECT_TRUE(TextsEndAtTheirLength(dict));
  EXPECT_EQ(dict.Count(), result.count);
  return result;
}

// An entry with exactly these bytes between each start marker and its end
// marker, so that a case shows the bytes the reader drops.
std::string RawEntry(const std::string& numberLine, const std::string& eng, const std::string& chi,
                     const std::string& remark) {
  return "\r\nkqmrt_res_No." + numberLine + "\r\n" +  //
         "kqmrt_res_ENG_Start\r\n" + eng + "kqmrt_res_ENG_End\r\n" + "kqmrt_res_CHI_Start\r\n" + chi +
         "kqmrt_res_CHI_End\r\n" + "kqmrt_res_Remark00_Start\r\n" + remark + "kqmrt_res_Remark00_End\r\n";
}

std::string EraseFirst(std::string bytes, std::string_view what, size_t from = 0) {
  const size_t at = bytes.find(what, from);
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) bytes.erase(at, what.size());
  return bytes;
}

std::string DropLast(std::string bytes, size_t n) { return bytes.substr(0, bytes.size() - n); }

// Replaces the first `what` at or after the number marker of entry `number`.
std::string Edit(std::string bytes, unsigned number, std::string_view what, const std::string& with) {
  const size_t at = bytes.find(what, bytes.find(Format("kqmrt_res_No.%08u", number)));
  EXPECT_NE(at, std::string::npos) << what;
  if (at != std::string::npos) bytes.replace(at, what.size(), with);
  return bytes;
}

Texts TextsFrom(const Entry& e) { return {e.eng, e.chi, e.remark00}; }

const Entry kOpen{"Open", "\xB4\xF2\xBF\xAA", ""};
const Entry kTwoLines{"Line one\r\nLine two", "a\r\n\r\nb", "note"};
const Entry kClose{"Close", "\xB9\xD8", "menu"};

struct ParseCase {
  const char* name;
  std::string bytes;
  std::vector<Texts> expected;
};

void ExpectParses(const std::vector<ParseCase>& cases) {
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadResult result = LoadBytes(c.bytes);
    EXPECT_EQ(result.count, c.expected.size());
    EXPECT_EQ(result.texts, c.expected);
    EXPECT_EQ(result.error, "");
  }
}

TEST(DictLoadParse, WrittenFormsReadAlike) {
  const std::vector<Texts> both = {TextsFrom(kOpen), TextsFrom(kTwoLines)};
  ExpectParses({
      {"written form with the tail", DictBytes({kOpen, kTwoLines}), both},
      {"without the tail", "header\r\n" + EntryBytes(0, kOpen) + EntryBytes(1, kTwoLines), both},
      {"last line without its line break", DropLast("header\r\n" + EntryBytes(0, kOpen) + EntryBytes(1, kTwoLines), 2),
       both},
      // Some functions write the line break after each entry instead of before.
      {"line break after each entry",
       "header\r\n" + EntryBytes(0, kOpen).substr(2) + "\r\n" + EntryBytes(1, kTwoLines).substr(2) +
           "\r\n\r\n\r\n\r\nkqmrt_res_All_End\r\n",
       both},
      {"byte-order mark and section markers in the header area",
       "\xEF\xBB\xBF"
       "head\r\nkqmrt_res_ENG_Start\r\nnot an entry\r\nkqmrt_res_ENG_End\r\n" +
           EntryBytes(0, kOpen) + EntryBytes(1, kTwoLines),
       both},
  });
}

TEST(DictLoadParse, SectionTextsDropTheTwoBytesBeforeTheEndMarker) {
  ExpectParses({
      {"end marker right after the start marker, or after one empty line",
       RawEntry("00000000", "", "\r\n", ""),
       {{"", "", ""}}},
      {"the two bytes are dropped whatever they are",
       RawEntry("00000000", "abcXY", "\xB4\xF2\xBF\xAA", "tab\t\n"),
       {{"abc", "\xB4\xF2", "tab"}}},
      {"texts of one, two and three bytes right before the end marker",
       RawEntry("00000000", "a", "ab", "abc"),
       {{"", "", "a"}}},
      {"inner line breaks stay",
       RawEntry("00000000", "one\r\ntwo\r\n", "\r\n\r\n", "x\ny\r\n"),
       {{"one\r\ntwo", "\r\n", "x\ny"}}},
  });
}

TEST(DictLoadParse, EntriesAreNumberedByPosition) {
  ExpectParses({
      {"numbers missing, repeated and out of order",
       "h" + RawEntry("", "A\r\n", "1\r\n", "\r\n") + RawEntry("00000009", "B\r\n", "2\r\n", "\r\n") +
           RawEntry("00000009", "C\r\n", "3\r\n", "\r\n") + RawEntry("x", "D\r\n", "4\r\n", "\r\n"),
       {{"A", "1", ""}, {"B", "2", ""}, {"C", "3", ""}, {"D", "4", ""}}},
      // The entry number marker begins with CR LF, so a first line cannot hold one.
      {"file beginning with kqmrt_res_No.",
       EntryBytes(0, kOpen).substr(2) + EntryBytes(1, kClose),
       {TextsFrom(kClose)}},
      // The search resumes inside the Remark00 end marker, so its own line
      // break can open the next entry.
      {"no empty line between entries",
       "h" + RawEntry("0", "A\r\n", "1\r\n", "\r\n") + RawEntry("1", "B\r\n", "2\r\n", "\r\n").substr(2),
       {{"A", "1", ""}, {"B", "2", ""}}},
      {"entry number marker inside a text",
       "h" + EntryBytes(0, {"see\r\nkqmrt_res_No.00000005\r\nhere", "c", ""}) + EntryBytes(1, kClose),
       {{"see\r\nkqmrt_res_No.00000005\r\nhere", "c", ""}, TextsFrom(kClose)}},
  });
}

TEST(DictLoadParse, MarkersAreFoundBySearch) {
  ExpectParses({
      {"markers inside lines, bytes between entries skipped",
       "h\r\n\r\nkqmrt_res_No.00000000 any words\r\n"
       "lead kqmrt_res_ENG_Start\r\nE\r\nkqmrt_res_ENG_End\r\n"
       "gap kqmrt_res_CHI_Start\r\nC\r\nkqmrt_res_CHI_End\r\n"
       "kqmrt_res_Remark00_Start\r\nR\r\nkqmrt_res_Remark00_End\r\n"
       "junk between entries\r\n" +
           EntryBytes(1, kClose),
       {{"E", "C", "R"}, TextsFrom(kClose)}},
      // The search takes the next entry's marker, so two entries become one.
      {"entry without its CHI start marker merges with the next",
       "h" + EraseFirst(EntryBytes(0, kOpen), "kqmrt_res_CHI_Start\r\n") + EntryBytes(1, kTwoLines) +
           EntryBytes(2, kClose),
       {{kOpen.eng, kTwoLines.chi, kTwoLines.remark00}, TextsFrom(kClose)}},
      {"a text holding an end marker is cut there",
       RawEntry("00000000", "Hello kqmrt_res_ENG_End\r\nWorld\r\n", "C\r\n", "\r\n"),
       {{"Hell", "C", ""}}},
  });
}

TEST(DictLoadParse, ZeroByteEndsTheSearch) {
  ExpectParses({
      {"zero byte between entries hides the rest",
       "h" + EntryBytes(0, kOpen) + "\0"s + EntryBytes(1, kClose),
       {TextsFrom(kOpen)}},
      {"zero byte in the tail", DictBytes({kOpen, kClose}) + "\0junk"s, {TextsFrom(kOpen), TextsFrom(kClose)}},
  });
}

// What a parse passes over is only dropped with a warning: entry number
// markers that an entry runs past (a damaged marker merged entries), and
// bytes other than blanks between sections, between entries and after the
// last one. The entries read stay what they were.
TEST(DictLoadWarnings, PassedMarkersAndStrayBytesAreNamedByEntry) {
  const std::string three = DictBytes({kOpen, kTwoLines, kClose});
  const std::string tail = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  const std::string merged =
      "警告：文件中有3个 kqmrt_res_No. 关键字，读出的资源却只有2条。\r\n"
      "警告：第00000000条资源跨过了1个 kqmrt_res_No. 关键字：可能它的某个关键字损坏，其后的资源被并入了这一条。\r\n";

  // Past the limit the lines stop and a count follows: 22 entries of which
  // every other one runs into the next, and 11 stray lines.
  std::vector<Entry> many = test::NumberedEntries(22);
  std::string manyMerges = DictBytes(many);
  std::string manyStrays = DictBytes(std::vector<Entry>(many.begin(), many.begin() + 11));
  std::string mergeLines = "警告：文件中有22个 kqmrt_res_No. 关键字，读出的资源却只有11条。\r\n";
  std::string strayLines;
  for (unsigned i = 0; i < 11; ++i) {
    manyMerges = Edit(manyMerges, 2 * i, "kqmrt_res_ENG_End", "kqmrt_res_ENG_Emd");
    manyStrays = Edit(manyStrays, i, "kqmrt_res_CHI_Start", "x\r\nkqmrt_res_CHI_Start");
    if (i == 10) break;
    mergeLines += Format(
        "警告：第%08u条资源跨过了1个 kqmrt_res_No. 关键字：可能它的某个关键字损坏，其后的资源被并入了这一条。\r\n", i);
    strayLines += Format("警告：第%08u条资源的 ENG 段与 CHI 段之间有多余的内容，已被忽略。\r\n", i);
  }
  mergeLines += "警告：共有11条资源跨过了 kqmrt_res_No. 关键字，以上只列出前10条。\r\n";
  strayLines += "警告：共有11处多余的内容被忽略，以上只列出前10处。\r\n";

  struct Case {
    const char* name;
    std::string bytes;
    uint32_t count;
    std::string warnings;
  };
  const Case cases[] = {
      {"blanks between sections, between entries and in the tail",
       Edit(Edit(Edit(three, 0, "kqmrt_res_CHI_Start", "\r\n \t\r\nkqmrt_res_CHI_Start"), 1, "\r\nkqmrt_res_No.",
                 "\r\n\r\n  \r\nkqmrt_res_No."),
            2, tail, "\r\n \r\n" + tail + "\r\n\r\n"),
       3, ""},
      {"misspelled ENG end marker", Edit(three, 0, "kqmrt_res_ENG_End", "kqmrt_res_ENG_Emd"), 2, merged},
      {"entry number marker in a text", DictBytes({{"see\r\nkqmrt_res_No.00000005\r\nhere", "c", ""}, kClose}), 2,
       merged},
      // The search for the CHI start marker runs past the stray text too.
      {"misspelled CHI start marker", Edit(three, 0, "kqmrt_res_CHI_Start", "kqmrt_res_CHI_Xtart"), 2,
       merged + "警告：第00000000条资源的 ENG 段与 CHI 段之间有多余的内容，已被忽略。\r\n"},
      {"stray lines between sections and entries",
       Edit(Edit(Edit(three, 0, "\r\nkqmrt_res_No.", "note\r\n\r\nkqmrt_res_No."), 1, "kqmrt_res_CHI_Start",
                 "stray\r\nkqmrt_res_CHI_Start"),
            2, "kqmrt_res_Remark00_Start", "  x kqmrt_res_Remark00_Start"),
       3,
       "警告：第00000000条资源与下一条资源之间有多余的内容，已被忽略。\r\n"
       "警告：第00000001条资源的 ENG 段与 CHI 段之间有多余的内容，已被忽略。\r\n"
       "警告：第00000002条资源的 CHI 段与 Remark00 段之间有多余的内容，已被忽略。\r\n"},
      {"misspelled entry number marker", Edit(three, 1, "kqmrt_res_No.", "kqmrt_res_Mo."), 2,
       "警告：第00000000条资源与下一条资源之间有多余的内容，已被忽略。\r\n"},
      {"misspelled number marker of the last entry", Edit(three, 2, "kqmrt_res_No.", "kqmrt_res_Mo."), 2,
       "警告：最后一条资源（第00000001条）之后有多余的内容，已被忽略。\r\n"},
      {"text after the tail", three + "more\r\n", 3,
       "警告：最后一条资源（第00000002条）之后有多余的内容，已被忽略。\r\n"},
      {"many merged entries", manyMerges, 11, mergeLines},
      {"many stray lines", manyStrays, 11, strayLines},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LoadResult result = LoadBytes(c.bytes);
    EXPECT_EQ(result.count, c.count);
    EXPECT_EQ(result.warnings, c.warnings);
  }
}

// A file of a mebibyte and more is parsed in two halves side by side; the
// entries must be those of one parse from the start, whatever lies at the
// middle.
class DictLoadHalves : public ::testing::Test {
 protected:
  static constexpr unsigned kCount = 8000;  // about 1.3 MB
  void SetUp() override {
    entries = test::NumberedEntries(kCount);
    bytes = DictBytes(entries);
    ASSERT_GT(bytes.size(), 1u << 20);
    // The first entry that begins in the upper half.
    middleEntry =
        static_cast<unsigned>(std::count_if(entries.begin(), entries.end(), [&, at = size_t{0}](const Entry&) mutable {
          at = bytes.find("\r\nkqmrt_res_No.", at + 1);
          return at < bytes.size() / 2;
        }));
    ASSERT_GT(middleEntry, 0u);
    ASSERT_LT(middleEntry, kCount);
  }
  std::vector<Texts> Expected() const {
    std::vector<Texts> out;
    for (const Entry& e : entries) out.push_back(TextsFrom(e));
    return out;
  }
  // Replaces `what` in the entry with this index.
  void Spoil(unsigned index, const std::string& what, const std::string& with) {
    const size_t entryAt = bytes.find(Format("kqmrt_res_No.%08u", index));
    const size_t at = bytes.find(what, entryAt);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, what.size(), with);
  }

  std::vector<Entry> entries;
  std::string bytes;
  unsigned middleEntry = 0;
};

TEST_F(DictLoadHalves, EntriesAreThoseOfOneParse) {
  const LoadResult result = LoadBytes(bytes);
  EXPECT_EQ(result.count, kCount);
  EXPECT_EQ(result.texts, Expected());
  EXPECT_EQ(result.error, "");
}

TEST_F(DictLoadHalves, EntryMergedAcrossTheMiddle) {
  // The entry before the middle loses its CHI start marker (the file keeps
  // its size), so it takes the CHI and Remark00 of the first entry of the
  // upper half.
  Spoil(middleEntry - 1, "kqmrt_res_CHI_Start\r\n", "kqmrt_res_CHI_Xtart\r\n");
  std::vector<Texts> expected = Expected();
  expected[middleEntry - 1] = {entries[middleEntry - 1].eng, entries[middleEntry].chi, ""};
  expected.erase(expected.begin() + middleEntry);
  const LoadResult result = LoadBytes(bytes);
  EXPECT_EQ(result.count, kCount - 1);
  EXPECT_EQ(result.texts, expected);
  EXPECT_EQ(
      result.warnings,
      Format("警告：文件中有%u个 kqmrt_res_No. 关键字，读出的资源却只有%u条。\r\n"
             "警告：第%08u条资源跨过了1个 kqmrt_res_No. 关键字：可能它的某个关键字损坏，其后的资源被并入了这一条。\r\n"
             "警告：第%08u条资源的 ENG 段与 CHI 段之间有多余的内容，已被忽略。\r\n",
             kCount, kCount - 1, middleEntry - 1, middleEntry - 1));
}

TEST_F(DictLoadHalves, FailureAndWarningsCountEntriesFromTheStart) {
  Spoil(1, "kqmrt_res_CHI_Start", "x\r\nkqmrt_res_CHI_Start");
  // Right before the first entry of the upper half, which stays that entry
  // (the middle moves by half as much).
  Spoil(middleEntry - 1, "kqmrt_res_Remark00_End\r\n", "kqmrt_res_Remark00_End\r\nstray\r\n");
  Spoil(kCount - 6, "kqmrt_res_ENG_End", "kqmrt_res_ENG_Emd");  // takes in entry kCount - 5
  Spoil(kCount - 3, Format("eng%06u\r\n", kCount - 3), "kqmrt_res_ENG_End!!");
  const LoadResult result = LoadBytes(bytes);
  EXPECT_EQ(result.count, kCount - 1);
  EXPECT_EQ(
      result.warnings,
      Format("警告：文件中有%u个 kqmrt_res_No. 关键字，读出的资源却只有%u条。\r\n"
             "警告：第%08u条资源跨过了1个 kqmrt_res_No. 关键字：可能它的某个关键字损坏，其后的资源被并入了这一条。\r\n"
             "警告：第00000001条资源的 ENG 段与 CHI 段之间有多余的内容，已被忽略。\r\n"
             "警告：第%08u条资源与下一条资源之间有多余的内容，已被忽略。\r\n"
             "警告：第%08u条资源的ENG部分含有关键字 kqmrt_res_ENG_End，保存后无法原样读回。\r\n",
             kCount, kCount - 1, kCount - 6, middleEntry - 1, kCount - 4));

  Spoil(kCount - 1, "kqmrt_res_Remark00_End\r\n", "kqmrt_res_Remark00_Xnd\r\n");
  EXPECT_EQ(LoadBytes(bytes).error, Format("没有找到 Remark00 段结束关键字，第%u个资源\r\n", kCount - 2));
}

TEST_F(DictLoadHalves, ZeroByteInTheLowerHalfHidesTheUpperHalf) {
  const size_t at = bytes.find(Format("\r\nkqmrt_res_No.%08u", middleEntry / 2));
  bytes.insert(at, 1, '\0');
  const LoadResult result = LoadBytes(bytes);
  std::vector<Texts> expected = Expected();
  expected.resize(middleEntry / 2);
  EXPECT_EQ(result.count, middleEntry / 2);
  EXPECT_EQ(result.texts, expected);
}

TEST(DictLoadFailure, MissingSectionMarkerNamesSectionAndEntry) {
  const std::string threeEntries = DictBytes({kOpen, kTwoLines, kClose});
  const size_t lastEntry = threeEntries.rfind("\r\nkqmrt_res_No.");
  struct Case {
    std::string_view marker;
    const char* error;
  };
  // Removing a marker from the last entry leaves no later one to take.
  const Case cases[] = {
      {"kqmrt_res_ENG_Start\r\n", "没有找到 ENG 段起始关键字，第2个资源\r\n"},
      {"kqmrt_res_ENG_End\r\n", "没有找到 ENG 段结束关键字，第2个资源\r\n"},
      {"kqmrt_res_CHI_Start\r\n", "没有找到 CHI 段起始关键字，第2个资源\r\n"},
      {"kqmrt_res_CHI_End\r\n", "没有找到 CHI 段结束关键字，第2个资源\r\n"},
      {"kqmrt_res_Remark00_Start\r\n", "没有找到 Remark00 段起始关键字，第2个资源\r\n"},
      {"kqmrt_res_Remark00_End\r\n", "没有找到 Remark00 段结束关键字，第2个资源\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.marker);
    const LoadResult result = LoadBytes(EraseFirst(threeEntries, c.marker, lastEntry));
    EXPECT_EQ(result.count, 0u);
    EXPECT_TRUE(result.texts.empty());
    EXPECT_EQ(result.error, c.error);
  }
}

TEST(DictLoadFailure, EntryIndexCountsFromZeroAndZeroByteHidesMarkers) {
  const LoadResult first = LoadBytes(EraseFirst(DictBytes({kOpen}), "kqmrt_res_ENG_Start\r\n"));
  EXPECT_EQ(first.count, 0u);
  EXPECT_EQ(first.error, "没有找到 ENG 段起始关键字，第0个资源\r\n");

  // A zero byte that hides the marker is named as the cause, with its offset.
  const std::string zeroBytes = DictBytes({kOpen, {"b", "x\0y"s, ""}});
  const LoadResult zeroInText = LoadBytes(zeroBytes);
  EXPECT_EQ(zeroInText.count, 0u);
  EXPECT_TRUE(zeroInText.texts.empty());
  EXPECT_EQ(zeroInText.error,
            "读取第1个资源的 CHI 段结束关键字时，在第" + std::to_string(zeroBytes.find('\0')) + "字节处遇到零字节\r\n");
  // A marker that is missing is still called missing, zero byte or not.
  const LoadResult missingBeforeZero = LoadBytes(EraseFirst(DictBytes({kOpen}), "kqmrt_res_CHI_End\r\n") + "\0tail"s);
  EXPECT_EQ(missingBeforeZero.error, "没有找到 CHI 段结束关键字，第0个资源\r\n");
}

// The reason alone is for a message that names the file already; the log
// line adds the path when the reason is about the file itself.
TEST(DictLoadFailure, OwnLinesNameTheCause) {
  std::string lf = DictBytes({kOpen, kClose});
  std::erase(lf, '\r');
  std::string lfSections = DictBytes({kOpen, kClose});
  lfSections = EraseFirst(lfSections, "\r", lfSections.find("kqmrt_res_Remark00_Start", lfSections.rfind("No.")));
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no such file
    const char* reason;
    bool withPath;
  };
  const Case cases[] = {
      {"missing.txt", std::nullopt, "文件不存在", true},
      {"empty.txt", "", "文件为空", true},
      {"lf.txt", lf, "kqmrt_res_No. 关键字前的换行符是 LF，字典文件须用 CR LF 换行", false},
      {"lf-remark.txt", lfSections, "第1个资源的 Remark00 段起始关键字后的换行符是 LF，字典文件须用 CR LF 换行", false},
      // The entry number marker needs the line break before it.
      {"no-crlf.txt", EntryBytes(0, kOpen).substr(2), "没有找到 kqmrt_res_No. 关键字，文件中没有资源", false},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir.File(c.name);
    if (c.bytes) test::WriteFileBytes(path, *c.bytes);
    PXCStringDict dict;
    EXPECT_EQ(dict.LoadFromTXTFileA(path.c_str()), 0u);
    EXPECT_EQ(dict.Count(), 0u);
    EXPECT_EQ(dict.LoadErrorReason(), c.reason);
    EXPECT_EQ(dict.LoadError(), c.reason + (c.withPath ? "：" + path : "") + "\r\n");
  }
  // An empty edit box is no path, not the current folder.
  for (const char* none : {static_cast<const char*>(nullptr), ""}) {
    PXCStringDict dict;
    EXPECT_EQ(dict.LoadFromTXTFileA(none), 0u);
    EXPECT_EQ(dict.LoadErrorReason(), "没有给出文件路径");
    EXPECT_EQ(dict.LoadError(), "没有给出文件路径\r\n");
  }
}

// Writes `size` bytes: spaces, then one entry whose last line has no line
// break and ends at the file's last byte, so only a whole read finds it.
void WriteFileEndingWithEntry(const std::string& path, uint64_t size, const Entry& entry) {
  const std::string tail = DropLast(EntryBytes(0, entry), 2);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  const std::string spaces(1 << 20, ' ');
  for (uint64_t left = size - tail.size(); left > 0;) {
    const uint64_t n = std::min<uint64_t>(left, spaces.size());
    out.write(spaces.data(), static_cast<std::streamsize>(n));
    left -= n;
  }
  out.write(tail.data(), static_cast<std::streamsize>(tail.size()));
  ASSERT_TRUE(out.good());
}

TEST(DictLoadFailure, FileSizeLimitIs200MillionBytes) {
  test::TempDir dir;
  const std::string path = dir.File("big.txt");
  WriteFileEndingWithEntry(path, kMaxDictFileSize, kOpen);
  ASSERT_EQ(std::filesystem::file_size(path), 200'000'000u);
  {
    PXCStringDict dict;
    EXPECT_EQ(dict.LoadFromTXTFileA(path.c_str()), 1u);
    EXPECT_EQ(TextsOf(dict), std::vector<Texts>{TextsFrom(kOpen)});
  }
  std::ofstream(path, std::ios::binary | std::ios::app) << ' ';
  ASSERT_EQ(std::filesystem::file_size(path), 200'000'001u);
  PXCStringDict dict;
  EXPECT_EQ(dict.LoadFromTXTFileA(path.c_str()), 0u);
  EXPECT_EQ(dict.LoadErrorReason(), "文件大于 200000000 字节的上限（200000001 字节）");
  EXPECT_EQ(dict.LoadError(), "文件大于 200000000 字节的上限（200000001 字节）：" + path + "\r\n");
}

TEST(DictLoadStore, TextsAreParsedInPlace) {
  test::TempDir dir;
  const std::string path = dir.File("d.txt");
  const std::string bytes = DictBytes({kOpen, kTwoLines});
  test::WriteFileBytes(path, bytes);
  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(path.c_str()), 2u);
  EXPECT_TRUE(TextsEndAtTheirLength(dict));
  // The CR before each end marker became the terminator; its LF is still
  // there, and the next section follows in the same buffer.
  const StringDictRes& res = dict[1];
  EXPECT_EQ(res.eng[res.engLength + 1], '\n');
  EXPECT_EQ(std::string_view(res.eng + res.engLength + 2, 19), "kqmrt_res_ENG_End\r\n");
  EXPECT_EQ(res.chi, res.eng + res.engLength + 2 + 19 + 21);
  EXPECT_LT(dict[0].remark00, dict[1].eng);
}

TEST(DictLoadStore, LaterLoadReplacesEarlierAndClearsError) {
  test::TempDir dir;
  const std::string three = dir.File("three.txt");
  const std::string one = dir.File("one.txt");
  const std::string bad = dir.File("bad.txt");
  test::WriteFileBytes(three, DictBytes({kOpen, kTwoLines, kClose}));
  test::WriteFileBytes(one, DictBytes({kClose}));
  test::WriteFileBytes(bad, "no entries\r\n");

  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(three.c_str()), 3u);
  ASSERT_EQ(dict.LoadFromTXTFileA(bad.c_str()), 0u);
  EXPECT_EQ(dict.Count(), 0u);
  EXPECT_FALSE(dict.LoadError().empty());
  ASSERT_EQ(dict.LoadFromTXTFileA(one.c_str()), 1u);
  EXPECT_EQ(dict.LoadError(), "");
  EXPECT_EQ(TextsOf(dict), std::vector<Texts>{TextsFrom(kClose)});
  EXPECT_EQ(dict.Path(), one);
}

TEST(DictLoadStore, LoadsManyEntries) {
  const std::vector<Entry> entries = test::NumberedEntries(20000);
  std::vector<Texts> expected;
  for (const Entry& e : entries) expected.push_back(TextsFrom(e));
  const LoadResult result = LoadBytes(DictBytes(entries));
  EXPECT_EQ(result.count, 20000u);
  EXPECT_EQ(result.texts, expected);
}

TEST(DictLoadPath, BareNameIsJoinedToTheCurrentDirectory) {
  test::TempDir dir;
  std::filesystem::create_directory(test::FsPath(dir.File("other")));
  test::WriteFileBytes(dir.File("d.txt"), DictBytes({kOpen}));
  {
    test::ScopedCurrentDir cwd(dir.Path());
    const std::string here = test::Utf8Path(std::filesystem::current_path());
    PXCStringDict dict;
    EXPECT_EQ(dict.LoadFromTXTFileA("d.txt"), 1u);
    EXPECT_EQ(dict.Path(), here + os::Separator() + "d.txt");
  }
  // The name is not looked for anywhere but the current directory.
  test::ScopedCurrentDir cwd(dir.File("other"));
  PXCStringDict dict;
  EXPECT_EQ(dict.LoadFromTXTFileA("d.txt"), 0u);
}

TEST(DictLoadPath, PathWithSlashIsUsedUnchanged) {
  test::TempDir dir;
  std::filesystem::create_directory(test::FsPath(dir.File("sub")));
  test::WriteFileBytes(dir.File("sub/d.txt"), DictBytes({kOpen}));
  test::ScopedCurrentDir cwd(dir.Path());
  for (const std::string& path : {std::string("sub/d.txt"), std::string("./sub/d.txt"), dir.File("sub/d.txt")}) {
    SCOPED_TRACE(path);
    PXCStringDict dict;
    EXPECT_EQ(dict.LoadFromTXTFileA(path.c_str()), 1u);
    EXPECT_EQ(dict.Path(), path);
  }
}

TEST(DictLoadPath, ResolveJoinsOnlyBareNames) {
  test::TempDir dir;
  test::ScopedCurrentDir cwd(dir.Path());
  const std::string here = test::Utf8Path(std::filesystem::current_path());
  struct Case {
    std::string given, resolved;
  };
#ifdef _WIN32
  // Either separator, or a drive letter, names a folder.
  const Case cases[] = {
      {"d.txt", here + "\\d.txt"},          {"a\\b.txt", "a\\b.txt"},
      {"sub/d.txt", "sub/d.txt"},           {"C:d.txt", "C:d.txt"},
      {"Z:\\abs\\d.txt", "Z:\\abs\\d.txt"},
  };
  const std::string root = here.substr(0, 3);  // "C:\"
#else
  const Case cases[] = {
      {"d.txt", here + "/d.txt"},
      {"a\\b.txt", here + "/a\\b.txt"},  // a backslash is part of the name here
      {"sub/d.txt", "sub/d.txt"},
      {"/abs/d.txt", "/abs/d.txt"},
  };
  const std::string root = "/";
#endif
  for (const Case& c : cases) EXPECT_EQ(ResolveDictPath(c.given), c.resolved) << c.given;

  // The root directory's own separator is not doubled.
  test::ScopedCurrentDir inRoot(root);
  EXPECT_EQ(ResolveDictPath("d.txt"), root + "d.txt");
}

TEST(DictLoadPath, LongNestedPathLoads) {
  test::TempDir dir;
  std::string path = dir.Path();
  for (int i = 0; i < 8; ++i) path += "/" + std::string(48, static_cast<char>('a' + i));
  std::filesystem::create_directories(test::FsPath(path));
  path += "/dictionary.txt";
  ASSERT_GT(path.size(), 400u);
  test::WriteFileBytes(path, DictBytes({kOpen, kClose}));
  PXCStringDict dict;
  EXPECT_EQ(dict.LoadFromTXTFileA(path.c_str()), 2u);
  EXPECT_EQ(dict.Path(), path);
  EXPECT_EQ(TextsOf(dict), (std::vector<Texts>{TextsFrom(kOpen), TextsFrom(kClose)}));
}

}  // namespace
}  // namespace px
