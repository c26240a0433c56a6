#pragma once
// What the workbook readers give: the rows of a sheet, and the sink that
// takes them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace px {

// Columns A to E: the five columns of an exported row.
inline constexpr size_t kWorkbookColumns = 5;

// The most that Excel holds in one cell: 32767 UTF-16 code units, counted
// in the text that the cell stands for (function 40's escapes undone: its
// cells may be longer as written, but never stand for more).
inline constexpr uint32_t kMostCellUnits = 32767;
// The most bytes such a cell takes as written: function 40 writes each byte
// of a character that GBK lacks as "\xHH", twelve bytes for a character of
// one code unit. The readers stop at a cell that passes it rather than hold
// it; the rows' checks count the code units of the others.
inline constexpr uint32_t kMostCellBytes = 12 * kMostCellUnits;

// The most rows of a sheet: Excel's own bound (function 40 writes 50002 to a
// sheet). Rows that hold nothing count too, those after the end row as well.
inline constexpr uint32_t kMostSheetRows = 1u << 20;

// The XML that a workbook may take in all, every part of an .xlsx counted
// once, against the most bytes of text that its sink takes: an exported row
// takes a few hundred bytes of XML, and an exported dictionary takes about
// three to five times its size. A workbook of more is none that an export
// made, and reading it would only take time.
inline constexpr uint64_t kXmlBytesPerTextByte = 16;
inline constexpr uint64_t kLeastXmlBound = 1u << 20;  // for the fixed parts of a small bound
uint64_t MostXmlBytes(uint64_t mostTextBytes);
std::string XmlTooLargeReason(uint64_t mostXmlBytes);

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
  // The reader stops at row `row` of the current sheet (0: the workbook as
  // a whole) for `reason`; ReadWorkbook then returns kStoppedBySink.
  virtual void Refused(uint32_t /*row*/, std::string /*reason*/) {}
  // A cell of row `row` lost an entity's text (see XmlHandler::EntityDropped).
  virtual void EntityDropped(uint32_t /*row*/) {}
  // The most bytes of text the sink will take in all: the reader holds no
  // more than that for it (an .xlsx's shared strings) either.
  virtual uint64_t MostTextBytes() const { return UINT64_MAX; }
  // For a message about the XML at row `row` of the current sheet (inside
  // it, with the cells read so far, or after it when `partial` is null):
  // the place in words, or empty when the sink cannot tell.
  virtual std::string Where(uint32_t /*row*/, const WorkbookRow* /*partial*/) const { return {}; }
};

// Why a row is refused whose cell in `column` (from 1) is longer than a
// cell may be.
std::string CellTooLongReason(uint32_t column);

enum class WorkbookRead { kDone, kStoppedBySink, kUnreadable };

}  // namespace px
