#include "dict/ordered_compose.h"

#include <array>
#include <condition_variable>
#include <cstring>
#include <exception>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "dict/huge_page_allocator.h"
#include "dict/output_file.h"

namespace px {

ComposeBuffer::~ComposeBuffer() {
  if (data_ != nullptr) UnmapHugePages(data_, capacity_);
}

char* ComposeBuffer::Room(size_t n) {
  if (size_ + n > capacity_) {
    size_t capacity = capacity_ == 0 ? kHugePage : capacity_ * 2;
    if (capacity < size_ + n) capacity = RoundToHugePages(size_ + n);
    auto* grown = static_cast<char*>(MapHugePages(capacity));
    if (grown == nullptr) throw std::bad_alloc();
    if (size_ != 0) std::memcpy(grown, data_, size_);
    if (data_ != nullptr) UnmapHugePages(data_, capacity_);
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

// A batch's slot: the batches take turns, batch k in slot k % kSlots, so a
// helper runs at most a slot's worth ahead of the writing.
constexpr size_t kSlots = 4;
constexpr size_t kNoBatch = static_cast<size_t>(-1);

struct Slot {
  ComposeBuffer buffer;
  size_t batch = kNoBatch;  // the batch composed in it, until written
  bool ok = true;
  bool busy = false;  // taken by a helper, until its batch is written
  size_t turn = 0;    // the batch whose turn it is to take it next
};

class Pipeline {
 public:
  Pipeline(OutputFile& out, const ComposeBatches& batches)
      : out_(out), batches_(batches), total_((batches.count + batches.perBatch - 1) / batches.perBatch) {
    for (size_t s = 0; s < kSlots; ++s) slots_[s].turn = s;
  }

  // Two helpers compose, this thread writes.
  bool Run() {
    std::array<std::thread, 2> helpers;
    try {
      for (unsigned w = 0; w < helpers.size(); ++w) helpers[w] = std::thread([this, w] { Compose(w); });
    } catch (const std::system_error&) {
      Stop();
      for (std::thread& helper : helpers)
        if (helper.joinable()) helper.join();
      return Alone();
    }
    const bool ok = WriteInOrder();
    if (!ok) Stop();
    for (std::thread& helper : helpers) helper.join();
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

  // Each helper takes the next batch not yet taken: the helper that shares
  // a core with the writing gets less done, and batches dealt out by turn
  // would hold the other one to its pace.
  void Compose(unsigned worker) {
    for (;;) {
      size_t batch = 0;
      Slot* taken = nullptr;
      {
        std::unique_lock lock(mutex_);
        if (stopped_ || nextBatch_ >= total_) return;
        batch = nextBatch_++;
        taken = &slots_[batch % kSlots];
        // In turn: the batch before it in this slot may not be taken yet.
        changed_.wait(lock, [&] { return stopped_ || (!taken->busy && taken->turn == batch); });
        if (stopped_) return;
        taken->busy = true;
        taken->turn += kSlots;
      }
      Slot& slot = *taken;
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

  bool WriteInOrder() {
    for (size_t batch = 0; batch < total_; ++batch) {
      Slot& slot = slots_[batch % kSlots];
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return slot.batch == batch; });
      }
      if (!slot.ok || !out_.Write(slot.buffer.Data(), slot.buffer.Size())) return false;
      {
        std::lock_guard lock(mutex_);
        slot.batch = kNoBatch;
        slot.busy = false;
      }
      changed_.notify_all();
      if (batches_.written) batches_.written(Begin(batch), End(batch));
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
  size_t nextBatch_ = 0;  // the first batch no helper has taken
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stopped_ = false;
};

}  // namespace

bool ComposeInOrder(OutputFile& out, const ComposeBatches& batches) {
  if (batches.count == 0 || batches.perBatch == 0) return out.Ok();
  Pipeline pipeline(out, batches);
  // One batch gains nothing from helpers.
  return batches.count <= batches.perBatch ? pipeline.Alone() : pipeline.Run();
}

}  // namespace px
