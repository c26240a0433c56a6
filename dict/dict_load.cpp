// Loading a dictionary file: one read into one buffer, parsed in place.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dict/dict_format.h"
#include "dict/file_io.h"
#include "dict/string_dict.h"
#include "dict/format.h"
#include "os/file.h"
#include "dict/huge_page_allocator.h"
#include "dict/two_threads.h"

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
// the widest size that fits, compared in place.
bool MarkerAt(const char* p, std::string_view needle) {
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

// A plain forward search that stops at the first zero byte: returns the
// match, or that zero byte when there is none. Every marker begins with the
// pair "kq", which texts hardly ever hold, so nearly every stop of the scan
// is a marker.
char* Find(char* from, std::string_view needle) {
  for (char* p = from;; ++p) {
    p = const_cast<char*>(NextPairOrZero(p, needle[0], needle[1]));
    if (*p == '\0' || MarkerAt(p, needle)) return p;
  }
}

// The entry number marker begins with CR LF, the most common pair of bytes
// in the file; search for its rare tail and check the line break before it.
char* FindNumberMarker(char* from) {
  constexpr std::string_view tail = marker::kNumber.substr(2);
  for (char* p = from;; ++p) {
    p = Find(p, tail);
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
    {marker::kRemarkStart, marker::kRemarkEnd, "Remark00", &StringDictRes::remark00,
     &StringDictRes::remark00Length},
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
// needs; empty, or the log line that says why not. The file is closed on
// return, before the parse.
std::string ReadDictFile(const std::string& path, ByteBlock& bytes, uint64_t& size) {
  const os::File file = os::OpenForReading(path);
  if (!file) return Format("无法打开文件：%s（%s）\r\n", path.c_str(), os::ErrorText(errno).c_str());
  if (!os::RegularFileSize(file.Get(), &size)) return Format("不是普通文件：%s\r\n", path.c_str());
  if (size == 0) return Format("文件为空：%s\r\n", path.c_str());
  if (size > kMaxDictFileSize)
    return Format("文件大于 200000000 字节（%llu 字节）：%s\r\n", static_cast<unsigned long long>(size),
                  path.c_str());
  if (!bytes.Allocate(size + 4 + kScanPadding)) return Format("内存不足，无法载入：%s\r\n", path.c_str());
  if (!ReadWhole(file.Get(), bytes.Data(), size)) return Format("读取文件失败：%s\r\n", path.c_str());
  return {};
}

}  // namespace

uint32_t PXCStringDict::LoadFromTXTFileA(const char* path) {
  loadError_.clear();
  loadWarnings_.clear();
  if (path == nullptr) {
    loadError_ = "没有给出文件路径\r\n";
    return 0;
  }
  std::string resolved = ResolveDictPath(path);

  ByteBlock bytes;
  uint64_t size = 0;
  loadError_ = ReadDictFile(resolved, bytes, size);
  if (!loadError_.empty()) return 0;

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
    std::string error = std::move(loadError_);
    ReleaseDict();
    loadError_ = std::move(error);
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

constexpr size_t kMaxMarkerWarnings = 20;

using EntryTable = std::vector<StringDictRes, HugePageAllocator<StringDictRes>>;

// A text that ends in its own end marker's name: the line break that the
// store writes after it completes the marker, so it comes back shorter.
struct MarkerText {
  uint32_t entry;
  const Section* section;
};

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

  char* cursor;
  EntryTable entries;
  char* first = nullptr;  // the first entry number marker found
  char* next = nullptr;
  char* zero = nullptr;
  const Section* missing = nullptr;
  bool missingEnd = false;
  std::vector<MarkerText> markerTexts;  // the first kMaxMarkerWarnings + 1
  uint32_t markerTextCount = 0;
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
    // No marker can begin inside another one (each holds "kq" only where
    // its "kqmrt_res_" begins), so every search may start behind the marker
    // found last: the same results, without stopping at that marker again.
    StringDictRes res;
    char* from = number + marker::kNumber.size();
    for (const Section& section : kSections) {
      char* start = Find(from, section.start);
      if (*start == '\0') {
        zero = start;
        missing = &section;
        return;
      }
      char* text = start + section.start.size();
      char* stop = Find(text, section.end);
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
      if (std::string_view(text, length).ends_with(name) && markerTextCount++ <= kMaxMarkerWarnings)
        markerTexts.push_back({static_cast<uint32_t>(entries.size()), &section});
      res.*section.text = text;
      res.*section.length = static_cast<uint32_t>(length);
      from = stop + 1;
    }
    entries.push_back(res);
    cursor = from;
  }
}

void Stretch::Append(Stretch&& upper) {
  const uint32_t offset = static_cast<uint32_t>(entries.size());
  entries.insert(entries.end(), upper.entries.begin(), upper.entries.end());
  for (MarkerText marker : upper.markerTexts) {
    if (markerTexts.size() > kMaxMarkerWarnings) break;
    markerTexts.push_back({marker.entry + offset, marker.section});
  }
  markerTextCount += upper.markerTextCount;
  cursor = upper.cursor;
  next = upper.next;
  zero = upper.zero;
  missing = upper.missing;
  missingEnd = upper.missingEnd;
}

// Below this a second thread costs more than it saves.
constexpr uint64_t kTwoStretchesFrom = 1u << 20;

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
      if (whole.next == upper.first) whole.Append(std::move(upper));
      else whole.Run(nullptr);
    }
  }

  const uint32_t k = static_cast<uint32_t>(whole.entries.size());
  if (whole.missing != nullptr) {
    const Section& section = *whole.missing;
    const std::string_view needle = whole.missingEnd ? section.end : section.start;
    const char* which = whole.missingEnd ? "结束" : "起始";
    loadError_ = HiddenBehind(whole.zero, fileEnd, needle)
                     ? Format("读取第%u个资源的 %s 段%s关键字时，在第%llu字节处遇到零字节\r\n", k, section.name, which,
                              static_cast<unsigned long long>(whole.zero - begin))
                     : Format("没有找到 %s 段%s关键字，第%u个资源\r\n", section.name, which, k);
    return false;
  }
  if (k == 0) {
    loadError_ = HiddenBehind(whole.zero, fileEnd, marker::kNumber)
                     ? Format("查找 kqmrt_res_No. 关键字时，在第%llu字节处遇到零字节，文件中没有资源\r\n",
                              static_cast<unsigned long long>(whole.zero - begin))
                     : "没有找到 kqmrt_res_No. 关键字，文件中没有资源\r\n";
    return false;
  }

  if (whole.zero < fileEnd && ContentBehind(whole.zero, fileEnd))
    loadWarnings_ += Format("警告：第%llu字节处是零字节，其后的内容被忽略。\r\n",
                            static_cast<unsigned long long>(whole.zero - begin));
  if (std::string_view(whole.cursor, static_cast<size_t>(fileEnd - whole.cursor)).find("kqmrt_res_All_End") ==
      std::string_view::npos)
    loadWarnings_ += "警告：没有找到 kqmrt_res_All_End，文件可能不完整。\r\n";
  for (size_t i = 0; i < whole.markerTexts.size() && i < kMaxMarkerWarnings; ++i) {
    const MarkerText& marker = whole.markerTexts[i];
    const std::string_view name = marker.section->end.substr(0, marker.section->end.size() - 2);
    loadWarnings_ += Format("警告：第%08d条资源的%s部分含有关键字 %.*s，保存后无法原样读回。\r\n",
                            static_cast<int>(marker.entry), marker.section->name, static_cast<int>(name.size()),
                            name.data());
  }
  if (whole.markerTextCount > kMaxMarkerWarnings)
    loadWarnings_ += Format("警告：共有%u处资源文本含有关键字，以上只列出前%u处。\r\n", whole.markerTextCount,
                            static_cast<unsigned>(kMaxMarkerWarnings));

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
  if (size < kTwoStretchesFrom) terminate(first, last);
  else OnTwoThreads([&] { terminate(half, last); }, [&] { terminate(first, half); });
  return true;
}

}  // namespace px
