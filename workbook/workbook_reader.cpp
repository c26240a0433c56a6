#include "workbook/workbook_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "dict/format.h"
#include "os/file.h"
#include "workbook/workbook_xlsx.h"
#include "workbook/xml_stream.h"

namespace px {
namespace {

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
      bytes_ = 0;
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
      // A stopped parse may still report the ends of elements.
      if (!Stopped() && !sink_.Row(row_)) Stop();
    } else if (depth_ == tableDepth_) {
      tableDepth_ = 0;
    } else if (depth_ == sheetDepth_) {
      sheetDepth_ = 0;
      if (!Stopped() && !sink_.EndSheet()) Stop();
    }
    --depth_;
  }

  void Text(const char* text, size_t length) override {
    if (dataDepth_ == 0 || length == 0 || Stopped()) return;
    if (column_ < 1 || column_ > kWorkbookColumns) {
      row_.textBeyond = true;
      return;
    }
    // Counted as the text comes: a cell of a gigabyte is refused once it
    // passes what any cell can take, never held.
    bytes_ += length;
    if (bytes_ > kMostCellBytes) {
      sink_.Refused(row_.number, CellTooLongReason(column_));
      return Stop();
    }
    row_.cells[column_ - 1].append(text, length);
  }

  void EntityDropped() override {
    if (dataDepth_ != 0) sink_.EntityDropped(row_.number);
  }

  std::string Where() const override {
    if (sheetDepth_ == 0) return {};
    return sink_.Where(rowNumber_, rowDepth_ != 0 ? &row_ : nullptr);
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
  size_t bytes_ = 0;  // of the current cell
};

// Reads the file from the start on, in order.
class FileReader {
 public:
  explicit FileReader(int fd, uint64_t most = UINT64_MAX) : fd_(fd), most_(most) {}
  long operator()(char* buffer, size_t capacity) {
    if (offset_ >= most_) return 0;
    const int64_t n =
        os::ReadAt(fd_, buffer, static_cast<size_t>(std::min<uint64_t>(capacity, most_ - offset_)), offset_);
    if (n > 0) offset_ += static_cast<uint64_t>(n);
    return static_cast<long>(n);
  }

 private:
  int fd_;
  uint64_t most_;
  uint64_t offset_ = 0;
};

}  // namespace

WorkbookRead ReadWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why) {
  const os::File file = os::OpenForReading(path);
  uint64_t size = 0;
  if (file.Get() < 0 || !os::RegularFileSize(file.Get(), &size)) {
    *why = std::string("无法打开文件：") + std::strerror(file.Get() < 0 ? errno : EINVAL);
    return WorkbookRead::kUnreadable;
  }
  unsigned char magic[4] = {};
  const long got = FileReader(file.Get())(reinterpret_cast<char*>(magic), sizeof magic);
  if (got == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0) return ReadXlsxWorkbook(path, sink, why);
  if (got == 4 && std::memcmp(magic, "\xD0\xCF\x11\xE0", 4) == 0) {
    *why = "这是二进制格式的 Excel 97-2003 工作簿，请先另存为“XML 表格 2003”或“Excel 工作簿（*.xlsx）”。";
    return WorkbookRead::kUnreadable;
  }
  if (got < 0) {
    *why = "读取文件失败。";
    return WorkbookRead::kUnreadable;
  }
  // The file is one part: its size is what it takes (a file that grows
  // while it is read is read no further than the bound either).
  const uint64_t most = MostXmlBytes(sink.MostTextBytes());
  if (size > most) {
    sink.Refused(0, XmlTooLargeReason(most));
    return WorkbookRead::kStoppedBySink;
  }
  sink.ExpectXmlBytes(size);
  Xml2003Reader reader(sink);
  FileReader read(file.Get(), most);
  const XmlResult result = ParseXml(reader, read, why);
  if (result == XmlResult::kBad) return WorkbookRead::kUnreadable;
  return result == XmlResult::kStopped ? WorkbookRead::kStoppedBySink : WorkbookRead::kDone;
}

}  // namespace px
