#pragma once

#include "runner/job_context.h"

namespace px {

inline constexpr const char* kExecuteFailedText = "功能函数执行失败！";

// Starts the worker of catalogue row `index` on its own thread and returns
// at once. The previous worker, whose run has ended, is joined first.
// False when no worker could be started or index is outside the catalogue;
// the caller then shows kExecuteFailedText (caption "错误", stop icon).
bool Execute(JobContext& context, int index);

// Waits for the current worker, if any (used by the command line and tests).
void WaitForWorker(JobContext& context);

}  // namespace px
