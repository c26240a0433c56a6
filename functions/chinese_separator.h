#pragma once
// Functions 05 and 06: a custom character after every GBK double-byte
// character of CHI, and the single space between two of them removed.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunAddCustomChar(JobContext* context);
uint32_t RunRemoveSpaceBetween(JobContext* context);

}  // namespace px
