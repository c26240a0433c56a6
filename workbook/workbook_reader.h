#pragma once
// The rows of a workbook, sheet by sheet: XML Spreadsheet 2003 (what function
// 40 writes, and what Excel and LibreOffice save under that name) or an
// Office Open XML workbook (.xlsx). Only the texts of cells are read.

#include <string>

#include "workbook/workbook_rows.h"

namespace px {

// Reads the workbook at path into sink. kUnreadable sets *why (UTF-8, one
// line): the file is missing, of another kind, or not well formed.
WorkbookRead ReadWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why);

}  // namespace px
