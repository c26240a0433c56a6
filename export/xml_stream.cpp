/*
 * Pulls bytes from a caller's read function into expat and hands the events to an XmlHandler,
 * passed as expat's user data. The handler also holds the parser, so its callbacks can end the
 * parse early through Stop or Refuse. ParseXml sets `why` only when it returns kBad.
 */
#include "export/xml_stream.h"

#include <expat.h>

#include <memory>

#include "dict/format.h"

namespace px {
namespace {

constexpr size_t kChunk = 1 << 20;

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  static_cast<XmlHandler*>(data)->Start(name, attributes);
}
void XMLCALL OnEnd(void* data, const XML_Char* name) { static_cast<XmlHandler*>(data)->End(name); }
// expat may deliver one run of text in several calls, so a handler has to append the pieces.
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  static_cast<XmlHandler*>(data)->Text(text, static_cast<size_t>(length));
}

struct ParserFree {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

class XmlStream {
 public:
  static void Attach(XmlHandler& handler, XML_Parser parser) { handler.parser_ = parser; }
};

// Valid only while ParseXml runs, since the parser is freed when it returns.
void XmlHandler::Stop() {
  if (stopped_) return;
  stopped_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

// The first reason is kept, as expat may still deliver a few events after a stop.
void XmlHandler::Refuse(std::string why) {
  if (refusal_.empty()) refusal_ = std::move(why);
  Stop();
}

XmlResult ParseXml(XmlHandler& handler, const std::function<long(char*, size_t)>& read, std::string* why) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
  if (!parser) {
    *why = "内存不足。";
    return XmlResult::kBad;
  }
  XmlStream::Attach(handler, parser.get());
  XML_SetUserData(parser.get(), &handler);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  while (true) {
    // expat's own buffer: the bytes are read into it, never copied.
    void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(kChunk));
    if (buffer == nullptr) {
      *why = "内存不足。";
      return XmlResult::kBad;
    }
    const long n = read(static_cast<char*>(buffer), kChunk);
    if (n < 0) {
      *why = "读取文件失败。";
      return XmlResult::kBad;
    }
    // The read of 0 bytes is passed on as the final buffer, which lets expat report a document cut
    // short.
    const XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(n), n == 0);
    // Refuse also stops, and a stop makes expat return an error status, so the order is refusal,
    // stop, then syntax error.
    if (!handler.Refusal().empty()) {
      *why = handler.Refusal();
      return XmlResult::kBad;
    }
    if (handler.Stopped()) return XmlResult::kStopped;
    if (status != XML_STATUS_OK) {
      *why = Format("XML 格式错误（第%lu行第%lu列）：%s",
                    static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())),
                    static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser.get())),
                    XML_ErrorString(XML_GetErrorCode(parser.get())));
      return XmlResult::kBad;
    }
    if (n == 0) return XmlResult::kDone;
  }
}

}  // namespace px
