#include "dict/output_file.h"

#include <cerrno>
#include <cstring>

#include <atomic>
#include <random>
#include <vector>

#include "dict/file_io.h"
#include "os/file.h"
#include "os/system.h"

namespace px {
namespace {

std::atomic<bool> gUnnamedAllowed{true};
std::atomic<int64_t> gPlaceFaultAfter{-1};
std::atomic<void (*)(int)> gCommitHook{nullptr};

// The names of temporary files that exist now, for a signal handler to
// remove. A slot is free (0), being filled (1), holding a name (2), or taken
// by the handler (3); only lock-free atomics and RemoveFileNow are used in
// the handler.
// Enough for the most outputs of one run (a split writes up to 999 parts);
// slots never used cost address space alone.
constexpr int kTempSlots = 1024;
constexpr size_t kMaxTempPath = 4096;
struct TempSlot {
  std::atomic<int> state{0};
  char path[kMaxTempPath];
};
TempSlot gTempSlots[kTempSlots];

int RememberTempName(const std::string& utf8) {
  // As the system takes it: the handler cannot convert it.
  const std::string path = os::NativePath(utf8);
  if (path.size() >= kMaxTempPath) return -1;
  for (int i = 0; i < kTempSlots; ++i) {
    int expected = 0;
    if (!gTempSlots[i].state.compare_exchange_strong(expected, 1)) continue;
    std::memcpy(gTempSlots[i].path, path.c_str(), path.size() + 1);
    gTempSlots[i].state.store(2);
    return i;
  }
  return -1;  // more outputs at once than slots: these are not removed on a signal
}

void ForgetTempName(int slot) {
  if (slot < 0) return;
  int expected = 2;
  // A slot that the handler has taken stays taken: the process is ending.
  gTempSlots[slot].state.compare_exchange_strong(expected, 0);
}

void RemoveTempFiles() {
  for (TempSlot& slot : gTempSlots) {
    int expected = 2;
    if (slot.state.compare_exchange_strong(expected, 3)) os::RemoveFileNow(slot.path);
  }
}

// A fresh name for a temporary file in `folder` (empty: the current one).
// Short, so that a target whose own name is near the length limit stays
// writable.
std::string TempName(const std::string& folder) {
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::random_device random;
  std::string name = folder + ".pxtmp-";
  for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
  return name;
}

bool UnnamedFilesUsable() { return gUnnamedAllowed.load(); }

}  // namespace

void SetUnnamedTemporaryFilesForTesting(bool allowed) { gUnnamedAllowed.store(allowed); }
void SetPlaceFaultAfterForTesting(int64_t places) { gPlaceFaultAfter.store(places); }
void SetCommitHookForTesting(void (*hook)(int step)) { gCommitHook.store(hook); }

void InstallTemporaryFileCleanup() { os::OnInterrupt(RemoveTempFiles); }

OutputFile::OutputFile(std::string target, size_t bufferSize)
    : target_(std::move(target)),
      buffer_(bufferSize == 0 ? 1 : bufferSize),
      capacity_(bufferSize == 0 ? 1 : bufferSize) {
  // The temporary file sits in the target's folder so that putting it in
  // place is a rename on one file system.
  folder_ = std::string(os::FolderOf(target_));
  if (UnnamedFilesUsable()) {
    file_ = os::CreateUnnamed(folder_);
    if (file_) {
      unnamed_ = true;
      return;
    }
  }
  // Named file: the name is listed for the signal handler before the file
  // exists, so there is no moment when an interrupt would miss it.
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_ = TempName(folder_);
    tempSlot_ = RememberTempName(temp_);
    file_ = os::CreateNew(temp_);
    if (file_) break;
    const int error = errno;
    ForgetName();
    if (error != EEXIST) {
      Fail(error);
      return;
    }
  }
  if (!file_) Fail(EEXIST);
}

OutputFile::~OutputFile() {
  // Closed first: Windows removes no file that is open.
  file_.Close();
  if (!committed_ && !temp_.empty()) os::RemoveFile(temp_);
  ForgetName();
}

void OutputFile::ForgetName() {
  ForgetTempName(tempSlot_);
  tempSlot_ = -1;
  temp_.clear();
}

void OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool OutputFile::Flush() {
  if (used_ == 0 || !Ok()) return Ok();
  if (!WriteAll(file_.Get(), buffer_.data(), used_)) {
    Fail(errno);
    return false;
  }
  used_ = 0;
  return true;
}

bool OutputFile::Write(const void* data, size_t length) {
  if (!Ok()) return false;
  // Nothing to write may come as a null pointer (an empty batch), which
  // memcpy must not be given even with no bytes.
  if (length == 0) return true;
  const char* p = static_cast<const char*>(data);
  written_ += length;
  // A piece of half the buffer or more goes to the file as it is: copying
  // it into the buffer first would only add a copy.
  if (length >= capacity_ / 2) {
    if (!Flush()) return false;
    if (!WriteAll(file_.Get(), p, length)) {
      Fail(errno);
      return false;
    }
    return true;
  }
  if (used_ + length > capacity_ && !Flush()) return false;
  std::memcpy(buffer_.data() + used_, p, length);
  used_ += length;
  return true;
}

char* OutputFile::Room(size_t n) {
  if (!Ok()) return nullptr;
  if (used_ + n > capacity_) {
    if (!Flush()) return nullptr;
    if (n > capacity_) {
      buffer_ = BigVector<char>(n);
      capacity_ = n;
    }
  }
  return buffer_.data() + used_;
}

bool OutputFile::Complete() {
  if (!Flush()) return false;
  // The bytes go to the device now, not during the renames: on a big file
  // that is the slow part, and a rename over an old file may otherwise
  // start it itself.
  if (!os::SyncFile(file_.Get())) {
    Fail(errno);
    return false;
  }
  if (!unnamed_ && !file_.Close()) {
    Fail(errno);
    return false;
  }
  // A folder of the target's name would refuse the rename, and a device or
  // a FIFO would be destroyed by it; find out before any file of the run
  // replaces its target.
  if (const int fault = os::ReplaceFault(target_); fault != 0) {
    Fail(fault);
    return false;
  }
  oldTarget_ = os::KeepStorage(target_);
  return true;
}

bool OutputFile::Name() {
  if (!unnamed_) return true;
  for (int attempt = 0; attempt < 100 && temp_.empty(); ++attempt) {
    temp_ = TempName(folder_);
    tempSlot_ = RememberTempName(temp_);
    if (os::NameUnnamed(file_.Get(), temp_)) break;
    const int error = errno;
    ForgetName();
    if (error != EEXIST) {
      Fail(error);
      return false;
    }
  }
  if (temp_.empty()) {
    Fail(EEXIST);
    return false;
  }
  if (!file_.Close()) {
    Fail(errno);
    return false;
  }
  return true;
}

bool OutputFile::Place() {
  int64_t budget = gPlaceFaultAfter.load();
  if (budget == 0) {
    Fail(EIO);
    return false;
  }
  if (budget > 0) gPlaceFaultAfter.store(budget - 1);
  if (!os::PutInPlace(temp_, target_)) {
    Fail(errno);
    return false;
  }
  committed_ = true;
  ForgetName();
  return true;
}

bool OutputFile::Commit() {
  if (committed_) return Ok();
  OutputFile* self = this;
  return CommitOutputs({&self, 1}).ok;
}

namespace {

// A target's old file under a second name while a commit of several runs.
struct Kept {
  bool restorable = false;  // the old file can be put back (or there was none)
  std::string name;         // its second name; empty when there was none
  int slot = -1;
};

Kept KeepOld(const std::string& target) {
  if (os::ReplaceFault(target) != 0) return {};
  const std::string folder(os::FolderOf(target));
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempName(folder);
    const int slot = RememberTempName(name);
    if (os::LinkFile(target, name)) return {true, std::move(name), slot};
    const int error = errno;
    ForgetTempName(slot);
    // No old file: putting it back is taking the new one away.
    if (error == ENOENT) return {true, {}, -1};
    if (error != EEXIST) return {};
  }
  return {};
}

void Forget(Kept& old) {
  if (!old.name.empty()) os::RemoveFile(old.name);
  ForgetTempName(old.slot);
  old = Kept();
}

// Puts back the old files of the first `placed` targets, last first; the
// count of those that stay replaced (a first part), once one cannot be.
size_t PutBack(std::span<OutputFile* const> files, std::vector<Kept>& kept, size_t placed) {
  for (size_t i = placed; i-- > 0;) {
    Kept& old = kept[i];
    bool back = false;
    if (old.restorable && !old.name.empty()) {
      back = os::PutInPlace(old.name, files[i]->Target());
      if (back) old.name.clear();
    } else if (old.restorable) {
      back = os::RemoveFile(files[i]->Target());
    }
    if (!back) return i + 1;
  }
  return 0;
}

}  // namespace

CommitResult CommitOutputs(std::span<OutputFile* const> files) {
  CommitResult result;
  auto failed = [&](size_t i) {
    result.ok = false;
    result.failed = i;
  };
  for (size_t i = 0; i < files.size() && result.ok; ++i)
    if (!files[i]->committed_ && (!files[i]->Ok() || !files[i]->Complete())) failed(i);
  if (!result.ok) return result;
  if (auto hook = gCommitHook.load()) hook(-1);
  {
    // From the first name given to the last rename: a few quick calls, which
    // an interrupt must not split (some targets replaced, others not, and a
    // named temporary file left), so interrupts wait until they are done.
    os::InterruptsHeld held;
    for (size_t i = 0; i < files.size() && result.ok; ++i)
      if (!files[i]->committed_ && !files[i]->Name()) failed(i);
    // Of several files, each target's old file keeps a second name until
    // the last is in place: a rename refused after the first (a target in
    // use, a bind mount) puts the old files back, and the run has replaced
    // none. Where no such name can be had, what was placed stays placed.
    std::vector<Kept> kept(files.size());
    for (size_t i = 0; i < files.size() && result.ok; ++i) {
      if (auto hook = gCommitHook.load()) hook(static_cast<int>(i));
      if (files[i]->committed_) {
        result.placed = i + 1;
        continue;
      }
      if (files.size() > 1) kept[i] = KeepOld(files[i]->Target());
      if (!files[i]->Place()) failed(i);
      if (result.ok) result.placed = i + 1;
    }
    if (!result.ok) result.placed = PutBack(files, kept, result.placed);
    for (Kept& old : kept) Forget(old);
  }
  // The replaced files' storage is freed here, past the renames.
  for (OutputFile* file : files) file->oldTarget_.Close();
  return result;
}

}  // namespace px
