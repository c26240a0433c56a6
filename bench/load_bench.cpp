// pxdict_load_bench: how long loading a dictionary takes compared with
// reading its bytes, both measured here on the same file.
//
//   pxdict_load_bench [--rounds N] FILE
//
// Baseline: open + fstat + one read() of the whole file into a buffer of its
// size. Measured: PXCStringDict::LoadFromTXTFileA then ReleaseDict. The page
// cache is warmed first so that neither side pays for the disk. Each side
// keeps its best round, which filters out scheduler noise.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "dict/string_dict.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads the whole file with one read() call (looping only if the kernel
// returns less) into `reuse` when given, else into a new buffer of the
// file's size; returns the bytes read, -1 on failure.
int64_t ReadWholeFile(const char* path, char* reuse = nullptr) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  std::unique_ptr<char[]> owned;
  char* buffer = reuse;
  if (buffer == nullptr) {
    owned.reset(new char[size == 0 ? 1 : size]);
    buffer = owned.get();
  }
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, buffer + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  // Keeps the buffer from being optimised away together with the read.
  volatile char sink = size > 0 ? buffer[size / 2] : 0;
  (void)sink;
  return done == size ? static_cast<int64_t>(done) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (path == nullptr && !arg.empty() && arg[0] != '-') {
      path = argv[i];
    } else {
      path = nullptr;
      break;
    }
  }
  if (path == nullptr || rounds < 1) {
    std::fprintf(stderr, "usage: pxdict_load_bench [--rounds N] FILE\n");
    return 2;
  }

  const int64_t size = ReadWholeFile(path);  // warms the page cache
  if (size < 0) {
    std::fprintf(stderr, "pxdict_load_bench: cannot read %s: %s\n", path, std::strerror(errno));
    return 1;
  }

  // One untimed load first: it faults in the allocator's arenas and the code,
  // as the read() baseline already had its warm-up.
  uint32_t entries = 0;
  {
    px::PXCStringDict dict;
    entries = dict.LoadFromTXTFileA(path);
    if (entries == 0) {
      std::fprintf(stderr, "pxdict_load_bench: load failed: %s", dict.LoadError().c_str());
      return 1;
    }
    dict.ReleaseDict();
  }

  double bestRead = 1e300;
  double bestLoad = 1e300;
  for (int round = 0; round < rounds; ++round) {
    const Clock::time_point readStart = Clock::now();
    if (ReadWholeFile(path) != size) {
      std::fprintf(stderr, "pxdict_load_bench: reading %s failed\n", path);
      return 1;
    }
    bestRead = std::min(bestRead, MillisecondsSince(readStart));

    px::PXCStringDict dict;
    const Clock::time_point loadStart = Clock::now();
    const uint32_t count = dict.LoadFromTXTFileA(path);
    dict.ReleaseDict();
    bestLoad = std::min(bestLoad, MillisecondsSince(loadStart));
    if (count != entries) {
      std::fprintf(stderr, "pxdict_load_bench: load returned %u entries, then %u\n", entries,
                   count);
      return 1;
    }
  }

  // For information: the same read() into a buffer whose pages are already
  // mapped. The gap to the baseline is the cost of faulting in fresh memory,
  // which varies a lot between machines (virtual machines especially) and
  // which a load pays as well.
  double bestReuse = 1e300;
  {
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : static_cast<size_t>(size)]);
    std::memset(buffer.get(), 0, static_cast<size_t>(size));
    for (int round = 0; round < rounds; ++round) {
      const Clock::time_point start = Clock::now();
      if (ReadWholeFile(path, buffer.get()) != size) {
        std::fprintf(stderr, "pxdict_load_bench: reading %s failed\n", path);
        return 1;
      }
      bestReuse = std::min(bestReuse, MillisecondsSince(start));
    }
  }

  std::printf("file: %s (%lld bytes)\n", path, static_cast<long long>(size));
  std::printf("entries: %u\n", entries);
  std::printf("read(): %.1f ms, load + release: %.1f ms (best of %d)\n", bestRead, bestLoad,
              rounds);
  std::printf("(info) read() into already-mapped memory: %.1f ms; load / that = %.2f\u00D7\n",
              bestReuse, bestLoad / bestReuse);
  std::printf("load / read() = %.2f\u00D7\n", bestLoad / bestRead);
  return 0;
}
