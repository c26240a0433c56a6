#pragma once
// Functions 41 and 42: a whole dictionary from GBK to UTF-8 and back, so
// that the spreadsheet export can read it and its translation can return.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunGbkToUtf8Dict(JobContext* context);
uint32_t RunUtf8ToGbkDict(JobContext* context);

}  // namespace px
