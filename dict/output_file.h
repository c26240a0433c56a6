#pragma once
// An output file that replaces its target only when it is complete: bytes go
// through a buffer into a temporary file in the target's folder, which is put
// in place over the target by Commit(). Until then any earlier file stays
// untouched. The temporary file is unnamed where the system allows it, so
// that nothing is left however the process ends (but for the moment between
// its naming and its rename, when interrupts are held back and only a kill
// would leave it); otherwise it is a named file that the destructor removes,
// and that InstallTemporaryFileCleanup() removes when the process is
// interrupted.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "dict/huge_page_allocator.h"
#include "os/file.h"

namespace px {

class OutputFile;

struct CommitResult {
  bool ok = true;
  size_t failed = 0;  // the file that failed, when !ok
  size_t placed = 0;  // files that replaced their targets (the first ones)
};

// Puts several files in place as one: every file is completed first, its
// bytes written through to the device, and only then are they named and
// replace their targets, in the given order, with interrupts held back
// until the last one is in place. A failure before the first replacement
// leaves every target as it was; one after it (the system refusing a
// rename) puts the old files back, which a second name kept until then, and
// leaves the first `placed` replaced only where that cannot be done.
CommitResult CommitOutputs(std::span<OutputFile* const> files);

class OutputFile {
 public:
  explicit OutputFile(std::string target, size_t bufferSize = 1 << 20);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  bool Write(const void* data, size_t length);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Room for at least n bytes at the buffer's end, for composing in place;
  // Advance(n) then takes the bytes composed there. Null after a failure.
  char* Room(size_t n);
  void Advance(size_t n) {
    used_ += n;
    written_ += n;
  }
  // Flushes, closes and puts the file in place over the target. False on
  // any failure.
  bool Commit();

  bool Ok() const { return error_ == 0; }
  int ErrorNumber() const { return error_; }
  const std::string& Target() const { return target_; }
  uint64_t BytesWritten() const { return written_; }
  // True while the bytes go to an unnamed file (no name until Commit).
  bool Unnamed() const { return unnamed_; }

 private:
  friend CommitResult CommitOutputs(std::span<OutputFile* const> files);

  bool Flush();
  void Fail(int error);
  // The steps of a commit: every byte written and on the device, nothing
  // named yet (the slow part); the temporary name given and the file
  // closed; the rename.
  bool Complete();
  bool Name();
  bool Place();
  void ForgetName();

  std::string target_;
  std::string folder_;  // the target's folder, for the temporary names
  std::string temp_;    // the temporary name, while the file has one
  int tempSlot_ = -1;   // its place in the list removed on a signal
  os::File file_;
  // The file that the target names now, held from Complete() until the
  // renames are done: a rename that took away the last hold on a big file
  // would free its storage there and then.
  os::File oldTarget_;
  int error_ = 0;
  bool unnamed_ = false;
  bool committed_ = false;
  uint64_t written_ = 0;
  // In whole huge pages from a megabyte on: its 4 KB pages would each
  // fault in on first use.
  BigVector<char> buffer_;
  size_t capacity_ = 0;
  size_t used_ = 0;
};

// Makes SIGINT, SIGTERM and SIGHUP remove the named temporary files of
// unfinished outputs before the process ends as the signal would end it.
// Signals that are ignored, or already handled, are left alone.
void InstallTemporaryFileCleanup();

// Test seams. Unnamed temporary files can be turned off to exercise the
// named ones. Placing can be made to fail (EIO) once this many further files
// have been placed; negative disables it. The commit hook is called by
// CommitOutputs with -1 once every file is complete, before any is named,
// and with k before file k is put in place; null removes it.
void SetUnnamedTemporaryFilesForTesting(bool allowed);
void SetPlaceFaultAfterForTesting(int64_t places);
void SetCommitHookForTesting(void (*hook)(int step));

}  // namespace px
