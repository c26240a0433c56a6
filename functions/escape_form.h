#pragma once
// Functions 10 and 11: the bytes of ENG that are not plain English text in
// the escape form "\xHH", and escapes in ENG and CHI back to their bytes.

#include <cstdint>

namespace px {

struct JobContext;

uint32_t RunEscapeEng(JobContext* context);
uint32_t RunUnescapeEngChi(JobContext* context);

}  // namespace px
