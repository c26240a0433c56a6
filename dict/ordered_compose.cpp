#include "dict/ordered_compose.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "dict/output_file.h"
#include "os/memory.h"

namespace px {

ComposeBuffer::~ComposeBuffer() { os::FreeBig(data_, capacity_); }

char* ComposeBuffer::Room(size_t n) {
  if (size_ + n > capacity_) {
    size_t capacity = capacity_ == 0 ? os::kHugePage : capacity_ * 2;
    if (capacity < size_ + n) capacity = os::RoundToHugePages(size_ + n);
    auto* grown = static_cast<char*>(os::AllocateBig(capacity));
    if (grown == nullptr) throw std::bad_alloc();
    if (size_ != 0) std::memcpy(grown, data_, size_);
    os::FreeBig(data_, capacity_);
    data_ = grown;
    capacity_ = capacity;
  }
  return data_ + size_;
}

void ComposeBuffer::Write(const void* data, size_t length) {
  if (length == 0) return;
  std::memcpy(Room(length), data, length);
  size_ += length;
}

namespace {

// A batch's slot: the batches take turns, batch k in slot k % kSlots, so the
// composing runs at most a slot's worth ahead of the writing. Batches are
// taken in order, so batch k may go into its slot once batch k - kSlots, the
// slot's last, is written.
constexpr size_t kSlots = 4;
constexpr size_t kNoBatch = static_cast<size_t>(-1);

struct Slot {
  ComposeBuffer buffer;
  size_t batch = kNoBatch;  // the batch composed in it, until written
  bool ok = true;
};

class Pipeline {
 public:
  Pipeline(OutputFile& out, const ComposeBatches& batches)
      : out_(out), batches_(batches), total_((batches.count + batches.perBatch - 1) / batches.perBatch) {}

  // A helper composes; this thread composes too, and writes each batch as
  // soon as the ones before it are written. (Writing takes a fraction of
  // the composing: a thread that only wrote would mostly wait, and two
  // helpers beside it would share the two cores with it.)
  bool Run() {
    std::thread helper;
    try {
      helper = std::thread([this] { Compose(1); });
    } catch (const std::system_error&) {
      return Alone();
    }
    const bool ok = ComposeAndWrite();
    if (!ok) Stop();
    helper.join();
    return ok;
  }

  // No helpers: the same batches, one after the other, here.
  bool Alone() {
    ComposeBuffer buffer;
    for (size_t batch = 0; batch < total_; ++batch) {
      if (!ComposeBatch(0, batch, buffer) || !out_.Write(buffer.Data(), buffer.Size())) return false;
      if (batches_.written) batches_.written(Begin(batch), End(batch));
    }
    return out_.Ok();
  }

 private:
  size_t Begin(size_t batch) const { return batch * batches_.perBatch; }
  size_t End(size_t batch) const {
    const size_t end = Begin(batch) + batches_.perBatch;
    return end < batches_.count ? end : batches_.count;
  }

  bool ComposeBatch(unsigned worker, size_t batch, ComposeBuffer& buffer) {
    buffer.Clear();
    try {
      return batches_.compose(worker, Begin(batch), End(batch), buffer);
    } catch (const std::exception&) {
      return false;  // out of memory, mostly: the output fails as a whole
    }
  }

  // Whether batch `batch`'s slot is free (under the lock).
  bool SlotFree(size_t batch) const { return batch < written_ + kSlots; }

  // The helper takes the next batch not yet taken: the two threads compose
  // at whatever pace each gets.
  void Compose(unsigned worker) {
    for (;;) {
      size_t batch = 0;
      {
        std::unique_lock lock(mutex_);
        if (stopped_ || nextBatch_ >= total_) return;
        batch = nextBatch_++;
        changed_.wait(lock, [&] { return stopped_ || SlotFree(batch); });
        if (stopped_) return;
      }
      Slot& slot = slots_[batch % kSlots];
      // The slot is this helper's until it hands it over below.
      const bool ok = ComposeBatch(worker, batch, slot.buffer);
      {
        std::lock_guard lock(mutex_);
        slot.ok = ok;
        slot.batch = batch;
      }
      changed_.notify_all();
      if (!ok) return;
    }
  }

  // This thread's part: the next batch in order is written once composed;
  // until then, this thread composes the next batch not yet taken where its
  // slot is free (never waiting for a slot: only this thread frees them).
  bool ComposeAndWrite() {
    std::unique_lock lock(mutex_);
    while (written_ < total_) {
      Slot& ready = slots_[written_ % kSlots];
      if (ready.batch == written_) {
        lock.unlock();
        if (!ready.ok || !out_.Write(ready.buffer.Data(), ready.buffer.Size())) return false;
        if (batches_.written) batches_.written(Begin(written_), End(written_));
        lock.lock();
        ready.batch = kNoBatch;
        ++written_;
        changed_.notify_all();
        continue;
      }
      if (nextBatch_ < total_ && SlotFree(nextBatch_)) {
        const size_t batch = nextBatch_++;
        Slot& vacant = slots_[batch % kSlots];
        lock.unlock();
        // A failed batch stops the output where it is written, after the
        // batches before it, as the helper's would.
        const bool ok = ComposeBatch(0, batch, vacant.buffer);
        lock.lock();
        vacant.ok = ok;
        vacant.batch = batch;
        continue;
      }
      changed_.wait(lock);
    }
    return out_.Ok();
  }

  void Stop() {
    {
      std::lock_guard lock(mutex_);
      stopped_ = true;
    }
    changed_.notify_all();
  }

  OutputFile& out_;
  const ComposeBatches& batches_;
  const size_t total_;
  std::array<Slot, kSlots> slots_;
  size_t nextBatch_ = 0;  // the first batch not yet taken
  size_t written_ = 0;    // batches written (changed by this thread alone)
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

}  // namespace

bool ComposeInOrder(OutputFile& out, const ComposeBatches& batches) {
  if (batches.count == 0 || batches.perBatch == 0) return out.Ok();
  Pipeline pipeline(out, batches);
#ifdef PXDICT_COMPOSE_ALONE
  // The benchmark's pxdict_compose_alone, which measures what the helper
  // saves: everything on this thread.
  return pipeline.Alone();
#else
  // One batch gains nothing from helpers.
  return batches.count <= batches.perBatch ? pipeline.Alone() : pipeline.Run();
#endif
}

}  // namespace px
