/*
 * Turns the steps of a pass into bar positions and a periodic log line, both sent through the
 * port.
 */
#include "runner/progress_chunk.h"

#include <algorithm>

#include "dict/format.h"
#include "runner/port.h"

namespace px {

ProgressChunk::ProgressChunk(RunPort& port, uint32_t count) : port_(port), count_(count) {
  port_.ProgressRange(count);
  port_.ProgressPosition(0);
}

void ProgressChunk::Step(uint32_t i, NextWindow next) {
  port_.ProgressPosition(std::min(count_, next == NextWindow::FromCurrent ? i : i + 1));
  ++window_;
  // The 8001st step is the first past the window, so a pass stepping every index from 0 first logs
  // i = 8000.
  if (window_ > kProgressWindow) {
    window_ = 0;
    port_.LogAppend(Format("已经处理了%08u条资源！\r\n", i));
  }
}

void ProgressChunk::Finish() { port_.ProgressPosition(count_); }

}  // namespace px
