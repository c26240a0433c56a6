// pxdict_fuzzy_bench: the material and the checks of function 45's rows.
//
//   pxdict_fuzzy_bench new-version MEMORY OUT [--changed R] [--new R] [--seed S] [--only-changed N]
//       dictionary 01 made from MEMORY's ENG texts, every CHI empty: a
//       share R of them changed by one or two words (default 0.10), a share
//       of new texts that have no neighbour (default 0.01), the rest as they
//       are. Remark00 says which ("bench:changed", "bench:new"). With
//       --only-changed, only the first N changed entries are written.
//   pxdict_fuzzy_bench po MEMORY DICT01 TM.po NEW.pot
//       the same pairs for msgmerge: MEMORY's translated entries as a PO
//       file (the first of each ENG), DICT01's ENG texts as a template.
//   pxdict_fuzzy_bench mo-pairs DIR MEMORY DICT01
//       real texts: the messages of the gettext catalogs (*.mo) in DIR,
//       their translations turned into GBK; every seventh catalog by name
//       is dictionary 01 (CHI empty, Remark00 "bench:real"), the others the
//       memory.
//   pxdict_fuzzy_bench quality MEMORY DICT01 [--sample N]
//       N changed and N new texts of DICT01 (default 1000) searched through
//       the index and exhaustively (every memory entry's distance), and
//       prints the agreement, the index's cost against the loads, and the
//       cost of a query without a neighbour against one with.
//   pxdict_fuzzy_bench long-text [LENGTH]
//       a long text's distance to itself changed in eight places, by
//       diagonals against the masks alone (default 200,000 characters).
//
// Randomness is the generator's own, so the files depend only on the
// arguments.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dict/byte_rules.h"
#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "functions/edit_distance.h"
#include "functions/eng_index.h"
#include "functions/fuzzy_index.h"
#include "functions/fuzzy_update.h"
#include "functions/gbk_chars.h"

namespace {

using Clock = std::chrono::steady_clock;
double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 1) {}
  uint64_t Next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) * n >> 32); }
  double Unit() { return static_cast<double>(Next() >> 11) * 0x1.0p-53; }

 private:
  uint64_t state_;
};

constexpr const char* kWords[] = {"new",   "old",   "great", "small", "red",    "blue",   "magic", "ancient",
                                  "quick", "heavy", "dark",  "light", "silver", "golden", "iron",  "broken"};

std::string_view EngOf(const px::StringDictRes& res) { return {res.eng, res.engLength}; }

// One or two words of the text replaced, inserted or removed.
std::string ChangedText(std::string_view eng, Rng& rng) {
  std::vector<std::string> words;
  size_t start = 0;
  for (size_t i = 0; i <= eng.size(); ++i) {
    if (i == eng.size() || eng[i] == ' ') {
      words.emplace_back(eng.substr(start, i - start));
      start = i + 1;
    }
  }
  const uint32_t edits = 1 + rng.Below(2);
  for (uint32_t k = 0; k < edits; ++k) {
    const auto at = rng.Below(static_cast<uint32_t>(words.size()));
    const std::string word = kWords[rng.Below(sizeof kWords / sizeof kWords[0])];
    switch (rng.Below(3)) {
      case 0:
        words[at] = word;
        break;
      case 1:
        words.insert(words.begin() + at, word);
        break;
      default:
        if (words.size() > 1)
          words.erase(words.begin() + at);
        else
          words.push_back(word);
    }
  }
  std::string out;
  for (size_t k = 0; k < words.size(); ++k) out += (k > 0 ? " " : "") + words[k];
  return out;
}

// Words of other texts of the memory drawn at random: texts made of the
// same words as the memory's (so their grams are as common), but none of
// them like any one text.
std::string NewText(size_t length, const std::vector<std::string>& pool, Rng& rng) {
  std::string out;
  while (out.size() < std::max<size_t>(length, 12)) {
    if (!out.empty()) out += ' ';
    out += pool[rng.Below(static_cast<uint32_t>(pool.size()))];
  }
  return out;
}

void PutEntry(std::string& out, uint32_t number, std::string_view eng, std::string_view chi, std::string_view remark) {
  char line[32];
  std::snprintf(line, sizeof line, "\r\nkqmrt_res_No.%08u\r\n", number);
  out += line;
  out.append("kqmrt_res_ENG_Start\r\n").append(eng).append("\r\nkqmrt_res_ENG_End\r\n");
  out.append("kqmrt_res_CHI_Start\r\n").append(chi).append("\r\nkqmrt_res_CHI_End\r\n");
  out.append("kqmrt_res_Remark00_Start\r\n").append(remark).append("\r\nkqmrt_res_Remark00_End\r\n");
}

bool WriteFile(const char* path, const std::string& bytes) {
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && ok;
}

bool Load(px::PXCStringDict& dict, const char* path) {
  if (dict.LoadFromTXTFileA(path) != 0) return true;
  std::fprintf(stderr, "pxdict_fuzzy_bench: cannot load %s\n", path);
  return false;
}

int NewVersion(int argc, char** argv) {
  if (argc < 4) return 2;
  double changed = 0.10, fresh = 0.01;
  uint64_t seed = 1;
  uint32_t onlyChanged = 0;
  for (int i = 4; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--changed")
      changed = std::atof(argv[i + 1]);
    else if (arg == "--new")
      fresh = std::atof(argv[i + 1]);
    else if (arg == "--seed")
      seed = std::strtoull(argv[i + 1], nullptr, 10);
    else if (arg == "--only-changed")
      onlyChanged = static_cast<uint32_t>(std::strtoul(argv[i + 1], nullptr, 10));
    else
      return 2;
  }
  px::PXCStringDict memory;
  if (!Load(memory, argv[2])) return 1;
  Rng rng(seed);
  std::vector<std::string> pool;
  for (uint32_t i = 0; i < memory.Count() && pool.size() < 100000; i += 7) {
    const std::string_view eng = EngOf(memory[i]);
    for (size_t start = 0, end; start < eng.size(); start = end + 1) {
      end = std::min(eng.find(' ', start), eng.size());
      if (end > start) pool.emplace_back(eng.substr(start, end - start));
    }
  }
  if (pool.empty()) pool.emplace_back("word");
  std::string out = "pxdict_fuzzy_bench new version\r\n";
  uint32_t written = 0;
  for (uint32_t i = 0; i < memory.Count(); ++i) {
    const std::string_view eng = EngOf(memory[i]);
    const double draw = rng.Unit();
    if (draw < changed && !eng.empty()) {
      PutEntry(out, written++, ChangedText(eng, rng), "", "bench:changed");
      if (onlyChanged != 0 && written == onlyChanged) break;
    } else if (onlyChanged == 0) {
      if (draw < changed + fresh)
        PutEntry(out, written++, NewText(eng.size(), pool, rng), "", "bench:new");
      else
        PutEntry(out, written++, eng, "", "");
    }
  }
  out += "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  return WriteFile(argv[3], out) ? 0 : 1;
}

// A PO string: backslash, quote and line breaks escaped, GBK pairs whole
// (a trail byte may be a backslash).
std::string PoString(std::string_view text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (size_t i = 0; i < text.size(); ++i) {
    if (px::GbkPairAt(bytes, text.size(), i)) {
      out.append(text.substr(i, 2));
      ++i;
    } else if (text[i] == '\\' || text[i] == '"') {
      out += '\\';
      out += text[i];
    } else if (text[i] == '\n') {
      out += "\\n";
    } else if (text[i] == '\r') {
      out += "\\r";
    } else if (text[i] == '\t') {
      out += "\\t";
    } else {
      out += text[i];
    }
  }
  return out + "\"";
}

int Po(int argc, char** argv) {
  if (argc != 6) return 2;
  px::PXCStringDict memory, dict01;
  if (!Load(memory, argv[2]) || !Load(dict01, argv[3])) return 1;
  const std::string header =
      "msgid \"\"\nmsgstr \"\"\n\"Content-Type: text/plain; charset=GBK\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n\n";
  auto write = [&](const px::PXCStringDict& dict, bool translated, const char* path) {
    // msgmerge refuses a file that defines one msgid twice.
    px::EngIndex seen(dict.View(), dict.Count());
    std::string out = header;
    for (uint32_t i = 0; i < dict.Count(); ++i) {
      const px::StringDictRes& res = dict[i];
      if (res.engLength == 0 || (translated && res.chiLength == 0) || seen.AddOrFind(i) != i) continue;
      out += "msgid " + PoString(EngOf(res)) + "\nmsgstr " +
             (translated ? PoString({res.chi, res.chiLength}) : std::string("\"\"")) + "\n\n";
    }
    return WriteFile(path, out);
  };
  return write(memory, true, argv[4]) && write(dict01, false, argv[5]) ? 0 : 1;
}

// The messages of one compiled catalog: (msgid, msgstr) pairs, the
// singular form of each, without a context.
std::vector<std::pair<std::string, std::string>> ReadMo(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::pair<std::string, std::string>> pairs;
  auto word = [&](size_t at) -> uint32_t {
    if (at + 4 > bytes.size()) return 0;
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
  };
  if (word(0) != 0x950412DEu) return pairs;  // only little-endian catalogs
  const uint32_t count = word(8), originals = word(12), translations = word(16);
  auto text = [&](uint32_t table, uint32_t k) {
    const uint32_t length = word(table + 8 * k), offset = word(table + 8 * k + 4);
    if (uint64_t{offset} + length > bytes.size()) return std::string();
    std::string t = bytes.substr(offset, length);
    t = t.substr(0, t.find('\0'));                       // the singular form
    if (t.find('\x04') != std::string::npos) t.clear();  // a message with a context
    return t;
  };
  for (uint32_t k = 0; k < count; ++k) {
    std::string id = text(originals, k), str = text(translations, k);
    if (!id.empty() && !str.empty()) pairs.emplace_back(px::Utf8ToGbk(id), px::Utf8ToGbk(str));
  }
  return pairs;
}

// A catalog's text as a dictionary text: its line breaks as CR LF, and no
// line of it spelling a marker (a message could, in principle).
std::string AsDictText(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '\n')
      out += "\r\n";
    else if (c != '\r')
      out += c;
  }
  return out.find("kqmrt_res_") == std::string::npos ? out : std::string();
}

int MoPairs(int argc, char** argv) {
  if (argc != 5) return 2;
  std::vector<std::filesystem::path> catalogs;
  std::error_code error;
  for (const auto& item : std::filesystem::directory_iterator(argv[2], error))
    if (item.path().extension() == ".mo") catalogs.push_back(item.path());
  std::sort(catalogs.begin(), catalogs.end());
  std::string memory = "pxdict_fuzzy_bench memory\r\n", dict01 = "pxdict_fuzzy_bench new version\r\n";
  uint32_t inMemory = 0, inDict01 = 0;
  for (size_t c = 0; c < catalogs.size(); ++c) {
    for (const auto& [id, str] : ReadMo(catalogs[c])) {
      const std::string eng = AsDictText(id), chi = AsDictText(str);
      if (eng.empty() || chi.empty()) continue;
      if (c % 7 == 3)
        PutEntry(dict01, inDict01++, eng, "", "bench:real");
      else
        PutEntry(memory, inMemory++, eng, chi, "");
    }
  }
  memory += "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  dict01 += "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  std::printf("%zu catalogs: memory %u entries, dictionary 01 %u\n", catalogs.size(), inMemory, inDict01);
  return inDict01 != 0 && WriteFile(argv[3], memory) && WriteFile(argv[4], dict01) ? 0 : 1;
}

int Quality(int argc, char** argv) {
  if (argc < 4) return 2;
  uint32_t sample = 1000;
  if (argc >= 6 && std::string_view(argv[4]) == "--sample") sample = static_cast<uint32_t>(std::atoi(argv[5]));
  px::PXCStringDict memory, dict01;
  const auto loadStart = Clock::now();
  if (!Load(memory, argv[2]) || !Load(dict01, argv[3])) return 1;
  const double loads = SecondsSince(loadStart);

  // The index as the function builds it: the first translated entry of
  // each ENG.
  const auto buildStart = Clock::now();
  px::EngIndex seen(memory.View(), memory.Count());
  std::vector<uint32_t> members;
  for (uint32_t i = 0; i < memory.Count(); ++i)
    if (memory[i].chiLength != 0 && seen.AddOrFind(i) == i) members.push_back(i);
  const double exactBuild = SecondsSince(buildStart);
  const px::FuzzyIndex index(memory.View(), members);
  const double build = SecondsSince(buildStart);

  std::vector<uint32_t> changed, fresh;
  for (uint32_t i = 0; i < dict01.Count(); ++i) {
    const std::string_view remark(dict01[i].remark00, dict01[i].remark00Length);
    if (seen.Find(EngOf(dict01[i])) != px::EngIndex::kNone) continue;
    if ((remark == "bench:changed" || remark == "bench:real") && changed.size() < sample) changed.push_back(i);
    if (remark == "bench:new" && fresh.size() < sample) fresh.push_back(i);
  }
  std::vector<std::vector<uint16_t>> chars(members.size());
  for (size_t k = 0; k < members.size(); ++k) px::AppendGbkChars(EngOf(memory[members[k]]), chars[k]);

  struct Answer {
    uint32_t entry, similarity;
  };
  const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
  // Each query through the index, timed by kind, one thread, so that the
  // two costs compare.
  auto timed = [&](const std::vector<uint32_t>& queries, std::vector<Answer>& answers) {
    px::FuzzyIndex::Scratch scratch(index);
    std::vector<uint16_t> q;
    const auto start = Clock::now();
    for (uint32_t i : queries) {
      q.clear();
      px::AppendGbkChars(EngOf(dict01[i]), q);
      const std::string_view eng = EngOf(dict01[i]);
      const auto match = index.Best(q, scratch, [&](uint32_t e) { return px::TokensAgree(eng, EngOf(memory[e])); });
      answers.push_back({match.entry, match.similarity});
    }
    return queries.empty() ? 0.0 : SecondsSince(start) / static_cast<double>(queries.size());
  };
  std::vector<Answer> changedAnswers, freshAnswers;
  const double perChanged = timed(changed, changedAnswers);
  const double perFresh = timed(fresh, freshAnswers);

  // Exhaustive: every memory entry's distance, on all cores.
  auto exhaustive = [&](uint32_t i) {
    std::vector<uint16_t> q;
    px::AppendGbkChars(EngOf(dict01[i]), q);
    const auto m = static_cast<uint32_t>(q.size());
    const px::EditDistancePattern pattern(q);
    uint32_t best = 0;
    for (const auto& text : chars) {
      const auto n = static_cast<uint32_t>(text.size());
      const uint32_t longer = std::max(m, n);
      const uint32_t limit = px::MostDistanceFor(px::FuzzyIndex::kThreshold, longer);
      const uint32_t d = pattern.Distance(text, limit);
      if (d <= limit) best = std::max(best, px::Similarity(d, m, n));
    }
    return best;
  };
  std::vector<uint32_t> all = changed;
  all.insert(all.end(), fresh.begin(), fresh.end());
  std::vector<Answer> answers = changedAnswers;
  answers.insert(answers.end(), freshAnswers.begin(), freshAnswers.end());
  std::vector<uint32_t> want(all.size());
  std::atomic<size_t> next = 0;
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t k; (k = next++) < all.size();) want[k] = exhaustive(all[k]);
    });
  for (auto& thread : pool) thread.join();
  size_t agree = 0, matched = 0;
  for (size_t k = 0; k < all.size(); ++k) {
    agree += answers[k].similarity == want[k];
    matched += want[k] != 0;
  }
  std::printf("queries: %zu changed, %zu new; %zu with a match of 75 or more\n", changed.size(), fresh.size(), matched);
  std::printf("agreement: %zu of %zu\n", agree, all.size());
  std::printf("misses per query = %.4f\n",
              all.empty() ? 0.0 : 1.0 - static_cast<double>(agree) / static_cast<double>(all.size()));
  std::printf("index build / loads of both = %.2f (exact lookup %.2fs, fuzzy index %.2fs, loads %.2fs, %zu MB)\n",
              build / loads, exactBuild, build - exactBuild, loads, index.Bytes() >> 20);
  std::printf("query without a neighbour / query with one = %.2f (%.1f us, %.1f us)\n",
              perChanged > 0 ? perFresh / perChanged : 0.0, perFresh * 1e6, perChanged * 1e6);
  return 0;
}

// A long text against itself changed in a few places, as a text of a
// whole scene changes between versions: its distance by diagonals against
// the masks alone, at the limit that 75 allows.
int LongText(int argc, char** argv) {
  const uint32_t length = argc >= 3 ? static_cast<uint32_t>(std::atoi(argv[2])) : 200000;
  Rng rng(7);
  std::vector<uint16_t> a, b;
  while (a.size() < length) {
    if (!a.empty()) a.push_back(' ');
    for (const char* c = kWords[rng.Below(16)]; *c != 0; ++c) a.push_back(static_cast<uint8_t>(*c));
  }
  b = a;
  for (int edit = 0; edit < 8; ++edit) b[rng.Below(static_cast<uint32_t>(b.size()))] = 'X';
  const uint32_t limit = px::MostDistanceFor(75, static_cast<uint32_t>(a.size()));
  auto start = Clock::now();
  const std::optional<uint32_t> byDiagonals = px::DiagonalDistance(a, b, limit, UINT64_MAX);
  const double diagonals = SecondsSince(start);
  start = Clock::now();
  const uint32_t byMasks = px::EditDistancePattern(a).Distance(b, limit);
  const double masks = SecondsSince(start);
  if (byDiagonals != byMasks) {
    std::fprintf(stderr, "the two distances differ\n");
    return 1;
  }
  std::printf("long text, diagonals / masks = %.4f (%.4fs, %.3fs, %zu characters, distance %u)\n",
              masks > 0 ? diagonals / masks : 0.0, diagonals, masks, a.size(), byMasks);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc > 1 ? argv[1] : "";
  int status = 2;
  if (command == "new-version")
    status = NewVersion(argc, argv);
  else if (command == "po")
    status = Po(argc, argv);
  else if (command == "mo-pairs")
    status = MoPairs(argc, argv);
  else if (command == "quality")
    status = Quality(argc, argv);
  else if (command == "long-text")
    status = LongText(argc, argv);
  if (status == 2) std::fprintf(stderr, "usage: see the head of bench/fuzzy_bench.cpp\n");
  return status;
}
