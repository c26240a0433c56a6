#pragma once
// Function 52: a PO, XLIFF or TMX file (by its extension) back into a GBK
// dictionary. Given the dictionary that function 51 exported (dictionary
// 02), units are matched to its entries by id and only CHI is taken from
// the file.

namespace px {

struct FunctionJob;

extern const FunctionJob kExchangeImport;

}  // namespace px
