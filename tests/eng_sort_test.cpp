// Sorting by ENG must give exactly the order of CompareResText, with equal
// texts in index order, however long the shared prefixes are.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "dict/string_dict.h"

namespace px::test {
namespace {

std::vector<StringDictRes> Entries(std::vector<std::string>& texts) {
  std::vector<StringDictRes> entries(texts.size());
  for (size_t i = 0; i < texts.size(); ++i) {
    entries[i].eng = texts[i].data();
    entries[i].engLength = static_cast<uint32_t>(texts[i].size());
  }
  return entries;
}

std::vector<uint32_t> ExpectedOrder(const std::vector<std::string>& texts) {
  std::vector<uint32_t> order(texts.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return CompareResText(texts[a].c_str(), texts[b].c_str()) == 2; });
  return order;
}

// The order itself: 1 equal, 2 before, 3 after.
TEST(CompareResText, UnsignedBytesShorterPrefixFirst) {
  struct Case {
    const char* a;
    const char* b;
    int expected;
  };
  const Case cases[] = {
      {"", "", 1},          {"abc", "abc", 1},           {"ab", "abc", 2},    {"abc", "ab", 3}, {"", "a", 2},
      {"B", "a", 2},                              // 0x42 < 0x61: case is not folded
      {"a b", "a", 3},      {"\x7f", "\x80", 2},  // bytes above 0x7F are large, not negative
      {"z", "\xB0\xA1", 2}, {"\xB0\xA1", "\xB0\xA2", 2}, {"\xFF", "\x01", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " | " + c.b);
    EXPECT_EQ(CompareResText(c.a, c.b), c.expected);
    EXPECT_EQ(CompareResText(c.b, c.a), c.expected == 1 ? 1 : 5 - c.expected);
  }
}

TEST(EngSortTest, ChunkBoundariesPrefixesAndHighBytes) {
  std::vector<std::string> texts{"abcdefgh",
                                 "abcdefg",
                                 "abcdefghi",
                                 "abcdefgh",
                                 "abcdefghabcdefgh",
                                 "abcdefghabcdefg",
                                 "abcdefghabcdefgh!",
                                 "B",
                                 "a",
                                 "\xB0\xA1",
                                 "\x7F",
                                 "\x80",
                                 "",
                                 "abcdefghabcdefgh",
                                 "Press the button",
                                 "Press the button now",
                                 "Press the",
                                 "Press",
                                 "abcdefgh"};
  auto entries = Entries(texts);
  std::vector<uint32_t> order(texts.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  SortIndicesByENG(entries, order);
  EXPECT_EQ(order, ExpectedOrder(texts));
}

TEST(EngSortTest, LargeRandomTablesMatchAComparisonSort) {
  // Large enough to be shared between two threads; a small alphabet makes
  // long shared prefixes and many equal texts.
  std::mt19937 random(7);
  const char alphabet[] = {'a', 'b', ' ', '\xA1', '\xFE'};
  std::vector<std::string> texts(200'000);
  for (std::string& text : texts) {
    size_t length = random() % 40;
    for (size_t i = 0; i < length; ++i) text.push_back(alphabet[random() % (i < 20 ? 1 : 5)]);
  }
  auto entries = Entries(texts);
  std::vector<uint32_t> order;
  for (uint32_t i = 0; i < texts.size(); i += 2) order.push_back(i);  // a subset, as function 00 sorts
  std::vector<std::string> subset;
  for (uint32_t i : order) subset.push_back(texts[i]);
  SortIndicesByENG(entries, order);
  std::vector<uint32_t> expected = ExpectedOrder(subset);
  for (uint32_t& i : expected) i *= 2;
  EXPECT_EQ(order, expected);
}

// Texts that share a prefix of a mebibyte: the sort goes eight bytes deeper
// 131,072 times, which must not take a frame of the call stack each time.
TEST(EngSortTest, MebibyteSharedPrefixes) {
  const std::string prefix(1 << 20, 'a');
  std::vector<std::string> texts{prefix + "c", prefix, prefix + "b", prefix, prefix + "c", "a"};
  auto entries = Entries(texts);
  std::vector<uint32_t> order{0, 1, 2, 3, 4, 5};
  SortIndicesByENG(entries, order);
  EXPECT_EQ(order, (std::vector<uint32_t>{5, 1, 3, 2, 0, 4}));
}

TEST(EngSortTest, DroppingRepeatsKeepsTheFirstOfEachText) {
  std::mt19937 random(11);
  std::vector<std::string> texts(5'000);
  for (std::string& text : texts) text = std::string(random() % 20, 'x') + static_cast<char>('a' + random() % 3);
  auto entries = Entries(texts);
  std::vector<uint32_t> order(texts.size());
  for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<std::pair<uint32_t, uint32_t>> dropped;  // (repeat, kept in its place)
  SortIndicesByENG(entries, order, Repeats::DropLater,
                   [&](uint32_t repeat, uint32_t kept) { dropped.emplace_back(repeat, kept); });
  std::vector<uint32_t> expected;
  std::vector<std::pair<uint32_t, uint32_t>> expectedDropped;
  for (uint32_t i : ExpectedOrder(texts)) {
    if (expected.empty() || texts[i] != texts[expected.back()]) {
      expected.push_back(i);
    } else {
      expectedDropped.emplace_back(i, expected.back());
    }
  }
  EXPECT_EQ(order, expected);
  std::sort(dropped.begin(), dropped.end());
  std::sort(expectedDropped.begin(), expectedDropped.end());
  EXPECT_EQ(dropped, expectedDropped);
}

}  // namespace
}  // namespace px::test
