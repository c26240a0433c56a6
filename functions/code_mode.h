#pragma once
// Functions 15, 16 and 17: the double-byte characters of CHI as code-mode
// groups (a prefix and four upper-case hexadecimal digits), for GBK and for
// Big5, and the groups back to their bytes.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunGbkToCodeMode(JobContext* context);
uint32_t RunCodeModeToChars(JobContext* context);
uint32_t RunBig5ToCodeMode(JobContext* context);

}  // namespace px
