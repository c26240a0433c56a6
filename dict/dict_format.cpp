#include "dict/dict_format.h"

#include <cstring>

#include "dict/output_file.h"
#include "dict/string_dict.h"

namespace px {

size_t EntrySize(const StringDictRes& res, uint32_t number) {
  size_t digits = number >= 100'000'000 ? (number >= 1'000'000'000 ? 10 : 9) : 8;
  return kEntryOverhead - 8 + digits + (res.eng ? res.engLength : 0) + (res.chi ? res.chiLength : 0) +
         (res.remark00 ? res.remark00Length : 0);
}

char* ComposeEntry(char* out, uint32_t number, const StringDictRes& res) {
  return ComposeEntryWith(out, number, res, [](char* to, std::string_view text) {
    if (!text.empty()) std::memcpy(to, text.data(), text.size());
    return to + text.size();
  });
}

char* PutEntryNumber(char* out, uint32_t number) {
  if (number < 100'000'000) {
    // The usual eight digits, two at a time: a writer of a million entries
    // spends a good part of its time here otherwise.
    static constexpr char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    const uint32_t high = number / 10'000, low = number % 10'000;
    std::memcpy(out, kPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, kPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, kPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, kPairs + 2 * (low % 100), 2);
    return out + 8;
  }
  char digits[10];
  int n = 0;
  for (uint32_t v = number; v != 0 || n < 8; v /= 10) digits[n++] = static_cast<char>('0' + v % 10);
  while (n > 0) *out++ = digits[--n];
  return out;
}

bool WriteEntry(OutputFile& out, uint32_t number, const StringDictRes& res) {
  char* room = out.Room(EntrySize(res, number));
  if (room == nullptr) return false;
  out.Advance(static_cast<size_t>(ComposeEntry(room, number, res) - room));
  return true;
}

}  // namespace px
