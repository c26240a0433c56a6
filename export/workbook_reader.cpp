/*
 * Chooses how to read a workbook by the first four bytes of the file, not by its name: a zip
 * archive goes to ReadXlsxWorkbook, the old binary format is refused, and the rest is parsed as
 * XML. The fast XML reader may go first, with the general parser behind it; both feed the same
 * sink.
 */
#include "export/workbook_reader.h"

#include <cerrno>
#include <cstring>

#include "export/workbook_fast_xml.h"
#include "export/workbook_xlsx.h"
#include "export/xml2003_reader.h"
#include "export/xml_stream.h"
#include "os/file.h"

namespace px {
namespace {

class OpenFile {
 public:
  explicit OpenFile(const std::string& path) : fd_(os::OpenForReading(path)) {}
  ~OpenFile() {
    if (fd_ >= 0) os::CloseFile(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Reads the file from the start on, in order.
class FileReader {
 public:
  explicit FileReader(int fd) : fd_(fd) {}
  // Moves the offset only by what was read, so the end (0) or a failure (negative) is passed on as
  // it is.
  long operator()(char* buffer, size_t capacity) {
    const int64_t n = os::ReadAt(fd_, buffer, capacity, offset_);
    if (n > 0) offset_ += static_cast<uint64_t>(n);
    return static_cast<long>(n);
  }

 private:
  int fd_;
  uint64_t offset_ = 0;
};

}  // namespace

WorkbookRead ReadWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why, XmlReaders readers) {
  OpenFile file(path);
  uint64_t size = 0;
  if (file.Get() < 0 || !os::RegularFileSize(file.Get(), &size)) {
    *why = std::string("无法打开文件：") + std::strerror(file.Get() < 0 ? errno : EINVAL);
    return WorkbookRead::kUnreadable;
  }
  unsigned char magic[4] = {};
  const long got = FileReader(file.Get())(reinterpret_cast<char*>(magic), sizeof magic);
  // A file shorter than four bytes matches neither signature and is left to the XML readers to
  // judge.
  if (got == 4 && std::memcmp(magic, "PK\x03\x04", 4) == 0) return ReadXlsxWorkbook(path, sink, why);
  if (got == 4 && std::memcmp(magic, "\xD0\xCF\x11\xE0", 4) == 0) {
    *why = "这是二进制格式的 Excel 97-2003 工作簿，请先另存为“XML 表格 2003”或“Excel 工作簿（*.xlsx）”。";
    return WorkbookRead::kUnreadable;
  }
  if (got < 0) {
    *why = "读取文件失败。";
    return WorkbookRead::kUnreadable;
  }
  sink.ExpectXmlBytes(size);
  if (readers == XmlReaders::kFastThenExpat) {
    switch (ReadXml2003Fast(file.Get(), sink)) {
      case FastXmlRead::kDone: return WorkbookRead::kDone;
      case FastXmlRead::kStoppedBySink: return WorkbookRead::kStoppedBySink;
      // The fast reader may already have delivered rows, so the sink starts over before the second
      // reader goes through the file from its first byte.
      case FastXmlRead::kFallBack: sink.Restart(); break;
    }
  }
  Xml2003Reader reader(sink);
  FileReader read(file.Get());
  const XmlResult result = ParseXml(reader, read, why);
  if (result == XmlResult::kBad) return WorkbookRead::kUnreadable;
  return result == XmlResult::kStopped ? WorkbookRead::kStoppedBySink : WorkbookRead::kDone;
}

}  // namespace px
