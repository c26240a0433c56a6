#pragma once

namespace px::cli {

// The exit status of pxdict.
enum ExitStatus : int {
  kExitCompleted = 0,  // the function completed
  kExitFailed = 1,     // an error or refusal message was shown
  kExitUsage = 2,      // usage error: an unknown command, function or option
  kExitDeclined = 3,   // the user declined or gave no output
};

}  // namespace px::cli
