#pragma once

namespace px::cli {

// The exit status of pxdict.
enum ExitStatus : int {
  kExitCompleted = 0,  // the function completed
  kExitFailed = 1,     // an error or refusal message was shown
  kExitUsage = 2,      // usage error: an unknown command, function or option, or one it needs missing
  kExitDeclined = 3,   // the user declined (No at the question)
};

}  // namespace px::cli
