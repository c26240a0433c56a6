// pxdict_load_bench: how long loading a dictionary takes compared with
// reading its bytes, both measured here on the same file.
//
//   pxdict_load_bench [--rounds N] FILE
//
// Measured: PXCStringDict::LoadFromTXTFileA then ReleaseDict. Two baselines,
// each one read() of the whole file (after open + fstat):
//   fresh:   into fresh big memory of the kind a load reads into
//            (os::AllocateBig), given back after each round, so it pays for
//            faulting in fresh memory as the load does;
//   touched: into one buffer written before the first round, so it is the
//            cost of copying the bytes alone, the floor of any load.
// The page cache is warmed first so that no side pays for the disk. Each
// side keeps its best round, which filters out scheduler noise.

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
#include "os/memory.h"

namespace {

using Clock = std::chrono::steady_clock;

double MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Reads the whole file with one read() call (looping only if the kernel
// returns less) into `buffer`, or into fresh big memory of the file's size
// when none is given; returns the bytes read, -1 on failure.
int64_t ReadWholeFile(const char* path, char* buffer = nullptr) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    return -1;
  }
  const size_t size = static_cast<size_t>(st.st_size);
  const bool fresh = buffer == nullptr;
  if (fresh) buffer = static_cast<char*>(px::os::AllocateBig(size));
  if (buffer == nullptr) {
    ::close(fd);
    return -1;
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
  if (fresh) px::os::FreeBig(buffer, size);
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

  std::unique_ptr<char[]> touched(new char[size == 0 ? 1 : static_cast<size_t>(size)]);
  std::memset(touched.get(), 0, static_cast<size_t>(size));

  // The three commands take turns, so that noise from the rest of the
  // machine falls on all of them alike.
  double bestFresh = 1e300;
  double bestTouched = 1e300;
  double bestLoad = 1e300;
  for (int round = 0; round < rounds; ++round) {
    Clock::time_point start = Clock::now();
    if (ReadWholeFile(path) != size) {
      std::fprintf(stderr, "pxdict_load_bench: reading %s failed\n", path);
      return 1;
    }
    bestFresh = std::min(bestFresh, MillisecondsSince(start));

    start = Clock::now();
    if (ReadWholeFile(path, touched.get()) != size) {
      std::fprintf(stderr, "pxdict_load_bench: reading %s failed\n", path);
      return 1;
    }
    bestTouched = std::min(bestTouched, MillisecondsSince(start));

    px::PXCStringDict dict;
    start = Clock::now();
    const uint32_t count = dict.LoadFromTXTFileA(path);
    dict.ReleaseDict();
    bestLoad = std::min(bestLoad, MillisecondsSince(start));
    if (count != entries) {
      std::fprintf(stderr, "pxdict_load_bench: load returned %u entries, then %u\n", entries, count);
      return 1;
    }
  }

  std::printf("file: %s (%lld bytes)\n", path, static_cast<long long>(size));
  std::printf("entries: %u\n", entries);
  std::printf("best of %d: load + release %.1f ms; read() into fresh memory %.1f ms, into touched memory %.1f ms\n",
              rounds, bestLoad, bestFresh, bestTouched);
  std::printf("load / read() fresh = %.2f\u00D7\n", bestLoad / bestFresh);
  std::printf("load / read() touched = %.2f\u00D7\n", bestLoad / bestTouched);
  return 0;
}
