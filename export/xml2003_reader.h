#pragma once
// The reader of XML Spreadsheet 2003 over expat's events, which also takes
// the rows that the fast reader (export/workbook_fast_xml.cpp) read between
// them.

#include <cstdint>
#include <string>
#include <string_view>

#include "export/workbook_reader.h"
#include "export/xml_stream.h"

namespace px {

// XML Spreadsheet 2003: Workbook > Worksheet > Table > Row > Cell > Data.
// Rows and cells may skip ahead with ss:Index (LibreOffice leaves empty
// cells out that way); a cell may span columns with ss:MergeAcross. The
// text of a Data element includes that of its rich-text children.
class Xml2003Reader : public XmlHandler {
 public:
  explicit Xml2003Reader(WorkbookRowSink& sink) : sink_(sink) {}

  void Start(const char* name, const char** attributes) override {
    ++depth_;
    const std::string_view local = LocalName(name);
    if (depth_ == 1) {
      if (local != "Workbook") Refuse(kNotWorkbook);
    } else if (local == "Worksheet" && depth_ == 2) {
      sheetDepth_ = depth_;
      rowNumber_ = 0;
      const char* sheetName = AttributeValue(attributes, "Name");
      if (!sink_.BeginSheet(sheetName != nullptr ? sheetName : "")) Stop();
    } else if (local == "Table" && sheetDepth_ != 0 && depth_ == sheetDepth_ + 1) {
      tableDepth_ = depth_;
    } else if (local == "Row" && tableDepth_ != 0 && depth_ == tableDepth_ + 1) {
      rowDepth_ = depth_;
      const char* index = AttributeValue(attributes, "Index");
      const uint32_t number = index != nullptr ? DecimalValue(index) : rowNumber_ + 1;
      if (number <= rowNumber_) return Refuse("行的 ss:Index 不正确：" + std::string(index));
      rowNumber_ = number;
      for (std::string& cell : row_.cells) cell.clear();
      row_.textBeyond = false;
      row_.number = number;
      nextColumn_ = 1;
    } else if (local == "Cell" && rowDepth_ != 0 && depth_ == rowDepth_ + 1) {
      cellDepth_ = depth_;
      const char* index = AttributeValue(attributes, "Index");
      column_ = index != nullptr ? DecimalValue(index) : nextColumn_;
      if (column_ < nextColumn_) return Refuse("单元格的 ss:Index 不正确：" + std::string(index));
      const char* merge = AttributeValue(attributes, "MergeAcross");
      nextColumn_ = column_ + 1 + (merge != nullptr ? DecimalValue(merge) : 0);
    } else if (local == "Data" && cellDepth_ != 0 && depth_ == cellDepth_ + 1) {
      dataDepth_ = depth_;
    }
  }

  void End(const char*) override {
    if (depth_ == dataDepth_) {
      dataDepth_ = 0;
    } else if (depth_ == cellDepth_) {
      cellDepth_ = 0;
    } else if (depth_ == rowDepth_) {
      rowDepth_ = 0;
      if (!sink_.Row(row_)) Stop();
    } else if (depth_ == tableDepth_) {
      tableDepth_ = 0;
    } else if (depth_ == sheetDepth_) {
      sheetDepth_ = 0;
      if (!sink_.EndSheet()) Stop();
    }
    --depth_;
  }

  void Text(const char* text, size_t length) override {
    if (dataDepth_ == 0 || length == 0) return;
    if (column_ >= 1 && column_ <= kWorkbookColumns) {
      row_.cells[column_ - 1].append(text, length);
    } else {
      row_.textBeyond = true;
    }
  }

 protected:
  // Between the children of a sheet's Table: where its rows are.
  bool InTableContent() const { return tableDepth_ != 0 && depth_ == tableDepth_; }

 public:
  // A row read elsewhere that stands here between the table's rows,
  // numbered 0 where it follows the row before. False where its number goes
  // back, as Start refuses it.
  bool TakeRow(WorkbookRow& row) {
    const uint32_t number = row.number != 0 ? row.number : rowNumber_ + 1;
    if (number <= rowNumber_) return false;
    rowNumber_ = row.number = number;
    if (!sink_.Row(row)) Stop();
    return true;
  }

 private:
  static constexpr const char* kNotWorkbook = "不是 XML 表格 2003 文件。";

  WorkbookRowSink& sink_;
  WorkbookRow row_;
  uint32_t depth_ = 0;
  uint32_t sheetDepth_ = 0, tableDepth_ = 0, rowDepth_ = 0, cellDepth_ = 0, dataDepth_ = 0;
  uint32_t rowNumber_ = 0;
  uint32_t column_ = 0;
  uint32_t nextColumn_ = 1;
};

}  // namespace px
