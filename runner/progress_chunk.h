#pragma once
// The progress bar never spans more than 8000 entries: a run of more entries
// restarts it every 8000 entries with a log line.

#include <cstdint>

namespace px {

class RunPort;

inline constexpr uint32_t kProgressWindow = 8000;

class ProgressChunk {
 public:
  // Range 0 to min(count, 8000), step 1, position 0.
  ProgressChunk(RunPort& port, uint32_t count);
  // The bookkeeping before the entry with index i is handled.
  void Before(uint32_t i);
  // After the last entry: the position becomes the count.
  void Finish();

 private:
  RunPort& port_;
  uint32_t count_;
  uint32_t window_ = 0;
};

}  // namespace px
