#pragma once
// The progress bar shows the whole pass: the entries done of all of them.
// Every 8000 entries the pass logs a line, as the dialog always has; the bar
// no longer restarts with it, so a long run shows how far it has come.

#include <cstdint>

namespace px {

class RunPort;

inline constexpr uint32_t kProgressWindow = 8000;

// Whether a step comes before the entry at hand is handled (it is not done
// yet) or after it (it is). Functions differ here, so each says which.
enum class NextWindow { FromCurrent, AfterCurrent };

class ProgressChunk {
 public:
  // Range 0 to count, position 0.
  ProgressChunk(RunPort& port, uint32_t count);
  // One step for the entry with index i: the position becomes the entries
  // done, and after every 8000 steps the log line carrying i is written.
  // Callers call it before or after handling the entry, and only for the
  // entries their rule counts.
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
