#pragma once
// Function 40: a dictionary whose texts are UTF-8, exported as a workbook
// in the XML Spreadsheet 2003 format (.xls) in which only the Chinese column
// can be edited.

#include <cstdint>

namespace px {

struct FunctionJob;

// Data rows per worksheet.
inline constexpr uint32_t kWorkbookRowsPerSheet = 50000;

extern const FunctionJob kExcelWorkbook;

}  // namespace px
