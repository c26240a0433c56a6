// Loading a dictionary file: one read into one buffer, parsed in place.

#include <cerrno>
#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "dict/dict_format.h"
#include "dict/file_io.h"
#include "dict/string_dict.h"
#include "dict/format.h"
#include "os/file.h"

namespace px {
namespace {

// A plain forward search that stops at `end`, the buffer's first zero byte:
// a marker never holds a zero, so no match can reach past it. Texts are
// short, so a memchr for the first byte beats a general search whose setup
// would cost more than the scan.
char* Find(char* from, char* end, std::string_view needle) {
  const size_t n = needle.size();
  while (from < end && static_cast<size_t>(end - from) >= n) {
    char* p = static_cast<char*>(std::memchr(from, needle[0], static_cast<size_t>(end - from) - n + 1));
    if (p == nullptr) return nullptr;
    if (std::memcmp(p + 1, needle.data() + 1, n - 1) == 0) return p;
    from = p + 1;
  }
  return nullptr;
}

// The entry number marker begins with CR LF, the most common pair of bytes
// in the file; search for its rare tail and check the line break before it.
char* FindNumberMarker(char* from, char* end) {
  constexpr std::string_view tail = marker::kNumber.substr(2);
  for (char* p = from + 2;; ++p) {
    p = Find(p, end, tail);
    if (p == nullptr) return nullptr;
    if (p[-2] == '\r' && p[-1] == '\n') return p - 2;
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

}  // namespace

uint32_t PXCStringDict::LoadFromTXTFileA(const char* path) {
  loadError_.clear();
  if (path == nullptr) {
    loadError_ = "没有给出文件路径\r\n";
    return 0;
  }
  std::string resolved = ResolveDictPath(path);

  int fd = os::OpenForReading(resolved);
  if (fd < 0) {
    loadError_ = Format("无法打开文件：%s（%s）\r\n", resolved.c_str(), os::ErrorText(errno).c_str());
    return 0;
  }
  uint64_t size = 0;
  if (!os::RegularFileSize(fd, &size)) {
    os::CloseFile(fd);
    loadError_ = Format("不是普通文件：%s\r\n", resolved.c_str());
    return 0;
  }
  if (size == 0 || size > kMaxDictFileSize) {
    os::CloseFile(fd);
    loadError_ = size == 0 ? Format("文件为空：%s\r\n", resolved.c_str())
                           : Format("文件大于 200000000 字节（%llu 字节）：%s\r\n",
                                    static_cast<unsigned long long>(size), resolved.c_str());
    return 0;
  }

  ByteBlock bytes;
  if (!bytes.Allocate(size + 4)) {
    os::CloseFile(fd);
    loadError_ = Format("内存不足，无法载入：%s\r\n", resolved.c_str());
    return 0;
  }
  const bool complete = ReadWhole(fd, bytes.Data(), size);
  os::CloseFile(fd);
  if (!complete) {
    loadError_ = Format("读取文件失败：%s\r\n", resolved.c_str());
    return 0;
  }
  // CR LF lets a last marker without its line break still match; the zero
  // ends every search.
  char* data = bytes.Data();
  data[size] = '\r';
  data[size + 1] = '\n';
  data[size + 2] = '\0';
  data[size + 3] = '\0';

  ReleaseDict();
  path_ = resolved;
  fileBytes_ = std::move(bytes);
  textSize_ = static_cast<uint32_t>(size);
  if (!Parse(fileBytes_.Data(), fileBytes_.Data() + size + 2)) {
    std::string error = std::move(loadError_);
    ReleaseDict();
    loadError_ = std::move(error);
    return 0;
  }
  return Count();
}

bool PXCStringDict::Parse(char* begin, char* limit) {
  // Searches stop at the first zero byte. The zeros that end the texts are
  // always written behind the cursor, so only the file's own first zero
  // (or the one stored after its end) bounds the searches.
  char* end = static_cast<char*>(std::memchr(begin, '\0', static_cast<size_t>(limit - begin) + 1));
  // No entry takes fewer than 143 bytes, so this is room for every entry;
  // the table's pages are only touched as entries arrive.
  entries_.reserve(static_cast<size_t>(end - begin) / 128 + 16);

  char* cursor = begin;
  for (uint32_t k = 0;; ++k) {
    char* number = FindNumberMarker(cursor, end);
    if (number == nullptr) {
      if (k == 0) {
        loadError_ = "没有找到 kqmrt_res_No. 关键字，文件中没有资源\r\n";
        return false;
      }
      return true;
    }
    StringDictRes res;
    char* from = number;
    for (const Section& section : kSections) {
      char* start = Find(from, end, section.start);
      if (start == nullptr) {
        loadError_ = Format("没有找到 %s 段起始关键字，第%u个资源\r\n", section.name, k);
        return false;
      }
      char* text = start + section.start.size();
      char* stop = Find(start, end, section.end);
      if (stop == nullptr) {
        loadError_ = Format("没有找到 %s 段结束关键字，第%u个资源\r\n", section.name, k);
        return false;
      }
      // The two bytes before an end marker are dropped whatever they are; a
      // text shorter than them reads as empty.
      size_t length = stop - text >= 2 ? static_cast<size_t>(stop - text - 2) : 0;
      text[length] = '\0';
      res.*section.text = text;
      res.*section.length = static_cast<uint32_t>(length);
      from = stop + 1;
    }
    entries_.push_back(res);
    cursor = from;
  }
}

}  // namespace px
