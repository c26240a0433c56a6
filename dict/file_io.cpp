/*
 * Resolves dictionary paths through the os layer and writes whole buffers to a descriptor, under a
 * process-wide byte budget that can cut writing short.
 */
#include "dict/file_io.h"

#include <cerrno>

#include <atomic>

#include "os/file.h"

namespace px {
namespace {

std::atomic<int64_t> gWriteFaultAfter{-1};

}  // namespace

void SetWriteFaultAfterBytesForTesting(int64_t bytes) { gWriteFaultAfter.store(bytes); }

bool WriteAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    size_t chunk = length;
    int64_t budget = gWriteFaultAfter.load();
    if (budget >= 0) {
      // With a budget of 10 and 16 bytes to write, this pass asks for 10 and leaves 0, so the next
      // pass fails.
      if (static_cast<uint64_t>(budget) < chunk) {
        if (budget == 0) {
          errno = EIO;
          return false;
        }
        chunk = static_cast<size_t>(budget);
      }
      gWriteFaultAfter.store(budget - static_cast<int64_t>(chunk));
    }
    int64_t n = os::WriteSome(fd, p, chunk);
    if (n < 0) return false;
    // Zero bytes written would repeat this loop forever, so it counts as an error.
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

std::string ResolveDictPath(const std::string& path) {
  if (os::HasFolder(path)) return path;
  std::string joined = os::CurrentDirectory();
  if (joined.empty()) return path;
  // A root such as "/" already ends in a separator, which would otherwise be doubled.
  if (os::IsSeparator(joined.back())) joined.pop_back();
  joined += os::Separator();
  joined += path;
  return joined;
}

bool SameExistingFile(const std::string& a, const std::string& b) { return os::SameExistingFile(a, b); }

}  // namespace px
