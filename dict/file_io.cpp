#include "dict/file_io.h"

#include <cerrno>
#include <cstring>

#include <atomic>
#include <vector>

#include "dict/output_file.h"
#include "os/file.h"

namespace px {
namespace {

std::atomic<int64_t> gWriteFaultAfter{-1};

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) os::CloseFile(fd_);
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
    int64_t n = os::WriteSome(fd, p, chunk);
    if (n < 0) return false;
    if (n == 0) {
      errno = EIO;
      return false;
    }
    p += n;
    length -= static_cast<size_t>(n);
  }
  return true;
}

int OpenForReading(const char* path) { return os::OpenForReading(path); }

int64_t ReadFileData(const FileReadRequest& request) {
  if (request.path == nullptr) return -1;
  Fd fd(os::OpenForReading(request.path));
  if (fd.get() < 0) return -1;
  uint64_t size = 0;
  if (!os::RegularFileSize(fd.get(), &size)) return -1;
  if (request.buffer == nullptr) return static_cast<int64_t>(size);
  char* out = static_cast<char*>(request.buffer);
  uint64_t done = 0;
  while (done < request.length) {
    int64_t n = os::ReadAt(fd.get(), out + done, request.length - done, request.offset + done);
    if (n < 0) return -1;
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
  Fd fd(os::OpenForUpdate(request.path, request.offset));
  if (fd.get() < 0) return -1;
  if (!WriteAll(fd.get(), request.data, length)) return -1;
  return static_cast<int64_t>(length);
}

std::string ResolveDictPath(const std::string& path) {
  if (os::HasFolder(path)) return path;
  std::string joined = os::CurrentDirectory();
  if (joined.empty()) return path;
  if (os::IsSeparator(joined.back())) joined.pop_back();
  joined += os::Separator();
  joined += path;
  return joined;
}

bool SameExistingFile(const std::string& a, const std::string& b) { return os::SameExistingFile(a, b); }

}  // namespace px
