// The many-keyword search: whether any keyword occurs in a text, as a plain
// substring search over every keyword would say.

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "dict/keyword_matcher.h"

namespace px {
namespace {

using namespace std::string_literals;

bool AnyByFind(const std::vector<std::string>& keys, std::string_view text) {
  for (const std::string& k : keys)
    if (!k.empty() && text.find(k) != std::string_view::npos) return true;
  return false;
}

KeywordMatcher MatcherOf(const std::vector<std::string>& keys, size_t denseBudget = 1u << 20) {
  std::vector<std::string_view> views(keys.begin(), keys.end());
  return KeywordMatcher(views, denseBudget);
}

TEST(KeywordMatcher, FindsAnyKeywordAsSubstring) {
  struct Case {
    std::vector<std::string> keys;
    std::string text;
    bool found;
  };
  const Case cases[] = {
      {{"he", "she", "his", "hers"}, "ushers", true},
      {{"he", "she", "his", "hers"}, "uhsr", false},
      {{"abcd", "bc"}, "xabcx", true},        // found only through a fail link
      {{"abcd", "bcx"}, "abcx", true},        // the longer path fails over to the shorter
      {{"aab"}, "aaab", true},                // restart after a partial match
      {{"Word"}, "word", false},              // letter case counts
      {{"\xB9\xFA"}, "\xD6\xD0\xB9\xFA", true},  // GBK bytes, high bytes unsigned
      {{"\xFF"}, "a\xFF", true},
      {{"x"}, "", false},
      {{"", "zz"}, "abc", false},             // an empty keyword matches nothing here
      {{"abc", "abc"}, "abc", true},          // repeated keywords
      {{"a\0b"s}, "a\0b"s, true},             // bytes, zero included
      // Keys with the same first eight bytes, given out of order: sorted by
      // the bytes after them too, or "…bb" would hang off a second "…b".
      {{"abcdefghba", "abcdefgha", "abcdefghbb"}, "xabcdefghbbx", true},
      {{"abcdefghba", "abcdefgha", "abcdefghbb"}, "xabcdefghbax", true},
      {{"abcdefgh\0b"s, "abcdefgh\0", "abcdefgh\0c"s}, "abcdefgh\0b"s, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(MatcherOf(c.keys).ContainsAny(c.text), c.found);
  }
}

TEST(KeywordMatcher, EmptyOnlyWithoutNonEmptyKeywords) {
  EXPECT_TRUE(MatcherOf({}).Empty());
  EXPECT_TRUE(MatcherOf({"", ""}).Empty());
  EXPECT_FALSE(MatcherOf({"", "a"}).Empty());
  EXPECT_FALSE(MatcherOf({}).ContainsAny("anything"));
}

TEST(KeywordMatcher, AgreesWithSubstringSearchOnRandomTexts) {
  // A small alphabet makes overlaps, shared prefixes and fail chains common.
  std::mt19937 random(7);
  auto text = [&](size_t maxLength) {
    std::string s(random() % (maxLength + 1), 'a');
    for (char& c : s) c = "ab\x80\xFE"[random() % 4];
    return s;
  };
  // Half the rounds put an eight-byte head, zero byte included, before
  // some keys and texts: keys that share it are ordered by their bytes after
  // it, and "a" must sort before "a\0".
  const std::string head("ab\x80\0\xFE" "aba", 8);
  for (int round = 0; round < 400; ++round) {
    const bool heads = round % 2 == 1;
    auto withHead = [&](std::string s) { return heads && random() % 2 == 0 ? head + s : s; };
    std::vector<std::string> keys;
    const size_t n = 1 + random() % 12;
    for (size_t k = 0; k < n; ++k) keys.push_back(withHead(text(5)));
    if (heads) keys.push_back(head.substr(0, 1 + random() % 8));
    // Full rows for every node, for a few shallow ones (deep nodes then
    // fail over to rows of inner nodes too), or for the root alone.
    const KeywordMatcher dense = MatcherOf(keys);
    const KeywordMatcher partial = MatcherOf(keys, 3 * 5 * sizeof(uint32_t));
    const KeywordMatcher sparse = MatcherOf(keys, 1);
    std::vector<std::string> texts;
    for (int t = 0; t < 20; ++t) texts.push_back(withHead(text(16)));
    for (const std::string& s : texts) {
      ASSERT_EQ(dense.ContainsAny(s), AnyByFind(keys, s)) << "round " << round << " text " << s;
      ASSERT_EQ(partial.ContainsAny(s), AnyByFind(keys, s)) << "round " << round << " text " << s;
      ASSERT_EQ(sparse.ContainsAny(s), AnyByFind(keys, s)) << "round " << round << " text " << s;
    }
    // Many texts at once, in lanes that finish at different times.
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    std::unique_ptr<bool[]> found(new bool[views.size()]);
    for (const KeywordMatcher* matcher : {&dense, &partial, &sparse}) {
      matcher->ContainsAnyOfEach(views, {found.get(), views.size()});
      for (size_t t = 0; t < texts.size(); ++t) ASSERT_EQ(found[t], AnyByFind(keys, texts[t])) << texts[t];
    }
  }
}

TEST(KeywordMatcher, ManyKeywordsAgreeWithSubstringSearch) {
  // A trie of some hundred thousand nodes, with full rows for all of them,
  // for some, or for none; the keys are long enough that the texts' matches
  // end deep in it.
  std::mt19937 random(11);
  auto text = [&](size_t minLength, size_t maxLength) {
    std::string s(minLength + random() % (maxLength - minLength + 1), 'a');
    for (char& c : s) c = "abc\xFE"[random() % 4];
    return s;
  };
  std::vector<std::string> keys;
  for (int k = 0; k < 20000; ++k) keys.push_back(text(8, 10));
  std::vector<std::string> texts;
  for (int t = 0; t < 300; ++t) texts.push_back(text(0, 16));
  for (size_t budget : {size_t{1} << 24, size_t{1} << 14, size_t{1}}) {
    const KeywordMatcher matcher = MatcherOf(keys, budget);
    for (const std::string& s : texts) ASSERT_EQ(matcher.ContainsAny(s), AnyByFind(keys, s)) << budget << " " << s;
  }
}

TEST(KeywordMatcher, LongKeywordsNeedNoDeepStack) {
  const std::string longKey(1 << 20, 'k');
  const KeywordMatcher matcher = MatcherOf({longKey, longKey.substr(1) + "x"});
  EXPECT_TRUE(matcher.ContainsAny("a" + longKey));
  EXPECT_FALSE(matcher.ContainsAny(longKey.substr(2)));
}

}  // namespace
}  // namespace px
