#pragma once
// Function 51: a GBK dictionary as a file of a translation exchange format
// (PO, XLIFF 1.2 or TMX 1.4b, by the output's extension), UTF-8, for the
// tools that translators use; function 52 reads it back.

namespace px {

struct FunctionJob;

extern const FunctionJob kExchangeExport;

}  // namespace px
