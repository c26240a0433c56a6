#include "runner/progress_chunk.h"

#include <algorithm>

#include "dict/format.h"
#include "runner/port.h"

namespace px {

ProgressChunk::ProgressChunk(RunPort& port, uint32_t count) : port_(port), count_(count) {
  port_.ProgressRange(std::min(count, kProgressWindow));
  port_.ProgressStep(1);
  port_.ProgressPosition(0);
}

void ProgressChunk::Step(uint32_t i, NextWindow next) {
  port_.ProgressPosition(window_);
  ++window_;
  if (window_ > kProgressWindow) {
    window_ = 0;
    const uint32_t left = next == NextWindow::FromCurrent ? count_ - i : count_ - i - 1;
    port_.ProgressRange(std::min(left, kProgressWindow));
    port_.ProgressStep(1);
    port_.ProgressPosition(0);
    port_.LogAppend(Format("已经处理了%08u条资源！\r\n", i));
  }
}

void ProgressChunk::Finish() { port_.ProgressPosition(count_); }

}  // namespace px
