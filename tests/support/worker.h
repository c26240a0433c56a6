#pragma once
// A function as the tests name it: by its number in the catalogue.

#include <string_view>

#include "runner/job_context.h"

namespace px::test {

struct Worker {
  std::string_view number;
};

// One whole run of the function on the calling thread.
void RunNow(Worker worker, JobContext& context);

}  // namespace px::test
