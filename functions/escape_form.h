#pragma once
// Functions 10 and 11: the bytes of ENG that are not plain English text in
// the escape form "\xHH", and escapes in ENG and CHI back to their bytes.

namespace px {

struct FunctionJob;

extern const FunctionJob kEscapeEng;
extern const FunctionJob kUnescapeEngChi;

}  // namespace px
