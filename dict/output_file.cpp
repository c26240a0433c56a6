#include "dict/output_file.h"

#include <cerrno>
#include <cstring>

#include "dict/file_io.h"
#include "os/file.h"

namespace px {

OutputFile::OutputFile(std::string target, size_t bufferSize)
    : target_(std::move(target)), buffer_(bufferSize == 0 ? 1 : bufferSize) {
  // The temporary file sits beside the target so that the final rename stays
  // on one file system.
  // A short name keeps a target whose own name is near the length limit
  // writable.
  fd_ = os::CreateTemporary(std::string(os::FolderOf(target_)), &temp_);
  if (fd_ < 0) {
    temp_.clear();
    Fail(errno);
  }
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) os::CloseFile(fd_);
  if (!committed_ && !temp_.empty()) os::RemoveFile(temp_);
}

void OutputFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
}

bool OutputFile::Flush() {
  if (used_ == 0 || !Ok()) return Ok();
  if (!WriteAll(fd_, buffer_.data(), used_)) {
    Fail(errno);
    return false;
  }
  used_ = 0;
  return true;
}

bool OutputFile::Write(const void* data, size_t length) {
  if (!Ok()) return false;
  const char* p = static_cast<const char*>(data);
  written_ += length;
  if (length >= buffer_.size()) {
    if (!Flush()) return false;
    if (!WriteAll(fd_, p, length)) {
      Fail(errno);
      return false;
    }
    return true;
  }
  if (used_ + length > buffer_.size() && !Flush()) return false;
  std::memcpy(buffer_.data() + used_, p, length);
  used_ += length;
  return true;
}

char* OutputFile::Room(size_t n) {
  if (!Ok()) return nullptr;
  if (used_ + n > buffer_.size()) {
    if (!Flush()) return nullptr;
    if (n > buffer_.size()) buffer_.resize(n);
  }
  return buffer_.data() + used_;
}

bool OutputFile::Commit() {
  if (committed_) return Ok();
  if (!Flush()) return false;
  int fd = fd_;
  fd_ = -1;
  if (!os::CloseFile(fd)) {
    Fail(errno);
    return false;
  }
  if (!os::PutInPlace(temp_, target_)) {
    Fail(errno);
    return false;
  }
  committed_ = true;
  return true;
}

}  // namespace px
