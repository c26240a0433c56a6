#pragma once
// Function 19: dictionary 01 in the partner's numbered two-line text format,
// every text on one line, bytes outside printable ASCII and GBK pairs in
// the "\x%02X" escape form.

namespace px {

struct FunctionJob;

extern const FunctionJob kPartnerExport;

}  // namespace px
