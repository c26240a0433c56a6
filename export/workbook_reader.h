#pragma once
// The rows of a workbook, sheet by sheet: XML Spreadsheet 2003 (what function
// 40 writes, and what Excel and LibreOffice save under that name) or an
// Office Open XML workbook (.xlsx). Only the texts of cells are read.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

// Columns A to E: the five columns of an exported row.
inline constexpr size_t kWorkbookColumns = 5;

struct WorkbookRow {
  uint32_t number = 0;  // in its sheet, from 1
  std::array<std::string, kWorkbookColumns> cells;
  bool textBeyond = false;  // a cell right of column E holds text

  bool Empty() const {
    for (const std::string& cell : cells)
      if (!cell.empty()) return false;
    return !textBeyond;
  }
};

// Receives the rows in order. A false result stops the reading.
class WorkbookRowSink {
 public:
  virtual ~WorkbookRowSink() = default;
  virtual bool BeginSheet(std::string_view name) = 0;
  virtual bool Row(const WorkbookRow& row) = 0;
  virtual bool EndSheet() = 0;
  // Before the rows of an XML workbook: the bytes of its text, which bound
  // the number of its rows, for room to be set aside.
  virtual void ExpectXmlBytes(uint64_t /*bytes*/) {}
};

enum class WorkbookRead { kDone, kStoppedBySink, kUnreadable };

// Reads the workbook at path into sink. kUnreadable sets *why (UTF-8, one
// line): the file is missing, of another kind, or not well formed.
WorkbookRead ReadWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why);

}  // namespace px
