// Ordered lookup over ENG: the byte order, the search by halving, ordered
// insertion and the one-pass sort.

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dict/string_dict.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/temp_dir.h"

namespace px {
namespace {

// Builds the string from the stored length instead of stopping at a zero byte, so a wrong
// engLength shows up as a wrong text.
std::string Eng(const StringDictRes& res) { return std::string(res.eng, res.engLength); }
std::string Chi(const StringDictRes& res) { return std::string(res.chi, res.chiLength); }

std::vector<std::string> EngsOf(const PXCStringDict& dict) {
  std::vector<std::string> out;
  // Each ENG is copied, so the list stays usable when the dictionary changes afterwards.
  for (const StringDictRes& res : dict.View()) out.push_back(Eng(res));
  return out;
}

// The place of an entry that a lookup returned, or -1 for none.
long IndexOf(const PXCStringDict& dict, const StringDictRes* res) {
  // The subtraction counts entries from the start of the table, so the pointer must come from a
  // lookup made after the last change. An older one may point at a place the entries have since
  // shifted away from.
  return res == nullptr ? -1 : static_cast<long>(res - dict.Entries());
}

// The comparison answers 1 for equal texts, 2 when the first sorts before the second and 3 when it
// sorts after. The other tests here rely on these codes when they check the order of neighbours.
TEST(CompareResText, UnsignedBytesShorterPrefixFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 1},
      {"abc", "abc", 1},
      {"ab", "abc", 2},
      {"abc", "ab", 3},
      {"", "a", 2},
      {"B", "a", 2},  // 0x42 < 0x61: case is not folded
      {"a b", "a", 3},
      {"\x7f", "\x80", 2},  // bytes above 0x7F are large, not negative
      {"z", "\xB0\xA1", 2},
      {"\xB0\xA1", "\xB0\xA2", 2},
      {"\xFF", "\x01", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(CompareResText(c.a, c.b), c.expected);
    // Swapping the arguments must swap 2 and 3 and leave 1 alone. 5 - expected does the swap: 5 -
    // 2 = 3 and 5 - 3 = 2.
    EXPECT_EQ(CompareResText(c.b, c.a), c.expected == 1 ? 1 : 5 - c.expected);
  }
}

TEST(FindResByENG, EmptyStoreOrAbsentKeyFindsNothing) {
  PXCStringDict dict;
  EXPECT_EQ(dict.FindResByENG("a"), nullptr);
  EXPECT_EQ(dict.FindResByENG(""), nullptr);
  EXPECT_EQ(dict.FindResByENG(nullptr), nullptr);
  dict.InsertResByENG("a", "", "");
  // Null is asked again with one entry present, because an empty store could answer without
  // looking at the key at all.
  EXPECT_EQ(dict.FindResByENG(nullptr), nullptr);
}

TEST(FindResByENG, EveryEntryFoundAndNoGapMatchesAtEverySize) {
  // Keys k00, k02, k04 ...; the odd ones and the keys before and after all
  // entries lie in the gaps that the halving must not mistake for a find.
  auto key = [](unsigned n) {
    char text[16];
    // Two digits with a leading zero make byte order equal number order. The largest key asked for
    // is 2 * 32 + 1 = 65, so the width is never exceeded.
    std::snprintf(text, sizeof text, "k%02u", n);
    return std::string(text);
  };
  for (unsigned size = 1; size <= 33; ++size) {
    SCOPED_TRACE(size);
    PXCStringDict dict;
    // Keys go in from the largest down, so each insertion lands in front of the earlier ones. For
    // size 3 the order is k04, k02, k00.
    for (unsigned i = 0; i < size; ++i) dict.InsertResByENG(key(2 * (size - 1 - i)).c_str(), "", "");
    ASSERT_EQ(dict.Count(), size);
    for (unsigned i = 0; i < size; ++i) {
      // k(2i) is the i-th smallest key, so its place must be i. For i = 3 the key k06 is at index
      // 3.
      EXPECT_EQ(IndexOf(dict, dict.FindResByENG(key(2 * i).c_str())), static_cast<long>(i)) << key(2 * i);
      // For the last i this key lies past the end of the table, for example k05 when the entries
      // are k00, k02 and k04.
      EXPECT_EQ(dict.FindResByENG(key(2 * i + 1).c_str()), nullptr) << key(2 * i + 1);
    }
    // The first four sort before k00, z sorts after every entry, and k000 falls just behind k00,
    // which is its prefix.
    for (const char* outside : {"", "a", "k", "k0", "k000", "z"})
      EXPECT_EQ(dict.FindResByENG(outside), nullptr) << outside;
  }
}

TEST(FindResByENG, KeyIsTrimmedOnACopy) {
  PXCStringDict dict;
  dict.InsertResByENG("Open", "\xB4\xF2\xBF\xAA", "");
  dict.InsertResByENG("Close", "", "");
  // A writable array, so that a search trimming the caller's buffer in place would be noticed by
  // the comparison further down.
  char key[] = "  Open   ";
  const StringDictRes* found = dict.FindResByENG(key);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Chi(*found), "\xB4\xF2\xBF\xAA");
  EXPECT_STREQ(key, "  Open   ");
  // Only 0x20 is trimmed.
  EXPECT_EQ(dict.FindResByENG("\tOpen"), nullptr);
  EXPECT_EQ(dict.FindResByENG("Open\r\n"), nullptr);
  EXPECT_EQ(dict.FindResByENG("open"), nullptr);
}

TEST(FindResByENG, KeyOfSpacesOnlyLooksForTheEmptyText) {
  PXCStringDict dict;
  dict.InsertResByENG("a", "", "");
  // The spaces trim to an empty key. That is a real text to look for, and it is not found until an
  // entry with an empty ENG exists.
  EXPECT_EQ(dict.FindResByENG("   "), nullptr);
  const StringDictRes* empty = dict.InsertResByENG("  ", "blank", "");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(Eng(*empty), "");
  const StringDictRes* found = dict.FindResByENG("   ");
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(Chi(*found), "blank");
  // The empty text is a prefix of every other, so it takes the first place, ahead of a.
  EXPECT_EQ(IndexOf(dict, found), 0);
}

TEST(FindResByENG, SearchesALoadedStoreAsItStands) {
  test::TempDir dir;
  const std::string path = dir.File("sorted.txt");
  // A loaded store may hold the same ENG more than once; the halving's first
  // meeting decides which one is returned.
  test::WriteFileBytes(path, test::DictBytes({{"Apple", "1", ""},
                                              {"b", "2", ""},
                                              {"b", "3", ""},
                                              {"b", "4", ""},
                                              {"c d", "5", ""}}));
  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(path.c_str()), 5u);
  EXPECT_EQ(IndexOf(dict, dict.FindResByENG("Apple")), 0);
  // The equal entries are at 1, 2 and 3. Halving five entries meets index 2 first and stops there,
  // so neither the first nor the last b is returned.
  EXPECT_EQ(IndexOf(dict, dict.FindResByENG("b")), 2);
  // Only the outer spaces go; the one inside c d is part of the key.
  EXPECT_EQ(IndexOf(dict, dict.FindResByENG(" c d ")), 4);
  EXPECT_EQ(dict.FindResByENG("c"), nullptr);
  EXPECT_EQ(dict.FindResByENG("apple"), nullptr);
}

TEST(InsertResByENG, KeepsOrderAndRefusesASecondEqualEng) {
  PXCStringDict dict;
  // The three keys cover an insertion into an empty store, one at the front and one at the end.
  for (const char* eng : {"b", "a", "c"}) {
    const StringDictRes* res = dict.InsertResByENG(eng, (std::string("chi ") + eng).c_str(), "r");
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(Eng(*res), eng);
  }
  const uint32_t sizeBefore = dict.GetTextSize();
  const StringDictRes* again = dict.InsertResByENG("a", "other", "other");
  // A refused insertion returns the entry already there, not null, so a caller can only tell the
  // two outcomes apart by the count or the texts.
  EXPECT_EQ(IndexOf(dict, again), 0);
  EXPECT_EQ(dict.Count(), 3u);
  // The text size must not include the refused texts either, or it would grow with every
  // duplicate.
  EXPECT_EQ(dict.GetTextSize(), sizeBefore);
  EXPECT_EQ(EngsOf(dict), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(Chi(dict[0]), "chi a");
  EXPECT_STREQ(dict[0].remark00, "r");
  // The refused copy is given back; the next insertion is whole.
  const StringDictRes* d = dict.InsertResByENG("d", "chi d", "");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(Chi(*d), "chi d");
  EXPECT_EQ(Chi(dict[0]), "chi a");
}

TEST(InsertResByENG, TrimsEngOnlyAndMatchesTrimmed) {
  PXCStringDict dict;
  const StringDictRes* res = dict.InsertResByENG("  x y  ", " c ", " r ");
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(Eng(*res), "x y");
  // The length was checked above; this checks that a zero byte follows the trimmed text, so eng
  // can also be read as a C string.
  EXPECT_STREQ(res->eng, "x y");
  EXPECT_EQ(Chi(*res), " c ");
  EXPECT_EQ(std::string(res->remark00, res->remark00Length), " r ");
  EXPECT_EQ(IndexOf(dict, dict.InsertResByENG("x y ", "", "")), 0);
  EXPECT_EQ(dict.Count(), 1u);
  EXPECT_EQ(dict.InsertResByENG(nullptr, "c", "r"), nullptr);
  EXPECT_EQ(dict.Count(), 1u);
}

TEST(InsertResByENG, OrdersByUnsignedBytes) {
  PXCStringDict dict;
  // Eight insertions leave seven entries: the last key trims to a, which is already present, and
  // still returns a non-null entry.
  for (const char* eng : {"\xB0\xA1", "z", "ab", "a", "B", "", "\xB0\xA0", "a "})
    ASSERT_NE(dict.InsertResByENG(eng, "", ""), nullptr) << eng;
  EXPECT_EQ(EngsOf(dict), (std::vector<std::string>{"", "B", "a", "ab", "z", "\xB0\xA0", "\xB0\xA1"}));
}

TEST(InsertResByENG, TextsStayValidWhileTheStoreGrows) {
  // Enough texts for several pool blocks and a long refused duplicate, which
  // needs a block of its own that is given back.
  PXCStringDict dict;
  std::vector<std::pair<const char*, std::string>> chiAddresses;
  const std::string filler(600, 'c');
  for (unsigned i = 0; i < 4000; ++i) {
    // 7919 shares no factor with 4000, so each number from 0 to 3999 comes up exactly once: i = 1
    // gives 3919, i = 2 gives 3838.
    const unsigned n = (i * 7919u) % 4000u;  // a scattered order
    const std::string eng = "e" + std::to_string(n);
    const StringDictRes* res = dict.InsertResByENG(eng.c_str(), (eng + filler).c_str(), eng.c_str());
    ASSERT_NE(res, nullptr);
    // The address of the text is kept, not that of the entry, because an insertion in order shifts
    // the entries behind it.
    chiAddresses.emplace_back(res->chi, eng);
  }
  const std::string big(3 << 20, 'B');
  ASSERT_NE(dict.InsertResByENG(big.c_str(), "big", ""), nullptr);
  // The 3 MiB text starts with B, 0x42, below the e, 0x65, of all the others, so it stands at
  // index 0.
  ASSERT_EQ(IndexOf(dict, dict.InsertResByENG(big.c_str(), "again", "")), 0);
  ASSERT_EQ(dict.Count(), 4001u);

  for (uint32_t i = 1; i < dict.Count(); ++i)
    ASSERT_EQ(CompareResText(dict[i - 1].eng, dict[i].eng), 2) << i;
  for (const auto& [chi, eng] : chiAddresses) {
    const StringDictRes* res = dict.FindResByENG(eng.c_str());
    ASSERT_NE(res, nullptr) << eng;
    // Compares addresses, not contents: the text must still be where it was when its entry was
    // inserted.
    ASSERT_EQ(res->chi, chi) << eng;
    ASSERT_EQ(Chi(*res), eng + filler);
    ASSERT_STREQ(res->remark00, eng.c_str());
  }
  EXPECT_EQ(Chi(*dict.FindResByENG(big.c_str())), "big");
}

TEST(InsertResByENG, InsertsAmongLoadedEntries) {
  test::TempDir dir;
  const std::string path = dir.File("sorted.txt");
  test::WriteFileBytes(path, test::DictBytes({{"a", "1", ""}, {"c", "3", ""}}));
  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(path.c_str()), 2u);
  ASSERT_NE(dict.InsertResByENG("b", "2", ""), nullptr);
  // After b went in, c moved from index 1 to 2. The duplicate finds it there and leaves its CHI at
  // 3, as the rows below show.
  EXPECT_EQ(IndexOf(dict, dict.InsertResByENG("c", "x", "")), 2);
  std::vector<std::array<std::string, 2>> rows;
  for (const StringDictRes& res : dict.View()) rows.push_back({Eng(res), Chi(res)});
  EXPECT_EQ(rows, (std::vector<std::array<std::string, 2>>{{"a", "1"}, {"b", "2"}, {"c", "3"}}));
}

TEST(OrderedSortByENG, SortsInCompareResTextOrderKeepingTexts) {
  test::TempDir dir;
  const std::string path = dir.File("unsorted.txt");
  // Texts that differ only after their eighth byte are in it as well.
  const std::vector<test::Entry> entries = {
      {"b", "1", ""},         {"\xB0\xA1", "2", ""},         {"", "3", ""},
      {"ab", "4", ""},        {"B", "5", ""},                {"a", "6", ""},
      {"abc", "7", ""},       {"\x7f", "8", ""},             {"abcdefgh\xB0", "9", ""},
      {"abcdefghz", "10", ""}, {"abcdefgh", "11", ""},        {"abcdefgh\x01", "12", ""}};
  test::WriteFileBytes(path, test::DictBytes(entries));
  PXCStringDict dict;
  ASSERT_EQ(dict.LoadFromTXTFileA(path.c_str()), entries.size());
  // Holds the addresses of each ENG and CHI pair before the sort, to be matched as pairs
  // afterwards.
  std::vector<std::pair<const char*, const char*>> before;
  for (const StringDictRes& res : dict.View()) before.emplace_back(res.eng, res.chi);

  dict.SortByENG();

  EXPECT_EQ(EngsOf(dict), (std::vector<std::string>{"", "B", "a", "ab", "abc", "abcdefgh", "abcdefgh\x01",
                                                    "abcdefghz", "abcdefgh\xB0", "b", "\x7f", "\xB0\xA1"}));
  for (uint32_t i = 1; i < dict.Count(); ++i) EXPECT_EQ(CompareResText(dict[i - 1].eng, dict[i].eng), 2) << i;
  // Entries move, texts do not: each CHI stays with its ENG.
  for (const StringDictRes& res : dict.View()) {
    const std::pair<const char*, const char*> pair(res.eng, res.chi);
    EXPECT_NE(std::find(before.begin(), before.end(), pair), before.end()) << Eng(res);
  }
  for (const test::Entry& e : entries) {
    const StringDictRes* found = dict.FindResByENG(e.eng.c_str());
    ASSERT_NE(found, nullptr) << e.eng;
    EXPECT_EQ(Chi(*found), e.chi);
  }
}

TEST(OrderedSortByENG, SortsALargeTable) {
  // Large enough for the sort to work on parts of the table at once; half
  // of the texts share their first eight bytes.
  constexpr unsigned kCount = 100000;
  PXCStringDict dict;
  for (unsigned i = 0; i < kCount; ++i) {
    // A full scattered run again, as 7919 shares no factor with 100000. The largest product, 99999
    // * 7919, is below 2^32, so nothing wraps and no ENG repeats.
    const unsigned n = (i * 7919u) % kCount;
    const std::string eng = (n % 2 == 0 ? "same8byt" : "k") + std::to_string(n);
    // Appending adds the entry at the end without regard to order, and the two setters then fill
    // that last entry. The table is therefore unsorted until SortByENG runs.
    dict.AppendRes(kLastRes);
    dict.SetResENG(kLastRes, eng.c_str());
    dict.SetResCHI(kLastRes, ("chi " + eng).c_str());
  }
  dict.SortByENG();
  ASSERT_EQ(dict.Count(), kCount);
  for (uint32_t i = 1; i < kCount; ++i)
    ASSERT_EQ(CompareResText(dict[i - 1].eng, dict[i].eng), 2) << Eng(dict[i - 1]) << " | " << Eng(dict[i]);
  // Each CHI repeats its own ENG, so an entry whose parts were separated by the sort is caught at
  // its index.
  for (uint32_t i = 0; i < kCount; ++i) ASSERT_EQ(Chi(dict[i]), "chi " + Eng(dict[i])) << i;
}

TEST(OrderedSortByENG, SortsWrittenAndBorrowedEntries) {
  // Declared before the dictionary so that it outlives it, since the entry appended below points
  // into this array.
  char borrowed[] = "m";
  PXCStringDict dict;
  for (const char* eng : {"z", "a", "\xC0"}) {
    dict.AppendRes(kLastRes);
    dict.SetResENG(kLastRes, eng);
  }
  // The ENG is the one byte m. CHI and remark both point at the terminating zero with length 0, so
  // they are empty texts.
  dict.AppendResRef({borrowed, borrowed + 1, borrowed + 1, 1, 0, 0});
  dict.SortByENG();
  EXPECT_EQ(EngsOf(dict), (std::vector<std::string>{"a", "m", "z", "\xC0"}));
  // The address is unchanged after the sort, so the borrowed text was neither copied nor moved,
  // only its entry.
  EXPECT_EQ(dict[1].eng, borrowed);
  EXPECT_EQ(IndexOf(dict, dict.FindResByENG("z")), 2);
}

}  // namespace
}  // namespace px
