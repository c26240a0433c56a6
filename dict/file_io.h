#pragma once
// The two routines through which dictionary files are read and written.

#include <cstdint>
#include <string>

namespace px {

inline constexpr uint64_t kEndOfFile = UINT64_MAX;

enum class CreationMode : int32_t {
  CreateAlways = 2,  // create anew, replacing any file of that name
  OpenAlways = 4,    // open, creating it if missing, keep its content
};

struct FileReadRequest {
  const char* path = nullptr;
  void* buffer = nullptr;  // absent: only the size is asked for
  uint64_t offset = 0;
  uint32_t length = 0;
};

struct FileWriteRequest {
  const char* path = nullptr;
  const void* data = nullptr;
  uint64_t offset = 0;  // kEndOfFile: the file's current end
  uint32_t length = 0;  // 0: every byte of data before its first zero byte
  CreationMode creation = CreationMode::CreateAlways;
};

// The file's size (no buffer) or the bytes read; -1 on failure, a file that
// is not a regular file included.
int64_t ReadFileData(const FileReadRequest& request);

// Opens a file for reading without ever waiting: a FIFO without a writer or
// a device opens at once, for the caller to refuse after fstat(2). The
// descriptor, or -1 with errno.
int OpenForReading(const char* path);

// The bytes written; -1 on failure, a short write included.
int64_t WriteFileData(const FileWriteRequest& request);

// A path with a folder of its own ('/', on Windows also '\\' or a drive
// letter) is used as given; a bare name is joined to the current directory.
std::string ResolveDictPath(const std::string& path);

// True when both paths name an existing file and it is the same file
// (following symbolic links).
bool SameExistingFile(const std::string& a, const std::string& b);

// Writes through one loop of write calls; a short write is retried until
// everything is written or an error occurs. Tests can make it fail on demand.
bool WriteAll(int fd, const void* data, size_t length);

// Test seam: when set, WriteAll fails (EIO) once this many further bytes
// would have been written. Negative disables it.
void SetWriteFaultAfterBytesForTesting(int64_t bytes);

}  // namespace px
