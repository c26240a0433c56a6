// pxdict_mechanism_bench: each mechanism that the core keeps for speed,
// timed here against its plain alternative on the same work, in the same
// process, the sides taking turns round by round (best round kept).
//
//   pxdict_mechanism_bench [--rounds N] DICT KEYWORDS
//
// DICT is the benchmark dictionary, KEYWORDS a dictionary whose ENG texts
// are function 13's keywords. Printed, one line each, "NAME: SECONDS" for every side, so that
// bench/run.sh sets each one against the time of the function that uses it:
//   keywords:        function 13's search (KeywordMatcher on two threads)
//                    against Vectorscan's literal matching and a plain
//                    Aho-Corasick automaton, on the same two threads;
//   index 18 / 04:   EngIndex against boost::unordered_flat_map, for
//                    function 18's first holders (one thread, in order) and
//                    function 04's sorted dictionary 02 and its lookups.
// (The ordered composing is measured on whole runs: pxdict against
// pxdict_compose_alone, see bench/CMakeLists.txt.)
// Every pair of sides must give the same answers; the program fails if not.

#include <hs/hs.h>

#include <algorithm>
#include <atomic>
#include <boost/unordered/unordered_flat_map.hpp>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "dict/keyword_matcher.h"
#include "dict/string_dict.h"
#include "dict/two_threads.h"
#include "functions/eng_index.h"

namespace {

using px::StringDictRes;
using Clock = std::chrono::steady_clock;

std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }

// Times each side once a round, in turn, and keeps each one's best.
class Contest {
 public:
  explicit Contest(int rounds) : rounds_(rounds) {}
  void Side(const char* name, std::function<void()> run) { sides_.push_back({name, std::move(run), 1e300}); }
  void Run() {
    for (int round = 0; round < rounds_; ++round) {
      for (Entry& side : sides_) {
        const Clock::time_point start = Clock::now();
        side.run();
        side.best = std::min(side.best, std::chrono::duration<double>(Clock::now() - start).count());
      }
    }
    for (const Entry& side : sides_) std::printf("%s: %.4f\n", side.name, side.best);
    std::fflush(stdout);
  }

 private:
  struct Entry {
    const char* name;
    std::function<void()> run;
    double best;
  };
  int rounds_;
  std::vector<Entry> sides_;
};

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "pxdict_mechanism_bench: %s\n", what);
  std::exit(1);
}

// --- keyword search -----------------------------------------------------------

// The textbook automaton: a trie whose nodes list their edges, fail links,
// and a flag where a keyword ends at a node or its fail chain.
class PlainAhoCorasick {
 public:
  explicit PlainAhoCorasick(const std::vector<std::string_view>& keywords) {
    nodes_.emplace_back();
    for (std::string_view k : keywords) {
      uint32_t at = 0;
      for (const char c : k) {
        const auto b = static_cast<unsigned char>(c);
        uint32_t child = Child(at, b);
        if (child == 0) {
          child = static_cast<uint32_t>(nodes_.size());
          nodes_[at].edges.push_back({b, child});
          nodes_.emplace_back();
        }
        at = child;
      }
      nodes_[at].ends = true;
    }
    std::vector<uint32_t> queue{0};
    for (size_t head = 0; head < queue.size(); ++head) {
      const uint32_t id = queue[head];
      for (const auto& [b, child] : nodes_[id].edges) {
        uint32_t f = nodes_[id].fail;
        while (id != 0 && f != 0 && Child(f, b) == 0) f = nodes_[f].fail;
        const uint32_t target = id == 0 ? 0 : Child(f, b);
        nodes_[child].fail = target;
        nodes_[child].ends = nodes_[child].ends || nodes_[target].ends;
        queue.push_back(child);
      }
    }
  }
  bool ContainsAny(std::string_view text) const {
    uint32_t at = 0;
    for (const char c : text) {
      const auto b = static_cast<unsigned char>(c);
      uint32_t child;
      while ((child = Child(at, b)) == 0 && at != 0) at = nodes_[at].fail;
      at = child;
      if (nodes_[at].ends) return true;
    }
    return false;
  }

 private:
  struct Node {
    std::vector<std::pair<unsigned char, uint32_t>> edges;
    uint32_t fail = 0;
    bool ends = false;
  };
  uint32_t Child(uint32_t node, unsigned char b) const {
    for (const auto& [eb, child] : nodes_[node].edges)
      if (eb == b) return child;
    return 0;
  }
  std::vector<Node> nodes_;
};

// Vectorscan's literal matching: all keywords in one database, a scan per
// text that stops at the first match.
class VectorscanLiterals {
 public:
  explicit VectorscanLiterals(const std::vector<std::string_view>& keywords) {
    std::vector<const char*> expressions;
    std::vector<size_t> lengths;
    std::vector<unsigned> flags(keywords.size(), HS_FLAG_SINGLEMATCH);
    // Each keyword its own id: one id for all of them makes the compiler
    // take minutes (it merges them into one pattern).
    std::vector<unsigned> ids;
    for (std::string_view k : keywords) {
      ids.push_back(static_cast<unsigned>(ids.size()));
      expressions.push_back(k.data());
      lengths.push_back(k.size());
    }
    hs_compile_error_t* error = nullptr;
    if (hs_compile_lit_multi(expressions.data(), flags.data(), ids.data(), lengths.data(),
                             static_cast<unsigned>(keywords.size()), HS_MODE_BLOCK, nullptr, &database_,
                             &error) != HS_SUCCESS) {
      std::fprintf(stderr, "hs_compile_lit_multi: %s\n", error != nullptr ? error->message : "?");
      Fail("Vectorscan refused the keywords");
    }
  }
  ~VectorscanLiterals() { hs_free_database(database_); }
  VectorscanLiterals(const VectorscanLiterals&) = delete;
  VectorscanLiterals& operator=(const VectorscanLiterals&) = delete;

  const hs_database_t* Database() const { return database_; }

  static bool ContainsAny(const hs_database_t* database, hs_scratch_t* scratch, std::string_view text) {
    bool found = false;
    auto onMatch = [](unsigned, unsigned long long, unsigned long long, unsigned, void* context) {
      *static_cast<bool*>(context) = true;
      return 1;  // stops the scan
    };
    hs_scan(database, text.data(), static_cast<unsigned>(text.size()), 0, scratch, onMatch, &found);
    return found;
  }

 private:
  hs_database_t* database_ = nullptr;
};

std::vector<std::string_view> EngKeywords(const px::PXCStringDict& dict) {
  std::vector<std::string_view> keywords;
  for (const StringDictRes& res : dict.View())
    if (res.engLength != 0) keywords.push_back(EngOf(res));
  return keywords;
}

void KeywordContest(int rounds, const px::PXCStringDict& dict, const px::PXCStringDict& keywordDict) {
  const std::vector<std::string_view> keywords = EngKeywords(keywordDict);
  const uint32_t count = dict.Count();
  std::vector<char> ours(count), vectorscan(count), plain(count);
  Contest contest(rounds);
  // Each side builds its automaton and searches every ENG text on two
  // threads, as function 13 does.
  contest.Side("keywords KeywordMatcher", [&] {
    const px::KeywordMatcher matcher(keywords, px::KeywordMemoryBudget(dict, keywordDict));
    px::InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      matcher.ForEachText(
          begin, end, [&](uint32_t i) { return EngOf(dict[i]); }, [&](uint32_t i, bool found) { ours[i] = found; });
    });
  });
  double compiling = 1e300;  // of Vectorscan's time, its compiler's
  contest.Side("keywords Vectorscan", [&] {
    const Clock::time_point start = Clock::now();
    const VectorscanLiterals literals(keywords);
    compiling = std::min(compiling, std::chrono::duration<double>(Clock::now() - start).count());
    hs_scratch_t* scratch[2] = {};
    if (hs_alloc_scratch(literals.Database(), &scratch[0]) != HS_SUCCESS ||
        hs_clone_scratch(scratch[0], &scratch[1]) != HS_SUCCESS)
      Fail("no Vectorscan scratch");
    std::atomic<unsigned> next = 0;
    px::InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      hs_scratch_t* mine = scratch[next++];
      for (uint32_t i = begin; i < end; ++i)
        vectorscan[i] = VectorscanLiterals::ContainsAny(literals.Database(), mine, EngOf(dict[i]));
    });
    hs_free_scratch(scratch[0]);
    hs_free_scratch(scratch[1]);
  });
  contest.Side("keywords plain Aho-Corasick", [&] {
    const PlainAhoCorasick automaton(keywords);
    px::InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      for (uint32_t i = begin; i < end; ++i) plain[i] = automaton.ContainsAny(EngOf(dict[i]));
    });
  });
  contest.Run();
  std::printf("keywords Vectorscan compiling: %.4f\n", compiling);
  if (ours != vectorscan || ours != plain) Fail("the keyword searches disagree");
  std::printf("keywords: %zu keywords, %lld of %u texts hold one\n", keywords.size(),
              static_cast<long long>(std::count(ours.begin(), ours.end(), 1)), count);
}

// --- the ENG index --------------------------------------------------------------

using FlatMap = boost::unordered_flat_map<std::string_view, uint32_t>;

// Function 18: each entry's first holder, in order, one thread.
void FirstHolderContest(int rounds, const px::PXCStringDict& dict) {
  const uint32_t count = dict.Count();
  uint64_t oursSum = 0, flatSum = 0;
  Contest contest(rounds);
  contest.Side("index 18 EngIndex", [&] {
    px::EngIndex index(dict.View(), count);
    oursSum = 0;
    index.AddOrFindEach(
        0, count, [&](uint32_t i) { return dict[i].engLength != 0; },
        [&](uint32_t i, uint32_t first) { oursSum += first != i ? first : 0; });
  });
  contest.Side("index 18 unordered_flat_map", [&] {
    FlatMap index;
    index.reserve(count);
    flatSum = 0;
    for (uint32_t i = 0; i < count; ++i) {
      if (dict[i].engLength == 0) continue;
      const uint32_t first = index.try_emplace(EngOf(dict[i]), i).first->second;
      flatSum += first != i ? first : 0;
    }
  });
  contest.Run();
  if (oursSum != flatSum) Fail("the first holders disagree");
}

// Function 04: dictionary 02 sorted (distinct texts, built on two threads
// where the index allows), then every ENG of dictionary 01 looked up, on
// two threads.
void SortedLookupContest(int rounds, const px::PXCStringDict& dict) {
  std::vector<StringDictRes> sorted(dict.View().begin(), dict.View().end());
  std::sort(sorted.begin(), sorted.end(),
            [](const StringDictRes& a, const StringDictRes& b) { return EngOf(a) < EngOf(b); });
  sorted.erase(std::unique(sorted.begin(), sorted.end(),
                           [](const StringDictRes& a, const StringDictRes& b) { return EngOf(a) == EngOf(b); }),
               sorted.end());
  const auto sortedCount = static_cast<uint32_t>(sorted.size());
  const std::span<const StringDictRes> dict02(sorted);
  const uint32_t count = dict.Count();
  std::atomic<uint64_t> oursHits = 0, flatHits = 0;
  Contest contest(rounds);
  contest.Side("index 04 EngIndex", [&] {
    px::EngIndex index(dict02, sortedCount);
    px::InTwoHalves(sortedCount, [&](uint32_t begin, uint32_t end) { index.AddDistinct(begin, end); });
    oursHits = 0;
    px::InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      uint64_t hits = 0;
      index.FindTagEach(
          begin, end, [&](uint32_t i) { return EngOf(dict[i]); },
          [&](uint32_t i, uint32_t at, const char*) {
            if (at == px::EngIndex::kNone) return;
            hits += EngOf(dict02[at]) == EngOf(dict[i]) || index.Find(EngOf(dict[i])) != px::EngIndex::kNone;
          });
      oursHits += hits;
    });
  });
  contest.Side("index 04 unordered_flat_map", [&] {
    FlatMap index;
    index.reserve(sortedCount);
    for (uint32_t i = 0; i < sortedCount; ++i) index.emplace(EngOf(dict02[i]), i);
    flatHits = 0;
    px::InTwoHalves(count, [&](uint32_t begin, uint32_t end) {
      uint64_t hits = 0;
      for (uint32_t i = begin; i < end; ++i) hits += index.find(EngOf(dict[i])) != index.end();
      flatHits += hits;
    });
  });
  contest.Run();
  if (oursHits != flatHits) Fail("the lookups disagree");
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<const char*> paths;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else {
      paths.push_back(argv[i]);
    }
  }
  if (rounds < 1 || paths.size() != 2) {
    std::fprintf(stderr, "usage: pxdict_mechanism_bench [--rounds N] DICT KEYWORDS\n");
    return 2;
  }
  px::PXCStringDict dict, keywords;
  if (dict.LoadFromTXTFileA(paths[0]) == 0) Fail("cannot load the dictionary");
  if (keywords.LoadFromTXTFileA(paths[1]) == 0) Fail("cannot load the keywords");
  KeywordContest(rounds, dict, keywords);
  FirstHolderContest(rounds, dict);
  SortedLookupContest(rounds, dict);
  return 0;
}
