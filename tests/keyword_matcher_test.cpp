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

// Long keywords are read from `keys`, which must outlive the matcher.
KeywordMatcher MatcherOf(const std::vector<std::string>& keys, size_t denseBudget = 1u << 20,
                         size_t memoryBytes = SIZE_MAX) {
  std::vector<std::string_view> views(keys.begin(), keys.end());
  return KeywordMatcher(views, memoryBytes, denseBudget);
}

// Memory budgets from none (the automaton one byte deep, every longer
// keyword long) through a few hundred bytes (some depth between) to
// unbounded (every keyword whole in the automaton).
constexpr size_t kBudgets[] = {0, 2000, 4000, SIZE_MAX};

TEST(KeywordMatcher, FindsAnyKeywordAsSubstring) {
  struct Case {
    std::vector<std::string> keys;
    std::string text;
    bool found;
  };
  const Case cases[] = {
      {{"he", "she", "his", "hers"}, "ushers", true},
      {{"he", "she", "his", "hers"}, "uhsr", false},
      {{"abcd", "bc"}, "xabcx", true},           // found only through a fail link
      {{"abcd", "bcx"}, "abcx", true},           // the longer path fails over to the shorter
      {{"aab"}, "aaab", true},                   // restart after a partial match
      {{"Word"}, "word", false},                 // letter case counts
      {{"\xB9\xFA"}, "\xD6\xD0\xB9\xFA", true},  // GBK bytes, high bytes unsigned
      {{"\xFF"}, "a\xFF", true},
      {{"x"}, "", false},
      {{"", "zz"}, "abc", false},     // an empty keyword matches nothing here
      {{"abc", "abc"}, "abc", true},  // repeated keywords
      {{"a\0b"s}, "a\0b"s, true},     // bytes, zero included
      // Keys with the same first eight bytes, given out of order: sorted by
      // the bytes after them too, or "…bb" would hang off a second "…b".
      {{"abcdefghba", "abcdefgha", "abcdefghbb"}, "xabcdefghbbx", true},
      {{"abcdefghba", "abcdefgha", "abcdefghbb"}, "xabcdefghbax", true},
      {{"abcdefgh\0b"s, "abcdefgh\0", "abcdefgh\0c"s}, "abcdefgh\0b"s, true},
      // Keywords longer than the automaton is deep (all but the first byte
      // with no budget): their first bytes match, then the rest must.
      {{"abcdefghijklmnop"}, "xxabcdefghijklmnopxx", true},
      {{"abcdefghijklmnop"}, "xxabcdefghijklmnoXxx", false},
      {{"abcdefghijklmnop"}, "abcdefghijklmno", false},  // the text ends inside it
      {{"abcabcabd"}, "abcabcabcabd", true},             // overlapping partial matches
      {{"aaaaaaab"}, "aaaaaaaaaaaaab", true},
      {{"aaaaaaab"}, "aaaaaaaaaaaaaa", false},
      {{"hello world"}, "hello world", true},  // the keyword is the text
      {{"hello world", "hello"}, "hello", true},
      // A long keyword sharing its first bytes with a short one, or
      // beginning with one (which alone decides).
      {{"abcd", "abcXefghij"}, "zzabcXefghij", true},
      {{"abcd", "abcXefghij"}, "zzabcXefghiz", false},
      {{"abcd", "abcXefghij"}, "zzabcdz", true},
      {{"abc", "abcdefghijk"}, "xxabcx", true},
      // Many long keywords with the same first bytes, found by their ends.
      {{"prefix_alpha_end", "prefix_beta_end", "prefix_gamma_end", "prefix_delta_end", "prefix_"s + "\xFF" + "_end"},
       "a prefix_gamma_end b",
       true},
      {{"prefix_alpha_end", "prefix_beta_end", "prefix_gamma_end", "prefix_delta_end", "prefix_"s + "\xFF" + "_end"},
       "a prefix_\xFF_end",
       true},
      {{"prefix_alpha_end", "prefix_beta_end", "prefix_gamma_end", "prefix_delta_end", "prefix_"s + "\xFF" + "_end"},
       "prefix_alpha_en prefix_beta prefix_gamma_enD prefix_",
       false},
      // The binary search among them starts each comparison after the
      // bytes that the keywords on both sides share with the text, never
      // after more.
      {{"pa", "pbaaa", "pbaab", "pbab", "pbbba"}, "pbbb", false},
      {{"paaa", "pab", "pbaaa", "pbba", "pbbbb"}, "pbaabb", false},
      // A text that repeats what a long keyword repeats: compared place by
      // place each costs the keyword's length, so the search takes over.
      {{std::string(300, 'a') + "b"}, std::string(3000, 'a') + "b", true},
      {{std::string(300, 'a') + "b"}, std::string(3000, 'a') + "c", false},
      {{std::string(300, 'a') + "b"}, std::string(302, 'a') + "b", true},  // taking over where it ends the text
      {{std::string(300, 'a') + "b", std::string(200, 'a') + "c"}, std::string(3000, 'a') + "c", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_EQ(AnyByFind(c.keys, c.text), c.found);
    for (size_t budget : kBudgets)
      EXPECT_EQ(MatcherOf(c.keys, 1u << 20, budget).ContainsAny(c.text), c.found) << budget;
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
  // A third of the rounds put an eight-byte head, zero byte included, before
  // some keys and texts: keys that share it are ordered by their bytes after
  // it, and "a" must sort before "a\0".
  const std::string head = "ab\x80\0\xFE"s + "aba";
  // Another third adds long keys, often a short unit repeated (as in
  // "abababab"), and texts made of keys with a byte changed or not: long
  // keys then begin alike, and their first bytes occur where they do not.
  auto repeated = [&]() {
    const std::string unit = text(3) + "a";
    std::string s;
    while (s.size() < 6 + random() % 30) s += unit;
    return s + text(2);
  };
  for (int round = 0; round < 600; ++round) {
    const bool heads = round % 3 == 1;
    const bool longs = round % 3 == 2;
    auto withHead = [&](std::string s) { return heads && random() % 2 == 0 ? head + s : s; };
    std::vector<std::string> keys;
    const size_t n = 1 + random() % 12;
    for (size_t k = 0; k < n; ++k) keys.push_back(withHead(text(5)));
    if (heads) keys.push_back(head.substr(0, 1 + random() % 8));
    if (longs) {
      keys.resize(random() % 3);
      // Some begin as an earlier one does, so that a text with a key's
      // byte changed falls between keys that share much with it.
      for (size_t k = random() % 10; k-- > 0;) {
        if (!keys.empty() && random() % 2) {
          const std::string& earlier = keys[random() % keys.size()];
          keys.push_back(earlier.substr(0, random() % (earlier.size() + 1)) + text(6));
        } else {
          keys.push_back(random() % 2 ? repeated() : text(40));
        }
      }
    }
    std::vector<std::string> texts;
    for (int t = 0; t < 20; ++t) {
      std::string s = withHead(text(16));
      if (longs) {
        for (int piece = random() % 4; piece-- > 0;) {
          std::string key = keys.empty() ? text(8) : keys[random() % keys.size()];
          if (!key.empty() && random() % 2) key[random() % key.size()] ^= 1;
          s += (random() % 2 ? key + key : key) + text(6);
        }
      }
      texts.push_back(s);
    }
    // Full rows for every node, for a few shallow ones (deep nodes then
    // fail over to rows of inner nodes too), or for the root alone; and the
    // automaton only some bytes deep.
    std::vector<KeywordMatcher> matchers;
    matchers.push_back(MatcherOf(keys));
    matchers.push_back(MatcherOf(keys, 3 * 5 * sizeof(uint32_t)));
    matchers.push_back(MatcherOf(keys, 1));
    for (size_t budget : kBudgets) matchers.push_back(MatcherOf(keys, 1u << 20, budget));
    const std::vector<std::string_view> views(texts.begin(), texts.end());
    std::unique_ptr<bool[]> found(new bool[views.size()]);
    for (size_t m = 0; m < matchers.size(); ++m) {
      for (const std::string& s : texts)
        ASSERT_EQ(matchers[m].ContainsAny(s), AnyByFind(keys, s))
            << "round " << round << " matcher " << m << " text " << s;
      // Many texts at once, in lanes that finish at different times.
      matchers[m].ContainsAnyOfEach(views, {found.get(), views.size()});
      for (size_t t = 0; t < texts.size(); ++t)
        ASSERT_EQ(found[t], AnyByFind(keys, texts[t])) << "round " << round << " matcher " << m << " text " << texts[t];
    }
  }
}

TEST(KeywordMatcher, OccursInAgreesWithFind) {
  // Words that repeat a unit, in texts that repeat it too, are where a
  // search that shifts too far would miss them.
  std::mt19937 random(13);
  auto text = [&](size_t maxLength, size_t letters) {
    std::string s(random() % (maxLength + 1), 'a');
    for (char& c : s) c = "ab\xFE"[random() % letters];
    return s;
  };
  int found = 0;
  for (int round = 0; round < 20000; ++round) {
    const size_t letters = 2 + random() % 2;
    const std::string unit = text(4, letters) + "b";
    std::string word;
    while (word.size() < 1 + random() % 24) word += unit;
    if (random() % 2) word = text(3, letters) + word;
    if (random() % 2) word += text(3, letters);
    if (word.empty()) word = "a";
    std::string haystack;
    while (haystack.size() < random() % 80) haystack += random() % 3 ? unit : text(3, letters);
    if (random() % 3 == 0) haystack.insert(random() % (haystack.size() + 1), word);
    const bool expected = haystack.find(word) != std::string::npos;
    found += expected;
    ASSERT_EQ(OccursIn(haystack, word), expected) << "word " << word << " in " << haystack;
  }
  // Both answers were asked for often.
  EXPECT_GT(found, 2000);
  EXPECT_LT(found, 18000);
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
  const std::vector<std::string> keys{longKey, longKey.substr(1) + "x"};
  for (size_t budget : {size_t{0}, SIZE_MAX}) {
    const KeywordMatcher matcher = MatcherOf(keys, 1u << 20, budget);
    EXPECT_TRUE(matcher.ContainsAny("a" + longKey)) << budget;
    EXPECT_FALSE(matcher.ContainsAny(longKey.substr(2))) << budget;
  }
}

TEST(KeywordMatcher, LongKeywordsTakeTheBudgetNotTheirLength) {
  // Five keywords of a megabyte each, given two megabytes: the automaton
  // holds only their first bytes, and the rest decides.
  std::mt19937 random(17);
  auto bytes = [&](size_t length) {
    std::string s(length, 'a');
    for (char& c : s) c = static_cast<char>('a' + random() % 26);
    return s;
  };
  std::vector<std::string> keys;
  for (int k = 0; k < 5; ++k) keys.push_back(bytes(1 << 20));
  const KeywordMatcher matcher = MatcherOf(keys, 1u << 20, 2u << 20);
  EXPECT_GT(matcher.Depth(), 0u);
  EXPECT_LT(matcher.Depth(), keys[0].size());

  std::string changed = keys[3];
  changed[changed.size() - 1] = changed.back() == 'z' ? 'y' : 'z';
  const std::vector<std::string> texts{
      bytes(1000) + keys[3] + bytes(1000),
      bytes(1000) + changed + bytes(1000),
      keys[2].substr(1),
      keys[1].substr(0, keys[1].size() / 2) + keys[1],
      keys[4] + keys[0].substr(0, keys[0].size() - 1),
  };
  const bool expected[] = {true, false, false, true, true};
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  std::unique_ptr<bool[]> found(new bool[views.size()]);
  matcher.ContainsAnyOfEach(views, {found.get(), views.size()});
  for (size_t t = 0; t < texts.size(); ++t) {
    EXPECT_EQ(matcher.ContainsAny(texts[t]), expected[t]) << t;
    EXPECT_EQ(found[t], expected[t]) << t;
  }
}

TEST(KeywordMatcher, TextsRepeatingALongKeywordCostNoSquare) {
  // Compared place by place, each of the places below would compare most of
  // the keyword; the search that takes over instead reads the text a few
  // times, so the bytes compared stay in proportion to the text.
  const std::vector<std::string> keys{std::string(4096, 'k') + "x", std::string(5000, 'k') + "y"};
  const std::vector<std::string> texts{std::string(1 << 16, 'k'), std::string(1 << 16, 'k') + "y"};
  const KeywordMatcher matcher = MatcherOf(keys, 1u << 20, 0);
  ASSERT_EQ(matcher.Depth(), 1u);
  const std::vector<std::string_view> views(texts.begin(), texts.end());
  bool found[2];
  KeywordMatcher::Memo memo;
  matcher.ContainsAnyOfEach(views, found, memo);
  EXPECT_FALSE(found[0]);
  EXPECT_TRUE(found[1]);
  EXPECT_LT(memo.Compared(), 4 * (texts[0].size() + texts[1].size()));
}

}  // namespace
}  // namespace px
