// pxdict_gen_utf8: writes a dictionary whose texts are UTF-8 and mostly
// Chinese, for the spreadsheet export's benchmark.
//
//   pxdict_gen_utf8 --bytes N [--seed S] OUT
//
// The file never exceeds N bytes. Output depends only on the arguments.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// splitmix64: small and identical everywhere.
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t Next() {
    // The step constant is odd, so the state runs through all 2^64 values before it repeats, and
    // seed 0 works as well as another.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Scales the upper 32 bits of a draw to 0..n-1 without a division: 0x80000000 with n = 100 gives
  // 50. The product of two 32-bit values fits in 64 bits, and n = 0 gives 0.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>(((Next() >> 32) * n) >> 32); }
  // Both ends are included, so Range(2, 3) gives 2 or 3; lo must not exceed hi.
  uint32_t Range(uint32_t lo, uint32_t hi) { return lo + Below(hi - lo + 1); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// Picks the shortest form for the code point, with six payload bits in each trailing byte: U+4E00
// becomes E4 B8 80. Surrogates and values above 0x10FFFF are not filtered, so callers must pass
// real characters.
void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Chinese text over `lines` lines: common hanzi with full-width commas and
// stops, now and then an ASCII token, an XML special or a character GBK
// lacks.
void AppendChinese(std::string& out, Rng& rng, uint32_t chars, uint32_t lines) {
  static const char* const kTokens[] = {"%d", "%s", "HP", "MP", "\"OK\"", "<b>", "A & B", "x2", "\\n"};
  for (uint32_t line = 0; line < lines; ++line) {
    if (line > 0) out += "\r\n";
    // The count is of draws per line, not bytes: a token, a comma and a hanzi each use up one.
    for (uint32_t c = 0; c < chars; ++c) {
      // Out of 1000 draws, on average 30 give tokens, 60 punctuation marks, 2 characters outside
      // GBK and 908 hanzi.
      const uint32_t kind = rng.Below(1000);
      if (kind < 30) {
        out += kTokens[rng.Below(sizeof kTokens / sizeof kTokens[0])];
      } else if (kind < 90) {
        AppendUtf8(out, rng.Chance(70) ? 0xFF0C : 0x3002);  // ， 。
      } else if (kind < 92) {
        AppendUtf8(out, rng.Chance(50) ? 0x00C4 : 0x1F600);  // not in GBK
      } else {
        // The highest draw is 0x51A5, so the last character is U+9FA5.
        AppendUtf8(out, 0x4E00 + rng.Below(0x51A6));  // CJK unified ideographs
      }
    }
  }
}

void AppendEnglish(std::string& out, Rng& rng, uint32_t words) {
  static const char* const kWords[] = {"the",    "sword", "of",   "Gold",  "quest",  "Load",   "Game", "shield",
                                       "dragon", "Save",  "wait", "equip", "reward", "potion", "level"};
  for (uint32_t w = 0; w < words; ++w) {
    if (w > 0) out += ' ';
    out += kWords[rng.Below(sizeof kWords / sizeof kWords[0])];
  }
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t bytes = 0, seed = 1;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--bytes") == 0 && i + 1 < argc) {
      bytes = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (argv[i][0] != '-' && path == nullptr) {
      path = argv[i];
    } else {
      // An unknown option, an option without its value or a second path clears path, which leads
      // to the usage message below.
      path = nullptr;
      break;
    }
  }
  if (bytes == 0 || path == nullptr) {
    std::fprintf(stderr, "usage: pxdict_gen_utf8 --bytes N [--seed S] OUT\n");
    return 2;
  }
  FILE* file = std::fopen(path, "wb");
  if (file == nullptr) {
    std::perror(path);
    return 1;
  }
  static const std::string kTail = "\r\n\r\n\r\nkqmrt_res_All_End\r\n";
  std::string out = "UTF-8 benchmark dictionary\r\n";
  uint64_t written = 0;
  Rng rng(seed);
  std::string entry, eng, chi, remark;
  for (uint32_t number = 0;; ++number) {
    // English and Chinese get the same number of lines, so a multi-line entry has matching line
    // breaks on both sides.
    const uint32_t lines = rng.Chance(5) ? rng.Range(2, 3) : 1;
    eng.clear();
    for (uint32_t line = 0; line < lines; ++line) {
      if (line > 0) eng += "\r\n";
      AppendEnglish(eng, rng, rng.Range(1, 6));
    }
    chi.clear();
    AppendChinese(chi, rng, rng.Range(8, 60), lines);
    remark.clear();
    if (rng.Chance(40)) AppendChinese(remark, rng, rng.Range(2, 10), 1);
    char head[48];
    std::snprintf(head, sizeof head, "\r\nkqmrt_res_No.%08u\r\n", number);
    entry = head;
    entry += "kqmrt_res_ENG_Start\r\n" + eng + "\r\nkqmrt_res_ENG_End\r\nkqmrt_res_CHI_Start\r\n" + chi +
             "\r\nkqmrt_res_CHI_End\r\nkqmrt_res_Remark00_Start\r\n" + remark + "\r\nkqmrt_res_Remark00_End\r\n";
    // Adds up flushed bytes, buffered bytes, this entry and the tail, so the tail still fits after
    // the last accepted entry. The first entry that would pass the limit is dropped and ends the
    // loop.
    if (written + out.size() + entry.size() + kTail.size() > bytes) break;
    out += entry;
    // Flushing above 1 MiB bounds the memory used for a large N; written takes over the count
    // before out is emptied.
    if (out.size() > (1u << 20)) {
      written += std::fwrite(out.data(), 1, out.size(), file);
      out.clear();
    }
  }
  out += kTail;
  written += std::fwrite(out.data(), 1, out.size(), file);
  return std::fclose(file) == 0 ? 0 : 1;
}
