#pragma once
// The only argument of a worker: the front end's port and the last worker.

#include <atomic>
#include <thread>

namespace px {

class RunPort;

// How the last run ended; front ends that need a status (the command line)
// read it after the worker has returned.
enum class RunOutcome {
  None,       // no run yet, or still running
  Completed,  // the completion message was shown
  Failed,     // an error or refusal message was shown
  Declined,   // the user answered No or gave no output
};

struct JobContext {
  RunPort* port = nullptr;  // the front end: the dialog, the command line or a test
  std::thread worker;
  std::atomic<RunOutcome> outcome{RunOutcome::None};
};

}  // namespace px
