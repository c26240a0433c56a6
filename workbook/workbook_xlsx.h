#pragma once
// The Office Open XML half of the workbook reader (.xlsx).

#include <string>
#include <string_view>

#include "workbook/workbook_rows.h"

namespace px {

WorkbookRead ReadXlsxWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why);

// Undoes the "_xHHHH_" form in which .xlsx texts carry UTF-16 code units
// (control characters, and "_x" itself as "_x005F_"). U+0000, which no
// dictionary text can hold, becomes "\x00", the form in which a zero byte
// stays in a cell of an XML workbook.
std::string DecodeXlsxEscapes(std::string_view text);

}  // namespace px
