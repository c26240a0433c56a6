// Loading a dictionary file: one read into one buffer, parsed in place.

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dict/dict_format.h"
#include "dict/file_io.h"
#include "dict/first_places.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"
#include "dict/two_threads.h"
#include "os/file.h"

namespace px {
namespace {

// Bytes after the end of the file that a scan may read: a 16-byte load at
// the terminating zero, or a marker compared there (markers are at most 32
// bytes).
constexpr size_t kScanPadding = 64;

// The one scan of the parse: the first place at or after `p` where the byte
// pair c0 c1 begins, or the first zero byte, whichever comes first. The
// buffer ends with a zero and kScanPadding readable bytes, so the scan always
// stops inside it.
const char* NextPairOrZero(const char* p, char c0, char c1) {
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(c0);
  const __m128i second = _mm_set1_epi8(c1);
  const __m128i zero = _mm_setzero_si128();
  for (;; p += 16) {
    const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 1));
    const __m128i pair = _mm_and_si128(_mm_cmpeq_epi8(here, first), _mm_cmpeq_epi8(next, second));
    const int hits = _mm_movemask_epi8(_mm_or_si128(pair, _mm_cmpeq_epi8(here, zero)));
    if (hits != 0) return p + __builtin_ctz(static_cast<unsigned>(hits));
  }
#else
  while (*p != '\0' && !(p[0] == c0 && p[1] == c1)) ++p;
  return p;
#endif
}

// Whether `needle` (8 to 32 bytes) stands at `p`: two overlapping loads of
// the widest size that fits, compared in place. Always inline: it runs at
// every stop of every search. Inlined with a needle shorter than 16 bytes,
// GCC still checks the 16-byte branch that cannot run for it and warns of a
// read past the needle's array; that warning is off here alone.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#endif
[[gnu::always_inline]] inline bool MarkerAt(const char* p, std::string_view needle) {
  const size_t n = needle.size();
#if defined(__SSE2__)
  if (n >= 16) {
    auto same16 = [&](size_t at) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(needle.data() + at));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(a, b)) == 0xFFFF;
    };
    return same16(0) && same16(n - 16);
  }
#endif
  if (n >= 8) {
    auto same8 = [&](size_t at) {
      uint64_t a, b;
      std::memcpy(&a, p + at, 8);
      std::memcpy(&b, needle.data() + at, 8);
      return a == b;
    };
    return same8(0) && same8(n - 8);
  }
  return std::memcmp(p, needle.data(), n) == 0;
}
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

constexpr std::string_view kNumberTail = marker::kNumber.substr(2);

// The rest of a counting search (see Find) from `p`, its first stop that is
// not the match. Out of line and reached by a tail call, so that Find keeps
// the loop of a leaf function: such stops are rare.
[[gnu::noinline]] char* FindCountingFrom(char* p, std::string_view needle, uint32_t& numbers) {
  for (;;) {
    // The search started behind an entry's number marker, so p[-2] is in
    // the buffer.
    if (MarkerAt(p, kNumberTail) && p[-2] == '\r' && p[-1] == '\n') ++numbers;
    p = const_cast<char*>(NextPairOrZero(p + 1, needle[0], needle[1]));
    if (*p == '\0' || MarkerAt(p, needle)) return p;
  }
}

// A plain forward search that stops at the first zero byte: returns the
// match, or that zero byte when there is none. Every marker begins with the
// pair "kq", which texts hardly ever hold, so nearly every stop of the scan
// is a marker. With `numbers`, the entry number markers that the search
// passes are counted: inside an entry one means a damaged marker merged two
// entries.
char* Find(char* from, std::string_view needle, uint32_t* numbers = nullptr) {
  for (char* p = from;; ++p) {
    p = const_cast<char*>(NextPairOrZero(p, needle[0], needle[1]));
    if (*p == '\0' || MarkerAt(p, needle)) return p;
    if (numbers != nullptr) return FindCountingFrom(p, needle, *numbers);
  }
}

// The entry number marker begins with CR LF, the most common pair of bytes
// in the file; search for its rare tail and check the line break before it.
char* FindNumberMarker(char* from) {
  for (char* p = from;; ++p) {
    p = Find(p, kNumberTail);
    if (*p == '\0') return p;
    if (p - from >= 2 && p[-2] == '\r' && p[-1] == '\n') return p - 2;
  }
}

struct Section {
  std::string_view start;
  std::string_view end;
  const char* name;
  char* StringDictRes::*text;
  uint32_t StringDictRes::*length;
};

const Section kSections[] = {
    {marker::kEngStart, marker::kEngEnd, "ENG", &StringDictRes::eng, &StringDictRes::engLength},
    {marker::kChiStart, marker::kChiEnd, "CHI", &StringDictRes::chi, &StringDictRes::chiLength},
    {marker::kRemarkStart, marker::kRemarkEnd, "Remark00", &StringDictRes::remark00, &StringDictRes::remark00Length},
};

bool ReadRange(int fd, char* out, uint64_t offset, uint64_t length) {
  uint64_t done = 0;
  while (done < length) {
    int64_t n = os::ReadAt(fd, out + done, static_cast<size_t>(length - done), offset + done);
    if (n <= 0) return false;
    done += static_cast<uint64_t>(n);
  }
  return true;
}

// A big file is read in two halves side by side: most of the cost is the
// kernel filling fresh pages, which two cores do in half the time.
bool ReadWhole(int fd, char* out, uint64_t size) {
  constexpr uint64_t kSplitFrom = 32u << 20;
  if (size < kSplitFrom) return ReadRange(fd, out, 0, size);
  const uint64_t half = size / 2;
  bool upperOk = false;
  std::thread upper;
  try {
    upper = std::thread([&] { upperOk = ReadRange(fd, out + half, half, size - half); });
  } catch (const std::system_error&) {
    return ReadRange(fd, out, 0, size);
  }
  bool lowerOk = ReadRange(fd, out, 0, half);
  upper.join();
  return lowerOk && upperOk;
}

// Reads the file whole into `bytes`, followed by the room that the parse
// needs; empty, or the reason why not. The file is closed on return, before
// the parse.
std::string ReadDictFile(const std::string& path, ByteBlock& bytes, uint64_t& size, uint64_t limit) {
  const os::File file = os::OpenForReading(path);
  if (!file) {
    const int error = errno;
    return error == ENOENT ? std::string("文件不存在") : Format("无法打开文件（%s）", os::ErrorText(error).c_str());
  }
  if (!os::RegularFileSize(file.Get(), &size)) return "不是普通文件";
  if (size == 0) return "文件为空";
  if (size > limit)
    return Format("文件大于 %llu 字节的上限（%llu 字节）", static_cast<unsigned long long>(limit),
                  static_cast<unsigned long long>(size));
  if (!bytes.Allocate(size + 4 + kScanPadding)) return "内存不足，无法载入";
  if (!ReadWhole(file.Get(), bytes.Data(), size)) return "读取文件失败";
  return {};
}

}  // namespace

void PXCStringDict::FailLoad(std::string reason, const std::string& path) {
  loadError_ = path.empty() ? reason + "\r\n" : reason + "：" + path + "\r\n";
  loadErrorReason_ = std::move(reason);
}

uint32_t PXCStringDict::LoadFromTXTFileA(const char* path, uint64_t limit) {
  loadError_.clear();
  loadErrorReason_.clear();
  loadWarnings_.clear();
  // An empty edit box comes as "", which would otherwise name the current
  // folder.
  if (path == nullptr || *path == '\0') {
    FailLoad("没有给出文件路径", {});
    return 0;
  }
  std::string resolved = ResolveDictPath(path);

  ByteBlock bytes;
  uint64_t size = 0;
  std::string reason = ReadDictFile(resolved, bytes, size, limit);
  if (!reason.empty()) {
    FailLoad(std::move(reason), resolved);
    return 0;
  }

  // CR LF lets a last marker without its line break still match; the zero
  // ends every search.
  char* data = bytes.Data();
  std::memset(data + size, 0, 4 + kScanPadding);
  data[size] = '\r';
  data[size + 1] = '\n';

  ReleaseDict();
  path_ = resolved;
  fileBytes_ = std::move(bytes);
  if (!Parse(fileBytes_.Data(), size)) {
    ReleaseDict();
    return 0;
  }
  return Count();
}

namespace {

// Whether a marker lies in the file behind the zero byte at `zero`: then the
// zero, not a missing marker, is why the search failed.
bool HiddenBehind(const char* zero, const char* fileEnd, std::string_view needle) {
  return zero < fileEnd &&
         std::string_view(zero + 1, static_cast<size_t>(fileEnd - zero - 1)).find(needle) != std::string_view::npos;
}

// Whether anything but zero bytes and blank lines follows the zero at `zero`.
bool ContentBehind(const char* zero, const char* fileEnd) {
  for (const char* p = zero + 1; p < fileEnd; ++p)
    if (*p != '\0' && *p != '\r' && *p != '\n' && *p != ' ') return true;
  return false;
}

// Whether [from, to) holds anything but line breaks and blanks: bytes that
// the parse passes over between sections or entries.
bool NonBlank(const char* from, const char* to) {
  for (const char* p = from; p < to; ++p)
    if (*p != '\r' && *p != '\n' && *p != ' ' && *p != '\t') return true;
  return false;
}

// The same for what follows the last entry, where the written form puts
// kqmrt_res_All_End.
bool NonBlankTail(const char* from, const char* to) {
  constexpr std::string_view kAllEnd = "kqmrt_res_All_End";
  for (const char* p = from; p < to; ++p) {
    if (*p == '\r' || *p == '\n' || *p == ' ' || *p == '\t') continue;
    if (static_cast<size_t>(to - p) < kAllEnd.size() || std::string_view(p, kAllEnd.size()) != kAllEnd) return true;
    p += kAllEnd.size() - 1;
  }
  return false;
}

using EntryTable = std::vector<StringDictRes, HugePageAllocator<StringDictRes>>;

// A text that ends in its own end marker's name: the line break that the
// store writes after it completes the marker, so it comes back shorter.
struct MarkerText {
  uint32_t entry;
  const Section* section;
};

// An entry whose searches passed entry number markers: a damaged marker
// made it run on into the entries after it.
struct Merge {
  uint32_t entry;
  uint32_t numbers;
};

// Bytes passed over after a section of an entry: before the next section,
// or, after Remark00, before the next entry; `section` null: after the last
// entry.
struct Stray {
  uint32_t entry;
  const Section* section;
};

const Section* const kLastSection = &kSections[std::size(kSections) - 1];

// The entries of one stretch of the file, parsed from `cursor` on. The
// searches only read: the texts' terminating zeros are stored once the
// stretches are joined, so that two stretches can be parsed side by side.
struct Stretch {
  explicit Stretch(char* from, size_t room) : cursor(from) { entries.reserve(room); }

  // Parses until a search stops at a zero byte (`zero`), a section marker
  // is missing (`missing`), or, with `until`, the next entry would begin at
  // or after it (`next`).
  void Run(const char* until);
  // Takes over `upper`, whose first entry number marker is this stretch's
  // `next`.
  void Append(Stretch&& upper);
  // Notes the bytes from `from` to `to`, passed over after `section` of
  // entry `entry`, unless they are blank. Nearly always they are none.
  void NoteGap(const char* from, const char* to, uint32_t entry, const Section* section) {
    if (from < to && NonBlank(from, to)) strays.Note({entry, section});
  }

  char* cursor;
  EntryTable entries;
  char* first = nullptr;  // the first entry number marker found
  char* next = nullptr;
  char* zero = nullptr;
  char* lastEnd = nullptr;  // behind the last entry's Remark00 end marker
  const Section* missing = nullptr;
  bool missingEnd = false;
  FirstPlaces<MarkerText, 20> markerTexts;
  FirstPlaces<Merge, 10> merges;
  FirstPlaces<Stray, 10> strays;
  uint32_t numbersPassed = 0;  // by the searches inside entries
};

void Stretch::Run(const char* until) {
  next = nullptr;
  for (;;) {
    char* number = FindNumberMarker(cursor);
    if (*number == '\0') {
      zero = number;
      return;
    }
    if (first == nullptr) first = number;
    if (until != nullptr && number >= until) {
      next = number;
      return;
    }
    // The Remark00 end marker's line break may be the number marker's own.
    if (lastEnd != nullptr) NoteGap(lastEnd, number, static_cast<uint32_t>(entries.size() - 1), kLastSection);
    // No marker can begin inside another one (each holds "kq" only where
    // its "kqmrt_res_" begins), so every search may start behind the marker
    // found last: the same results, without stopping at that marker again.
    StringDictRes res;
    const uint32_t k = static_cast<uint32_t>(entries.size());
    uint32_t numbers = 0;
    char* from = number + marker::kNumber.size();
    const char* afterEnd = nullptr;
    for (const Section& section : kSections) {
      char* start = Find(from, section.start, &numbers);
      if (*start == '\0') {
        zero = start;
        missing = &section;
        return;
      }
      if (afterEnd != nullptr) NoteGap(afterEnd, start, k, &section - 1);
      char* text = start + section.start.size();
      char* stop = Find(text, section.end, &numbers);
      if (*stop == '\0') {
        zero = stop;
        missing = &section;
        missingEnd = true;
        return;
      }
      // The two bytes before an end marker are dropped whatever they are; a
      // text shorter than them reads as empty.
      const size_t length = stop - text >= 2 ? static_cast<size_t>(stop - text - 2) : 0;
      const std::string_view name = section.end.substr(0, section.end.size() - 2);
      if (std::string_view(text, length).ends_with(name)) markerTexts.Note({k, &section});
      res.*section.text = text;
      res.*section.length = static_cast<uint32_t>(length);
      from = stop + 1;
      afterEnd = stop + section.end.size();
    }
    if (numbers != 0) {
      merges.Note({k, numbers});
      numbersPassed += numbers;
    }
    entries.push_back(res);
    cursor = from;
    lastEnd = const_cast<char*>(afterEnd);
  }
}

void Stretch::Append(Stretch&& upper) {
  const uint32_t offset = static_cast<uint32_t>(entries.size());
  // The gap before the upper stretch's first entry is this stretch's.
  if (lastEnd != nullptr) NoteGap(lastEnd, upper.first, offset - 1, kLastSection);
  entries.insert(entries.end(), upper.entries.begin(), upper.entries.end());
  markerTexts.Append(std::move(upper.markerTexts), offset);
  merges.Append(std::move(upper.merges), offset);
  strays.Append(std::move(upper.strays), offset);
  numbersPassed += upper.numbersPassed;
  cursor = upper.cursor;
  next = upper.next;
  zero = upper.zero;
  if (upper.lastEnd != nullptr) lastEnd = upper.lastEnd;
  missing = upper.missing;
  missingEnd = upper.missingEnd;
}

// Below this a second thread costs more than it saves.
constexpr uint64_t kTwoStretchesFrom = 1u << 20;

// Whether `needle`, a marker that ends in CR LF, stands in [from, to) with
// LF alone: then the line breaks, not a missing marker, are why it was not
// found.
bool WithLfAlone(const char* from, const char* to, std::string_view needle) {
  std::string lf(needle.substr(0, needle.size() - 2));
  lf += '\n';
  return from < to && std::string_view(from, static_cast<size_t>(to - from)).find(lf) != std::string_view::npos;
}

// The same for the entry number marker, which begins with CR LF.
bool NumberWithLfAlone(const char* from, const char* to) {
  const std::string_view bytes(from, static_cast<size_t>(to - from));
  for (size_t at = bytes.find(kNumberTail); at != std::string_view::npos; at = bytes.find(kNumberTail, at + 1))
    if (at >= 1 && bytes[at - 1] == '\n' && (at < 2 || bytes[at - 2] != '\r')) return true;
  return false;
}

}  // namespace

bool PXCStringDict::Parse(char* begin, uint64_t size) {
  char* const fileEnd = begin + size;
  // No entry takes fewer than 143 bytes, so this is room for every entry;
  // the table's pages are only touched as entries arrive.
  Stretch whole(begin, size / 128 + 16);
  if (size < kTwoStretchesFrom) {
    whole.Run(nullptr);
  } else {
    // The upper half is parsed from its first entry number marker on, side
    // by side with the lower half. When the lower half's entries lead to
    // that same marker, the parse from there is the upper half's; when an
    // entry of the lower half reaches past it (a missing marker merges
    // entries), the lower half goes on alone.
    char* middle = begin + size / 2;
    Stretch upper(middle, size / 256 + 16);
    OnTwoThreads([&] { upper.Run(nullptr); }, [&] { whole.Run(middle); });
    if (whole.next != nullptr) {
      if (whole.next == upper.first)
        whole.Append(std::move(upper));
      else
        whole.Run(nullptr);
    }
  }

  const uint32_t k = static_cast<uint32_t>(whole.entries.size());
  const char* const searched = std::min<const char*>(whole.zero, fileEnd);
  if (whole.missing != nullptr) {
    const Section& section = *whole.missing;
    const std::string_view needle = whole.missingEnd ? section.end : section.start;
    const char* which = whole.missingEnd ? "结束" : "起始";
    if (HiddenBehind(whole.zero, fileEnd, needle))
      FailLoad(Format("读取第%u个资源的 %s 段%s关键字时，在第%llu字节处遇到零字节", k, section.name, which,
                      static_cast<unsigned long long>(whole.zero - begin)),
               {});
    else if (WithLfAlone(whole.cursor, searched, needle))
      FailLoad(Format("第%u个资源的 %s 段%s关键字后的换行符是 LF，字典文件须用 CR LF 换行", k, section.name, which),
               {});
    else
      FailLoad(Format("没有找到 %s 段%s关键字，第%u个资源", section.name, which, k), {});
    return false;
  }
  if (k == 0) {
    if (HiddenBehind(whole.zero, fileEnd, marker::kNumber))
      FailLoad(Format("查找 kqmrt_res_No. 关键字时，在第%llu字节处遇到零字节，文件中没有资源",
                      static_cast<unsigned long long>(whole.zero - begin)),
               {});
    else if (NumberWithLfAlone(begin, searched))
      FailLoad("kqmrt_res_No. 关键字前的换行符是 LF，字典文件须用 CR LF 换行", {});
    else
      FailLoad("没有找到 kqmrt_res_No. 关键字，文件中没有资源", {});
    return false;
  }

  // What was read past comes first: it changes which entries there are.
  if (whole.numbersPassed != 0) {
    loadWarnings_ +=
        Format("警告：文件中有%u个 kqmrt_res_No. 关键字，读出的资源却只有%u条。\r\n", k + whole.numbersPassed, k);
    for (const Merge& merge : whole.merges.first)
      loadWarnings_ += Format(
          "警告：第%08u条资源跨过了%u个 kqmrt_res_No. 关键字：可能它的某个关键字损坏，其后的资源被并入了这一条。\r\n",
          merge.entry, merge.numbers);
    if (whole.merges.count > whole.merges.kLimit)
      loadWarnings_ += Format("警告：共有%u条资源跨过了 kqmrt_res_No. 关键字，以上只列出前%u条。\r\n",
                              whole.merges.count, static_cast<unsigned>(whole.merges.kLimit));
  }
  if (NonBlankTail(whole.lastEnd, searched)) whole.strays.Note({k - 1, nullptr});
  for (const Stray& stray : whole.strays.first) {
    if (stray.section == nullptr)
      loadWarnings_ += Format("警告：最后一条资源（第%08u条）之后有多余的内容，已被忽略。\r\n", stray.entry);
    else if (stray.section == kLastSection)
      loadWarnings_ += Format("警告：第%08u条资源与下一条资源之间有多余的内容，已被忽略。\r\n", stray.entry);
    else
      loadWarnings_ += Format("警告：第%08u条资源的 %s 段与 %s 段之间有多余的内容，已被忽略。\r\n", stray.entry,
                              stray.section->name, (stray.section + 1)->name);
  }
  if (whole.strays.count > whole.strays.kLimit)
    loadWarnings_ += Format("警告：共有%u处多余的内容被忽略，以上只列出前%u处。\r\n", whole.strays.count,
                            static_cast<unsigned>(whole.strays.kLimit));

  if (whole.zero < fileEnd && ContentBehind(whole.zero, fileEnd))
    loadWarnings_ += Format("警告：第%llu字节处是零字节，其后的内容被忽略。\r\n",
                            static_cast<unsigned long long>(whole.zero - begin));
  if (std::string_view(whole.cursor, static_cast<size_t>(fileEnd - whole.cursor)).find("kqmrt_res_All_End") ==
      std::string_view::npos)
    loadWarnings_ += "警告：没有找到 kqmrt_res_All_End，文件可能不完整。\r\n";
  for (const MarkerText& marker : whole.markerTexts.first) {
    const std::string_view name = marker.section->end.substr(0, marker.section->end.size() - 2);
    loadWarnings_ +=
        Format("警告：第%08d条资源的%s部分含有关键字 %.*s，保存后无法原样读回。\r\n", static_cast<int>(marker.entry),
               marker.section->name, static_cast<int>(name.size()), name.data());
  }
  if (whole.markerTexts.count > whole.markerTexts.kLimit)
    loadWarnings_ += Format("警告：共有%u处资源文本含有关键字，以上只列出前%u处。\r\n", whole.markerTexts.count,
                            static_cast<unsigned>(whole.markerTexts.kLimit));

  // Every text ends with a zero inside the buffer; this overwrites the byte
  // before its end marker, or the marker's first byte for an empty text.
  entries_ = std::move(whole.entries);
  auto terminate = [](StringDictRes* from, StringDictRes* to) {
    for (StringDictRes* res = from; res != to; ++res) {
      res->eng[res->engLength] = '\0';
      res->chi[res->chiLength] = '\0';
      res->remark00[res->remark00Length] = '\0';
    }
  };
  StringDictRes* first = entries_.data();
  StringDictRes* last = first + entries_.size();
  StringDictRes* half = first + entries_.size() / 2;
  if (size < kTwoStretchesFrom)
    terminate(first, last);
  else
    OnTwoThreads([&] { terminate(half, last); }, [&] { terminate(first, half); });
  return true;
}

}  // namespace px
