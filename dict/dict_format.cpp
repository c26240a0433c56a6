/*
 * Writes dictionary entries as text and checks beforehand that the load could read them back.
 * EntrySize gives the exact byte count, WriteEntry asks the output file for that much room, and
 * ComposeEntry fills it through the shared layout template, so size and layout must change
 * together. Apart from that, FindMarkerCut looks in a text for bytes that would mislead the load,
 * FindMarkerCuts gathers such places over a run of entries, and MarkerCutsMessage turns them into
 * the refusal text. A table indexed by TextSection ties these checks to the entry's fields.
 */
#include "dict/dict_format.h"

#include <cstring>

#include "dict/format.h"
#include "dict/output_file.h"
#include "dict/string_dict.h"

namespace px {

size_t EntrySize(const StringDictRes& res, uint32_t number) {
  size_t digits = number >= 100'000'000 ? (number >= 1'000'000'000 ? 10 : 9) : 8;
  // kEntryOverhead already counts eight digits, hence the minus 8: number 123456789 with no texts
  // takes 161 - 8 + 9 = 162 bytes. A null text counts as empty whatever its length field says, as
  // in ComposeEntryWith.
  return kEntryOverhead - 8 + digits + (res.eng ? res.engLength : 0) + (res.chi ? res.chiLength : 0) +
         (res.remark00 ? res.remark00Length : 0);
}

uint64_t EntriesSize(std::span<const StringDictRes> entries, uint32_t first) {
  // The sum is 64 bits wide because many entries together can pass 4 GB.
  uint64_t size = 0;
  for (size_t k = 0; k < entries.size(); ++k) size += EntrySize(entries[k], first + static_cast<uint32_t>(k));
  return size;
}

char* ComposeEntry(char* out, uint32_t number, const StringDictRes& res) {
  return ComposeEntryWith(out, number, res, [](char* to, std::string_view text) {
    // An entry without a text passes a null pointer here, which memcpy must not get even for zero
    // bytes.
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
    // Both halves stay below 10,000, so each pair index stays below 100: 12345678 splits into 1234
    // and 5678 and is copied as 12, 34, 56, 78.
    const uint32_t high = number / 10'000, low = number % 10'000;
    std::memcpy(out, kPairs + 2 * (high / 100), 2);
    std::memcpy(out + 2, kPairs + 2 * (high % 100), 2);
    std::memcpy(out + 4, kPairs + 2 * (low / 100), 2);
    std::memcpy(out + 6, kPairs + 2 * (low % 100), 2);
    return out + 8;
  }
  // Ten digits hold the largest uint32_t, 4294967295. They come out lowest first and are copied
  // back in reverse.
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

namespace {

struct SectionForm {
  const char* name;
  std::string_view end;
  char* StringDictRes::*text;
  uint32_t StringDictRes::*length;
};
// Indexed by the value of TextSection, so the rows must keep the enum's order.
constexpr SectionForm kSectionForms[] = {
    {"ENG", marker::kEngEnd, &StringDictRes::eng, &StringDictRes::engLength},
    {"CHI", marker::kChiEnd, &StringDictRes::chi, &StringDictRes::chiLength},
    {"Remark00", marker::kRemarkEnd, &StringDictRes::remark00, &StringDictRes::remark00Length},
};
const SectionForm& FormOf(TextSection section) { return kSectionForms[static_cast<size_t>(section)]; }

// The end marker without its line break.
std::string_view MarkerName(TextSection section) {
  const std::string_view end = FormOf(section).end;
  return end.substr(0, end.size() - 2);
}

}  // namespace

const char* SectionName(TextSection section) { return FormOf(section).name; }

std::string_view TextOf(const StringDictRes& res, TextSection section) {
  const SectionForm& form = FormOf(section);
  return {res.*form.text, res.*form.text ? res.*form.length : 0};
}

MarkerCut FindMarkerCut(std::string_view text, TextSection section) {
  constexpr size_t npos = std::string_view::npos;
  // Zero bytes go first because they outrank any marker, even one that stands earlier in the text.
  if (const size_t zero = text.find('\0'); zero != npos) return {MarkerCutKind::ZeroByte, zero};
  // Every marker the load could misread begins with the stem: one search for
  // it clears almost every text, where the three searches below made a
  // writer of a million entries up to a quarter slower.
  if (text.find(marker::kStem) == npos) return {};
  // The load looks for the end marker from the text's first byte on.
  size_t end = text.find(FormOf(section).end);
  // The CR LF written after the text would complete a bare name at its end: "abc" followed by the
  // 17-byte kqmrt_res_ENG_End is cut at 20 - 17 = 3.
  if (end == npos && text.ends_with(MarkerName(section))) end = text.size() - MarkerName(section).size();
  if (end != npos) return {MarkerCutKind::EndMarker, end};
  constexpr std::string_view number = marker::kNumber.substr(2);
  for (size_t at = text.find(number); at != npos; at = text.find(number, at + 1))
    if (at == 0 || (at >= 2 && text[at - 2] == '\r' && text[at - 1] == '\n')) return {MarkerCutKind::NumberMarker, at};
  return {};
}

MarkerCuts FindMarkerCuts(std::span<const StringDictRes> entries, size_t listed) {
  MarkerCuts cuts;
  for (size_t i = 0; i < entries.size(); ++i) {
    for (TextSection section : kSections) {
      const MarkerCut cut = FindMarkerCut(TextOf(entries[i], section), section);
      if (!cut) continue;
      // Only the list stops at `listed`; the count goes on, and MarkerCutsMessage compares the two
      // to tell whether places were left out.
      if (cuts.first.size() < listed) cuts.first.push_back({static_cast<uint32_t>(i), section, cut.kind});
      ++cuts.count;
    }
  }
  return cuts;
}

std::string MarkerCutsMessage(const MarkerCuts& cuts) {
  std::string message;
  for (const MarkerCuts::Place& place : cuts.first) {
    const int entry = static_cast<int>(place.entry);
    const char* section = SectionName(place.section);
    if (place.kind == MarkerCutKind::ZeroByte) {
      message += Format("第%08d条资源的%s部分含有零字节，保存后无法正确读取。\r\n", entry, section);
      continue;
    }
    const std::string_view name =
        place.kind == MarkerCutKind::EndMarker ? MarkerName(place.section) : marker::kNumber.substr(2);
    message += Format("第%08d条资源的%s部分含有字典的标记行 %.*s，保存后无法正确读取。\r\n", entry, section,
                      static_cast<int>(name.size()), name.data());
  }
  if (cuts.count > cuts.first.size())
    message += Format("……\r\n共有%u处资源文本无法正确读取，以上只列出前%u处。没有输出文件！\r\n", cuts.count,
                      static_cast<unsigned>(cuts.first.size()));
  else
    message += Format("共有%u处资源文本无法正确读取，没有输出文件！\r\n", cuts.count);
  return message;
}

}  // namespace px
