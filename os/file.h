#pragma once
// The operating system's files, as the core uses them. Paths are UTF-8 (on
// POSIX put in the locale's encoding for the system's calls);
// files are plain descriptors in binary mode (no line-end or end-of-file
// translation) that child processes do not inherit, each owned by a File.
// Failures return an empty File, -1 or false and leave an errno value in
// errno.
//
// One implementation per system (posix.cpp, win32.cpp), chosen by CMake.

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace px::os {

// An open file's descriptor and the duty to close it: whatever way its
// owner leaves, the file is closed once. Dropping it keeps errno, so that
// a failure path may let it go and still report why it failed.
class File {
 public:
  File() = default;
  explicit File(int fd) : fd_(fd) {}
  ~File() {
    if (fd_ < 0) return;
    const int error = errno;
    Close();
    errno = error;
  }
  File(File&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  File& operator=(File&& other) noexcept {
    File previous(std::exchange(fd_, std::exchange(other.fd_, -1)));  // closed here
    return *this;
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  // The descriptor, for the calls below; -1 when empty.
  int Get() const { return fd_; }
  // Closes now: a written file's last failure may only show here. False
  // with errno on failure; the file is closed (and this empty) either way.
  bool Close();

 private:
  int fd_ = -1;
};

// Opens an existing file for reading, shared for reading, without ever
// waiting: a FIFO without a writer or a device opens at once, for the caller
// to refuse with RegularFileSize.
File OpenForReading(const std::string& path);

// Creates a new file of a fresh name in `folder` (empty: the current
// folder; otherwise it ends with a separator) and opens it for writing.
// The name is short, so a target near the length limit stays writable.
File CreateTemporary(const std::string& folder, std::string* name);

// Creates a new file of exactly this name and opens it for writing; fails
// (EEXIST) when the name is taken.
File CreateNew(const std::string& path);

// A file without a name in `folder` (empty: the current folder), which
// nothing is left of however the process ends, and which NameUnnamed gives
// a name later. Where the system has no such files: empty, with ENOTSUP.
File CreateUnnamed(const std::string& folder);
bool NameUnnamed(int fd, const std::string& name);

// Waits until the file's bytes are on the storage device, so that putting
// it in place afterwards has nothing left to write. On Windows it does
// nothing and returns true: there the outputs are put in place as before.
bool SyncFile(int fd);

// Holds on to the file of this name, if there is one, without opening it
// for reading or writing, so that its storage outlives its name: putting
// another file in its place is then quick, and the storage is freed when
// this is closed. Empty on Windows, where a file in use cannot be replaced.
File KeepStorage(const std::string& path);

// What keeps a new file from replacing the one that `path` names: 0 when
// there is none, or when it is a regular file (or a link to one); EISDIR for
// a folder (or a link to one); kNotRegularFile for anything else (a device,
// a FIFO, a socket), which a rename would destroy.
inline constexpr int kNotRegularFile = 0x7F00;  // beside the errno values
int ReplaceFault(const std::string& path);

// The size of a regular file; false for anything else.
bool RegularFileSize(int fd, uint64_t* size);

// Reads up to `length` bytes at `offset`; 0 at the end, -1 on failure.
int64_t ReadAt(int fd, void* out, size_t length, uint64_t offset);

// Writes up to `length` bytes at the current position; -1 on failure.
int64_t WriteSome(int fd, const void* data, size_t length);

// Puts `from` in place of `to` in one step, replacing a file of that name,
// a read-only one included.
bool PutInPlace(const std::string& from, const std::string& to);
bool RemoveFile(const std::string& path);
// The same, safe to call from an interrupt handler, for a path as
// NativePath gives it.
bool RemoveFileNow(const char* path);
// A path as the system's own calls take it: on POSIX in the locale's
// encoding when that is not UTF-8 (file names are bytes there), otherwise,
// and on Windows, unchanged.
std::string NativePath(const std::string& path);
// Gives the file `existing` a second name, `name` (a hard link); fails with
// EEXIST when the name is taken, ENOENT when there is no such file.
bool LinkFile(const std::string& existing, const std::string& name);

// True when both paths name an existing file and it is the same file
// (following links): device and inode, or volume serial and file index.
bool SameExistingFile(const std::string& a, const std::string& b);

// The current folder; empty on failure.
std::string CurrentDirectory();

// Lets the process hold `count` files open at once where the system allows
// it: on POSIX the soft limit of descriptors is raised as far as the hard
// one (1024 by default, less than a split's 999 parts and a dialog's own
// files). True when `count` fit then.
bool AllowOpenFiles(uint64_t count);

// The text of an errno value (or kNotRegularFile): the common ones in
// Chinese, as the messages that hold them; others in the system's words.
std::string ErrorText(int error);

// Paths as the system reads them.
bool IsSeparator(char c);
// The separator that joined paths get: '/' or '\\'.
char Separator();
// True when the path names a folder of its own (a separator, or on Windows
// a drive letter); a bare name is looked up in the current folder.
bool HasFolder(std::string_view path);
// The folder part of a path with its last separator; empty for a bare name.
std::string_view FolderOf(std::string_view path);
// Two spellings that the system takes for the same path: ASCII letters
// without regard to case; on Windows every letter as the system folds it,
// with '/' and '\' alike.
bool SamePathText(std::string_view a, std::string_view b);

}  // namespace px::os
