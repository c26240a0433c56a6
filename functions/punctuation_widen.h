#pragma once
// Function 12: the bytes of CHI listed in edit 1003 to their full-width forms
// in row A3 of GBK.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunWidenPunctuation(JobContext* context);

}  // namespace px
