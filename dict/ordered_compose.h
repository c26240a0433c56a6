#pragma once
// An output of many independent pieces (entries, mostly), composed in
// batches on a helper thread and on the calling thread, which also writes
// them in order. Where a batch's composing does more than copy (function
// 04 looks its entries up in it, 41 and 42 convert them), one core would
// compose and write one after the other; here both cores compose while the
// finished batches go to the file.
//
// Kept for its speed: make bench times function 04 at 1.2 to 1.55 times as
// long, and 41 at 1.1 to 1.2 times, with one thread composing
// (pxdict_compose_alone, on a 200,000,000-byte dictionary); a writer that
// only copies gains little.

#include <cstddef>
#include <functional>
#include <string_view>

namespace px {

class OutputFile;

// The bytes of one batch, kept between batches so that their memory is
// touched once.
class ComposeBuffer {
 public:
  ComposeBuffer() = default;
  ~ComposeBuffer();
  ComposeBuffer(const ComposeBuffer&) = delete;
  ComposeBuffer& operator=(const ComposeBuffer&) = delete;

  // Room for at least n bytes at the end; Advance(n) then takes the bytes
  // composed there.
  char* Room(size_t n);
  void Advance(size_t n) { size_ += n; }
  void Write(const void* data, size_t length);
  void Write(std::string_view text) { Write(text.data(), text.size()); }

  const char* Data() const { return data_; }
  size_t Size() const { return size_; }
  void Clear() { size_ = 0; }

 private:
  char* data_ = nullptr;  // whole huge pages: a batch's megabytes fault in at once
  size_t size_ = 0;
  size_t capacity_ = 0;
};

struct ComposeBatches {
  size_t count = 0;        // pieces 0 .. count-1
  size_t perBatch = 4096;  // pieces in one batch
  // Composes pieces [begin, end) at the end of `buffer`. Runs on the calling
  // thread (`worker` 0) or the helper (1), both at once: `worker` tells
  // which, for state of its own. It must not call the port. False stops the
  // output.
  std::function<bool(unsigned worker, size_t begin, size_t end, ComposeBuffer& buffer)> compose;
  // Called on the calling thread once pieces [begin, end) are written, in
  // order (for the progress); may be empty.
  std::function<void(size_t begin, size_t end)> written;
};

// Writes the pieces' bytes to `out` in order. False when a compose step
// failed or the file refused a write. Without a helper thread to be had, the
// calling thread composes too.
bool ComposeInOrder(OutputFile& out, const ComposeBatches& batches);

}  // namespace px
