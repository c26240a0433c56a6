// The ENG index of functions 04 and 18: its answers whatever its seed, the
// tree that takes the texts whose probes find every slot taken, and texts
// built to collide under the unkeyed hash it once had, through the index
// and through 04 and 18.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "dict/string_dict.h"
#include "dict/two_threads.h"
#include "functions/eng_index.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {
namespace {

// Texts as the store keeps them, each followed by its terminator, and
// entries over them.
class Texts {
 public:
  explicit Texts(const std::vector<std::string>& texts) {
    std::vector<size_t> starts;
    for (const std::string& text : texts) {
      starts.push_back(bytes_.size());
      bytes_ += text;
      bytes_.push_back('\0');
    }
    entries_.resize(texts.size());
    for (size_t k = 0; k < texts.size(); ++k) {
      entries_[k].eng = bytes_.data() + starts[k];
      entries_[k].engLength = static_cast<uint32_t>(texts[k].size());
    }
  }
  std::span<const StringDictRes> Entries() const { return entries_; }
  uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }

 private:
  std::string bytes_;
  std::vector<StringDictRes> entries_;
};

// The first index of each text, as AddOrFind must answer.
std::vector<uint32_t> FirstHolders(const std::vector<std::string>& texts) {
  std::unordered_map<std::string, uint32_t> first;
  std::vector<uint32_t> answers;
  for (uint32_t k = 0; k < texts.size(); ++k) answers.push_back(first.emplace(texts[k], k).first->second);
  return answers;
}

// Checks AddOrFind, Find and FindTagEach on `texts` against the model, and
// that texts never added are missed; returns the index's overflow count.
size_t CheckIndex(const std::vector<std::string>& texts, const std::vector<std::string>& absent, uint64_t seed) {
  const Texts held(texts);
  EngIndex index(held.Entries(), held.Count(), seed);
  const std::vector<uint32_t> want = FirstHolders(texts);
  std::vector<uint32_t> got;
  index.AddOrFindEach(
      0, held.Count(), [](uint32_t) { return true; }, [&](uint32_t, uint32_t answer) { got.push_back(answer); });
  EXPECT_EQ(got, want);

  std::vector<std::string> queries = texts;
  queries.insert(queries.end(), absent.begin(), absent.end());
  auto expected = [&](size_t q) { return q < texts.size() ? want[q] : EngIndex::kNone; };
  for (size_t q = 0; q < queries.size(); ++q) EXPECT_EQ(index.Find(queries[q]), expected(q)) << q;
  // A tag lookup offers the right entry, a sure miss, or another text that
  // Find then tells apart.
  index.FindTagEach(
      0, static_cast<uint32_t>(queries.size()), [&](uint32_t q) { return std::string_view(queries[q]); },
      [&](uint32_t q, uint32_t at, const char* eng) {
        if (at == EngIndex::kNone) {
          EXPECT_EQ(expected(q), EngIndex::kNone) << q;
          EXPECT_EQ(eng, nullptr);
          return;
        }
        EXPECT_EQ(eng, held.Entries()[at].eng);
        if (at != expected(q)) {
          EXPECT_NE(std::string_view(eng), queries[q]) << q;
        }
      });
  return index.Overflowed();
}

// Distinct texts added on two threads at once are found as those added one
// by one; absent texts are not.
TEST(EngIndexTest, DistinctTextsAddedOnTwoThreadsAreFoundAsWhenAddedInTurn) {
  constexpr unsigned kTexts = 50000;
  std::vector<std::string> texts;
  for (unsigned k = 0; k < kTexts; ++k) texts.push_back("text " + std::to_string(k * 2));
  const Texts held(texts);
  EngIndex inTurn(held.Entries(), kTexts);
  for (uint32_t k = 0; k < kTexts; ++k) ASSERT_EQ(inTurn.AddOrFind(k), k);
  EngIndex together(held.Entries(), kTexts);
  InTwoHalves(kTexts, [&](uint32_t begin, uint32_t end) { together.AddDistinct(begin, end); });
  for (unsigned k = 0; k < kTexts * 2; ++k) {
    const std::string text = "text " + std::to_string(k);
    const uint32_t expected = k % 2 == 0 ? k / 2 : EngIndex::kNone;
    ASSERT_EQ(inTurn.Find(text), expected) << text;
    ASSERT_EQ(together.Find(text), expected) << text;
  }
}

// Equal texts spread over the entries, a seed of zero and seeds of every
// bit: the answers are the first holders each time.
TEST(EngIndexTest, AnswersAreTheFirstHoldersWhateverTheSeed) {
  std::vector<std::string> texts, absent;
  for (unsigned k = 0; k < 3000; ++k) texts.push_back("t" + std::to_string(k * 7 % 1000));
  texts.push_back("");
  texts.push_back("a much longer text of more than sixteen bytes, read in rounds");
  texts.push_back("");
  for (unsigned k = 1000; k < 1100; ++k) absent.push_back("t" + std::to_string(k));
  absent.push_back("a much longer text of more than sixteen bytes, read in rounds!");
  for (uint64_t seed : {uint64_t{0}, uint64_t{1}, ~uint64_t{0}, uint64_t{0x8000000000000000}})
    EXPECT_EQ(CheckIndex(texts, absent, seed), 0u) << seed;
}

// Texts whose probes all start at one slot fill the kLongProbe slots from
// there, and the rest go to the tree: they are still found, first holders
// first, by every kind of lookup and by two threads adding at once.
TEST(EngIndexTest, TextsBeyondALongProbeGoToTheTree) {
  constexpr uint64_t kSeed = 42;
  constexpr uint32_t kExpected = 1000;  // 2048 slots
  // Texts that share their first slot under this seed, found by trying.
  std::vector<std::string> crowded;
  {
    const Texts none({});
    const EngIndex hasher(none.Entries(), kExpected, kSeed);
    const uint64_t slot = hasher.HashOf("c0") & 2047;
    for (unsigned k = 0; crowded.size() < 220; ++k) {
      std::string text = "c" + std::to_string(k);
      if ((hasher.HashOf(text) & 2047) == slot) crowded.push_back(std::move(text));
    }
  }
  // Two hundred of them added, each twice, among ordinary texts; twenty
  // never added, whose probes meet no free slot either.
  std::vector<std::string> texts;
  for (unsigned k = 0; k < 200; ++k) {
    texts.push_back(crowded[k]);
    texts.push_back("plain " + std::to_string(k));
  }
  for (unsigned k = 0; k < 200; ++k) texts.push_back(crowded[199 - k]);
  const std::vector<std::string> absent(crowded.begin() + 200, crowded.end());
  const size_t overflowed = CheckIndex(texts, absent, kSeed);
  EXPECT_GE(overflowed, 200 - EngIndex::kLongProbe);
  EXPECT_LE(overflowed, 200u);

  // The distinct ones added on two threads at once.
  std::vector<std::string> distinct(crowded.begin(), crowded.begin() + 200);
  for (unsigned k = 0; k < 600; ++k) distinct.push_back("plain " + std::to_string(k));
  std::sort(distinct.begin(), distinct.end());
  const Texts held(distinct);
  EngIndex together(held.Entries(), held.Count(), kSeed);
  InTwoHalves(held.Count(), [&](uint32_t begin, uint32_t end) { together.AddDistinct(begin, end); });
  EXPECT_GE(together.Overflowed(), 200 - EngIndex::kLongProbe);
  for (uint32_t k = 0; k < held.Count(); ++k) ASSERT_EQ(together.Find(distinct[k]), k) << distinct[k];
  for (const std::string& text : absent) EXPECT_EQ(together.Find(text), EngIndex::kNone) << text;
}

// Two texts whose hashes share the tag and the first slot of a small index
// (one or two entries get sixteen slots): a tag lookup for one offers the
// other, and only Find, comparing the texts, tells them apart.
TEST(EngIndexTest, TextsWithOneTagAreToldApartByFind) {
  constexpr uint64_t kSeed = 7;
  std::string a, b;
  {
    const Texts none({});
    const EngIndex hasher(none.Entries(), 2, kSeed);
    std::unordered_map<uint64_t, std::string> seen;
    for (unsigned k = 0; b.empty(); ++k) {
      std::string text = "key " + std::to_string(k);
      const uint64_t hash = hasher.HashOf(text);
      const auto [it, added] = seen.emplace((hash >> 32) << 4 | (hash & 15), text);
      if (!added) {
        a = it->second;
        b = text;
      }
    }
  }
  const Texts held({a, b});
  EngIndex onlyA(held.Entries(), 2, kSeed);
  ASSERT_EQ(onlyA.AddOrFind(0), 0u);
  const std::string_view lookedUp[] = {b, a};
  std::vector<uint32_t> offered;
  onlyA.FindTagEach(
      0, 2, [&](uint32_t q) { return lookedUp[q]; },
      [&](uint32_t, uint32_t at, const char*) { offered.push_back(at); });
  EXPECT_EQ(offered, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(onlyA.Find(b), EngIndex::kNone);
  EXPECT_EQ(onlyA.Find(a), 0u);
  EngIndex both(held.Entries(), 2, kSeed);
  EXPECT_EQ(both.AddOrFind(0), 0u);
  EXPECT_EQ(both.AddOrFind(1), 1u);
  EXPECT_EQ(both.Find(b), 1u);
  EXPECT_EQ(both.Find(a), 0u);
}

// --- texts built to collide under the unkeyed hash -----------------------------

// The hash the index had before it was keyed, kept here only to show that
// the texts below were built against it.
uint64_t UnkeyedHashOf(std::string_view text) {
  auto read = [](const char* p, size_t bytes) {
    uint64_t word = 0;
    std::memcpy(&word, p, bytes);
    return word;
  };
  auto fold = [](uint64_t a, uint64_t b) {
    __extension__ using Wide = unsigned __int128;
    const Wide product = static_cast<Wide>(a) * b;
    return static_cast<uint64_t>(product) ^ static_cast<uint64_t>(product >> 64);
  };
  constexpr uint64_t kOdd1 = 0xa0761d6478bd642full, kOdd2 = 0xe7037ed1a0b428dbull;
  const char* p = text.data();
  size_t n = text.size();
  uint64_t hash = 0x9e3779b97f4a7c15ull ^ n;
  for (; n > 16; p += 16, n -= 16) hash = fold(read(p, 8) ^ hash ^ kOdd1, read(p + 8, 8) ^ kOdd2);
  uint64_t a = 0, b = 0;
  if (n >= 8) {
    a = read(p, 8);
    b = read(p + n - 8, 8);
  } else if (n >= 4) {
    a = read(p, 4);
    b = read(p + n - 4, 4);
  } else if (n > 0) {
    a = uint64_t{static_cast<unsigned char>(p[0])} << 16 | uint64_t{static_cast<unsigned char>(p[n / 2])} << 8 |
        static_cast<unsigned char>(p[n - 1]);
  }
  return fold(a ^ hash ^ kOdd1, b ^ kOdd2 ^ n);
}

// Texts of 32 bytes: eight that zero the first factor of the unkeyed hash's
// first round (they equal its starting value, which mixes in the length,
// xor its first constant), so that the round's product is zero whatever
// the next eight, which number the text; then a tail that all share. All
// in ascending order.
std::vector<std::string> CraftedTexts(unsigned count) {
  constexpr size_t kLength = 32;
  const uint64_t zeroing = 0x9e3779b97f4a7c15ull ^ kLength ^ 0xa0761d6478bd642full;
  std::string head(8, '\0');
  for (size_t k = 0; k < 8; ++k) head[k] = static_cast<char>(zeroing >> (8 * k) & 0xFF);
  std::vector<std::string> texts;
  for (unsigned k = 0; k < count; ++k) {
    char number[16];
    std::snprintf(number, sizeof number, "%08u", k);
    texts.push_back(head + number + "-the-same-tail-!");
  }
  return texts;
}

TEST(EngIndexTest, TextsOfOneUnkeyedHashAreSpreadByTheKey) {
  const std::vector<std::string> crafted = CraftedTexts(40000);
  for (const std::string& text : crafted) {
    ASSERT_EQ(text.size(), 32u);
    ASSERT_EQ(text.find('\0'), std::string::npos);
    ASSERT_EQ(UnkeyedHashOf(text), UnkeyedHashOf(crafted[0]));
  }
  std::vector<std::string> texts = crafted;
  for (unsigned k = 0; k < 40000; k += 9) texts.push_back(crafted[k]);
  const std::vector<std::string> more = CraftedTexts(40100);
  const std::vector<std::string> absent(more.begin() + 40000, more.end());
  // Under the unkeyed hash all but kLongProbe of them would go to the tree.
  for (uint64_t seed : {uint64_t{1}, uint64_t{2}, uint64_t{3}}) EXPECT_EQ(CheckIndex(texts, absent, seed), 0u) << seed;
}

class CraftedRunTest : public ::testing::Test {
 protected:
  // The entries of the output, as the store reads them back.
  std::vector<Entry> Written() const {
    PXCStringDict dict;
    std::vector<Entry> entries;
    if (dict.LoadFromTXTFileA(output.c_str()) == 0) return entries;
    for (const StringDictRes& res : dict.View())
      entries.push_back({std::string(res.eng, res.engLength), std::string(res.chi, res.chiLength),
                         std::string(res.remark00, res.remark00Length)});
    return entries;
  }
  void Run(const char* number, const std::vector<Entry>& dict01Entries, const std::vector<Entry>& dict02Entries) {
    WriteFileBytes(dict01, DictBytes(dict01Entries));
    if (!dict02Entries.empty()) WriteFileBytes(dict02, DictBytes(dict02Entries));
    port = std::make_unique<ScriptedPort>();
    port->dict01 = dict01;
    port->dict02 = dict02;
    port->savePath = output;
    JobContext context;
    context.port = port.get();
    RunNow(Worker{number}, context);
    ASSERT_EQ(context.outcome.load(), RunOutcome::Completed);
  }

  TempDir dir;
  const std::string dict01 = dir.File("dict01.txt");
  const std::string dict02 = dir.File("dict02.txt");
  const std::string output = dir.File("out.txt");
  std::unique_ptr<ScriptedPort> port;
};

// Function 04 with 40,000 such texts in dictionary 02, in order and out of
// it, looked up in a scattered order among 4,000 it does not hold.
TEST_F(CraftedRunTest, TranslationFindsEachText) {
  const std::vector<std::string> crafted = CraftedTexts(44000);
  std::vector<Entry> lookedUp;
  for (unsigned k = 0; k < 44000; ++k) lookedUp.push_back({crafted[k * 7919 % 44000], "own", "r"});
  std::vector<Entry> ascending;
  for (unsigned k = 0; k < 40000; ++k) ascending.push_back({crafted[k], "c" + std::to_string(k), ""});
  // Reversed, then every tenth text again with another CHI, which loses.
  std::vector<Entry> unsorted(ascending.rbegin(), ascending.rend());
  for (unsigned k = 0; k < 40000; k += 10) unsorted.push_back({crafted[k], "late", ""});

  for (const std::vector<Entry>* dict02Entries : {&ascending, &unsorted}) {
    SCOPED_TRACE(dict02Entries == &ascending ? "ascending" : "unsorted");
    ASSERT_NO_FATAL_FAILURE(Run("04", lookedUp, *dict02Entries));
    const std::vector<Entry> written = Written();
    ASSERT_EQ(written.size(), lookedUp.size());
    for (size_t i = 0; i < written.size(); ++i) {
      const unsigned number = static_cast<unsigned>(i * 7919 % 44000);
      ASSERT_EQ(written[i].eng, lookedUp[i].eng) << i;
      ASSERT_EQ(written[i].chi, number < 40000 ? "c" + std::to_string(number) : "") << i;
    }
    EXPECT_EQ(
        port->summaries,
        std::vector<std::string>{
            "结果：读入 44000 条，翻译 40000 条，未翻译 4000 条，原有CHI被清空 4000 条，被替换为不同的 40000 条。\r\n"});
    EXPECT_EQ(port->log.find("字典02没有按 ENG 排序") != std::string::npos, dict02Entries == &unsorted);
  }
}

// Function 18 with 40,000 such texts, every ninth written again at the end.
TEST_F(CraftedRunTest, DuplicateMarkingMarksEachRepeatedText) {
  const std::vector<std::string> crafted = CraftedTexts(40000);
  std::vector<Entry> entries;
  for (const std::string& text : crafted) entries.push_back({text, "", ""});
  for (unsigned k = 0; k < 40000; k += 9) entries.push_back({crafted[k], "", ""});
  ASSERT_NO_FATAL_FAILURE(Run("18", entries, {}));
  const std::vector<Entry> written = Written();
  ASSERT_EQ(written.size(), entries.size());
  for (size_t i = 0; i < written.size(); ++i) {
    const bool repeated = i >= 40000 || i % 9 == 0;
    ASSERT_EQ(written[i].eng, entries[i].eng) << i;
    ASSERT_EQ(written[i].chi, repeated ? "Alike_" + entries[i].eng : "") << i;
  }
}

}  // namespace
}  // namespace px::test
