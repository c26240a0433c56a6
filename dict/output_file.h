#pragma once
// An output file that replaces its target only when it is complete: bytes go
// through a buffer into a temporary file beside the target, which is renamed
// over the target by Commit(). Until then any earlier file stays untouched;
// a writer destroyed without Commit() removes its temporary file.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace px {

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
  // Flushes, closes and renames over the target. False on any failure.
  bool Commit();

  bool Ok() const { return error_ == 0; }
  int ErrorNumber() const { return error_; }
  const std::string& Target() const { return target_; }
  uint64_t BytesWritten() const { return written_; }

 private:
  bool Flush();
  void Fail(int error);

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  int error_ = 0;
  bool committed_ = false;
  uint64_t written_ = 0;
  std::vector<char> buffer_;
  size_t used_ = 0;
};

}  // namespace px
