#include "dict/file_io.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <vector>

#include "dict/output_file.h"

namespace px {
namespace {

std::atomic<int64_t> gWriteFaultAfter{-1};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

}  // namespace

void SetWriteFaultAfterBytesForTesting(int64_t bytes) { gWriteFaultAfter.store(bytes); }

bool WriteAll(int fd, const void* data, size_t length) {
  const char* p = static_cast<const char*>(data);
  while (length > 0) {
    size_t chunk = length;
    int64_t budget = gWriteFaultAfter.load();
    if (budget >= 0) {
      if (static_cast<uint64_t>(budget) < chunk) {
        if (budget == 0) {
          errno = EIO;
          return false;
        }
        chunk = static_cast<size_t>(budget);
      }
      gWriteFaultAfter.store(budget - static_cast<int64_t>(chunk));
    }
    ssize_t n = ::write(fd, p, chunk);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

int OpenForReading(const char* path) {
  // A plain open of a FIFO waits for a writer, perhaps forever.
  return ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
}

int64_t ReadFileData(const FileReadRequest& request) {
  if (request.path == nullptr) return -1;
  Fd fd(OpenForReading(request.path));
  if (fd.get() < 0) return -1;
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  if (request.buffer == nullptr) return static_cast<int64_t>(st.st_size);
  char* out = static_cast<char*>(request.buffer);
  uint64_t done = 0;
  while (done < request.length) {
    ssize_t n = ::pread(fd.get(), out + done, request.length - done,
                        static_cast<off_t>(request.offset + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<uint64_t>(n);
  }
  return static_cast<int64_t>(done);
}

int64_t WriteFileData(const FileWriteRequest& request) {
  if (request.path == nullptr || request.data == nullptr) return -1;
  size_t length = request.length != 0 ? request.length
                                      : std::strlen(static_cast<const char*>(request.data));
  if (request.creation == CreationMode::CreateAlways) {
    // Creating anew goes through a temporary file, so a failure never leaves
    // a truncated file where an earlier one stood.
    OutputFile out(request.path);
    if (request.offset != 0 && request.offset != kEndOfFile) {
      std::vector<char> zeros(request.offset, 0);
      out.Write(zeros.data(), zeros.size());
    }
    out.Write(request.data, length);
    return out.Commit() ? static_cast<int64_t>(length) : -1;
  }
  // Appending keeps what the file holds; a read-only file is made writable
  // first, as the writer always did.
  struct stat st {};
  if (::stat(request.path, &st) == 0 && (st.st_mode & S_IWUSR) == 0)
    ::chmod(request.path, st.st_mode | S_IWUSR);
  // Never waits for a reader of a FIFO, and writes only to regular files.
  Fd fd(::open(request.path, O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
  if (fd.get() < 0) return -1;
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  off_t position = request.offset == kEndOfFile ? ::lseek(fd.get(), 0, SEEK_END)
                                                : ::lseek(fd.get(), static_cast<off_t>(request.offset), SEEK_SET);
  if (position < 0) return -1;
  if (!WriteAll(fd.get(), request.data, length)) return -1;
  return static_cast<int64_t>(length);
}

std::string ResolveDictPath(const std::string& path) {
  if (path.find('/') != std::string::npos) return path;
  std::vector<char> cwd(4096);
  while (::getcwd(cwd.data(), cwd.size()) == nullptr) {
    if (errno != ERANGE) return path;
    cwd.resize(cwd.size() * 2);
  }
  std::string joined(cwd.data());
  if (!joined.empty() && joined.back() == '/') joined.pop_back();
  joined += '/';
  joined += path;
  return joined;
}

bool SameExistingFile(const std::string& a, const std::string& b) {
  struct stat sa {}, sb {};
  if (::stat(a.c_str(), &sa) != 0 || ::stat(b.c_str(), &sb) != 0) return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace px
