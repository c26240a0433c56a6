#pragma once

#include <cstdint>

namespace px {

struct JobContext;

// The worker of a function that is not built yet: it says so and does
// nothing else.
uint32_t RunNotAvailable(JobContext* context);

}  // namespace px
