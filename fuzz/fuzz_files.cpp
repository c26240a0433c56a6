/*
 * Gives a fuzzing process one temporary directory for its inputs and outputs. The first call to
 * ScratchDir builds a static Scratch, and the other functions go through that call, so no setup
 * step is needed. A normal exit runs its destructor and deletes the directory; an abort does not.
 */
#include "fuzz/fuzz_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace px::fuzz {
namespace {

void Die(const char* what) {
  std::perror(what);
  std::abort();
}

struct Scratch {
  Scratch() {
    // Memory-backed when possible: on a disk, replacing files flushes them.
    const char* base = std::getenv("PXFUZZ_SCRATCH");
    if (base == nullptr || *base == '\0') base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/pxfuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Die("mkdtemp");
    path = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of a destructor.
    std::filesystem::remove_all(path, ignored);
  }
  std::string path;
};

}  // namespace

const std::string& ScratchDir() {
  static Scratch scratch;
  return scratch.path;
}

std::string WriteScratchFile(const std::string& name, const void* data, size_t size) {
  std::string path = ScratchDir() + "/" + name;
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Die("open");
  const char* p = static_cast<const char*>(data);
  // One write may take only part of the bytes, so the rest is offered again. With size 0 the file
  // is left empty.
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n <= 0) Die("write");
    p += n;
    size -= static_cast<size_t>(n);
  }
  ::close(fd);
  return path;
}

std::vector<std::string> ClearScratchDir() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(ScratchDir())) {
    names.push_back(entry.path().filename().string());
    std::filesystem::remove_all(entry.path());
  }
  return names;
}

}  // namespace px::fuzz
