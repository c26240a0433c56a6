#pragma once
// The progress bar never spans more than 8000 entries: a run of more entries
// restarts it every 8000 entries with a log line.

#include <cstdint>

namespace px {

class RunPort;

inline constexpr uint32_t kProgressWindow = 8000;

// How many entries a new window spans: those from the entry at hand on, or
// only those after it. Functions differ here, so each says which.
enum class NextWindow { FromCurrent, AfterCurrent };

class ProgressChunk {
 public:
  // Range 0 to min(count, 8000), step 1, position 0.
  ProgressChunk(RunPort& port, uint32_t count);
  // One step for the entry with index i: the position becomes the window
  // counter, and when a window is full a new one begins with the log line
  // carrying i. Callers call it before or after handling the entry, and only
  // for the entries their rule counts.
  void Step(uint32_t i, NextWindow next);
  // The bookkeeping before the entry with index i is handled.
  void Before(uint32_t i) { Step(i, NextWindow::FromCurrent); }
  // After the last entry: the position becomes the count.
  void Finish();

 private:
  RunPort& port_;
  uint32_t count_;
  uint32_t window_ = 0;
};

}  // namespace px
