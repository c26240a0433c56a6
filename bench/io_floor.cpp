// pxdict_io_floor: the least time that a run reading these files and
// writing these many bytes can take on this machine, the I/O alone.
//
//   pxdict_io_floor [--rounds N] [--write TARGET BYTES]... INPUT...
//
// Measured, each round: every INPUT read with read() into memory already
// touched (the page cache warmed first, so no side pays for the disk); then
// for each --write, BYTES written to a new file beside TARGET, that file's
// data synced (fdatasync) and the file renamed to TARGET, as an output is
// put in place. TARGET is removed before each round, outside the timing, as
// bench/run.sh removes a function's output between rounds. The best round
// is kept, which filters out scheduler noise.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Input {
  const char* path;
  std::vector<char> bytes;  // the file's size, written before the first round
};

struct Output {
  std::string target;
  size_t bytes;
};

bool ReadInto(const char* path, std::vector<char>& buffer) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
  ::close(fd);
  return done == buffer.size();
}

// Writes out.bytes bytes taken over and over from `source` (some input's
// bytes, or zeros) in pieces of a few megabytes, as a program writes its
// output from a buffer, then syncs the file and renames it to its target.
bool WriteFile(const Output& out, const char* source, size_t sourceSize) {
  std::string temp = out.target + ".floor-XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return false;
  constexpr size_t kPiece = 4u << 20;
  size_t left = out.bytes;
  size_t at = 0;
  bool ok = true;
  while (ok && left > 0) {
    const size_t n = std::min({left, kPiece, sourceSize - at});
    const ssize_t wrote = ::write(fd, source + at, n);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) ok = false;
    if (!ok) break;
    left -= static_cast<size_t>(wrote);
    at = (at + static_cast<size_t>(wrote)) % sourceSize;
  }
  ok = ok && ::fdatasync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  ok = ok && ::rename(temp.c_str(), out.target.c_str()) == 0;
  if (!ok) ::unlink(temp.c_str());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 5;
  std::vector<Input> inputs;
  std::vector<Output> outputs;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--rounds" && i + 1 < argc) {
      rounds = std::atoi(argv[++i]);
    } else if (arg == "--write" && i + 2 < argc) {
      outputs.push_back({argv[i + 1], static_cast<size_t>(std::strtoull(argv[i + 2], nullptr, 10))});
      i += 2;
    } else if (!arg.empty() && arg[0] != '-') {
      inputs.push_back({argv[i], {}});
    } else {
      rounds = 0;
      break;
    }
  }
  if (rounds < 1 || (inputs.empty() && outputs.empty())) {
    std::fprintf(stderr, "usage: pxdict_io_floor [--rounds N] [--write TARGET BYTES]... INPUT...\n");
    return 2;
  }

  for (Input& input : inputs) {
    struct stat st {};
    if (::stat(input.path, &st) != 0) {
      std::fprintf(stderr, "pxdict_io_floor: cannot read %s: %s\n", input.path, std::strerror(errno));
      return 1;
    }
    input.bytes.assign(static_cast<size_t>(st.st_size), 0);  // touched here, outside the timing
    if (!ReadInto(input.path, input.bytes)) {                // and the page cache warmed
      std::fprintf(stderr, "pxdict_io_floor: cannot read %s\n", input.path);
      return 1;
    }
  }
  // What is written: the first non-empty input's bytes, or a touched block
  // of zeros where there is none.
  std::vector<char> zeros;
  const char* source = nullptr;
  size_t sourceSize = 0;
  for (const Input& input : inputs) {
    if (!input.bytes.empty()) {
      source = input.bytes.data();
      sourceSize = input.bytes.size();
      break;
    }
  }
  if (source == nullptr) {
    zeros.assign(4u << 20, 0);
    source = zeros.data();
    sourceSize = zeros.size();
  }

  double best = 1e300;
  for (int round = 0; round < rounds; ++round) {
    for (const Output& out : outputs) ::unlink(out.target.c_str());
    const Clock::time_point start = Clock::now();
    for (Input& input : inputs) {
      if (!ReadInto(input.path, input.bytes)) {
        std::fprintf(stderr, "pxdict_io_floor: reading %s failed\n", input.path);
        return 1;
      }
    }
    for (const Output& out : outputs) {
      if (!WriteFile(out, source, sourceSize)) {
        std::fprintf(stderr, "pxdict_io_floor: writing %s failed: %s\n", out.target.c_str(), std::strerror(errno));
        return 1;
      }
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  for (const Output& out : outputs) ::unlink(out.target.c_str());
  std::printf("io floor: %.4f s\n", best);
  return 0;
}
