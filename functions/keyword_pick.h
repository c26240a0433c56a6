#pragma once
// Functions 13 and 14: the entries of dictionary 01 that hold a keyword taken
// from dictionary 02, written unchanged to a new dictionary.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunPickByEngKeywords(JobContext* context);
uint32_t RunPickBySectionKeywords(JobContext* context);

}  // namespace px
