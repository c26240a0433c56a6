#pragma once
// Functions 41 and 42: a whole dictionary from GBK to UTF-8 and back, so
// that the spreadsheet export can read it and its translation can return.

namespace px {

struct FunctionJob;

extern const FunctionJob kGbkToUtf8Dict;
extern const FunctionJob kUtf8ToGbkDict;

}  // namespace px
