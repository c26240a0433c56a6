/*
 * Escapes text for the XML exchange formats and feeds a file to the streaming parser, turning the
 * parser's result into an ExchangeRead.
 */
#include "export/exchange_xml.h"

#include <cerrno>

#include "os/file.h"

namespace px {

void AppendXmlText(std::string& out, std::string_view text, bool attribute) {
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '\r':
        out += "&#13;";
        break;
      case '"':
        out += attribute ? "&quot;" : "\"";
        break;
      case '\t':
        // A parser turns a literal tab or line feed in an attribute into a space, so both go in as
        // character references there.
        out += attribute ? "&#9;" : "\t";
        break;
      case '\n':
        out += attribute ? "&#10;" : "\n";
        break;
      default:
        // Byte 0x01 becomes E2 90 81, which is U+2401; bytes from 0x20 up pass unchanged.
        if (IsPicturedControl(byte, true)) {
          AppendControlPicture(out, byte);
        } else {
          out += c;
        }
    }
  }
}

ExchangeRead ReadXmlFile(const std::string& path, XmlHandler& handler, std::string* why) {
  const os::File file = os::OpenForReading(path);
  uint64_t size = 0;
  if (!file || !os::RegularFileSize(file.Get(), &size)) {
    *why = "无法打开文件：" + os::ErrorText(errno);
    return ExchangeRead::kBad;
  }
  uint64_t offset = 0;
  const int fd = file.Get();
  const auto read = [fd, &offset](char* buffer, size_t capacity) -> long {
    const int64_t n = os::ReadAt(fd, buffer, capacity, offset);
    // Zero or a negative result leaves the offset alone and goes to ParseXml as it is.
    if (n > 0) offset += static_cast<uint64_t>(n);
    return static_cast<long>(n);
  };
  switch (ParseXml(handler, read, why)) {
    case XmlResult::kDone:
      return ExchangeRead::kDone;
    case XmlResult::kStopped:
      return ExchangeRead::kStopped;
    default:
      return ExchangeRead::kBad;
  }
}

// One list serves both formats, matched by exact case.
bool IsTextInline(std::string_view localName) { return localName == "g" || localName == "mrk" || localName == "hi"; }

}  // namespace px
