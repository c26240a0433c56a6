#include "export/xml_stream.h"

#include <expat.h>

#include "dict/format.h"
#include "dict/text_routines.h"

namespace px {

class XmlStream {
 public:
  static void Attach(XmlHandler& handler, XML_Parser parser) { handler.parser_ = parser; }
};

namespace {

constexpr size_t kChunk = 1 << 20;

std::string SyntaxError(XML_Parser parser) {
  return Format("XML 格式错误（第%lu行第%lu列）：%s", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser)),
                static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser)), XML_ErrorString(XML_GetErrorCode(parser)));
}

}  // namespace

XmlPushParser::XmlPushParser(XmlHandler& handler) : handler_(handler) {
  XML_Parser parser = XML_ParserCreate(nullptr);
  parser_ = parser;
  if (parser == nullptr) return;
  XmlStream::Attach(handler, parser);
  XML_SetUserData(parser, this);
  XML_SetElementHandler(
      parser, [](void* data, const XML_Char* name, const XML_Char** attributes) {
        static_cast<XmlPushParser*>(data)->handler_.Start(name, attributes);
      },
      [](void* data, const XML_Char* name) { static_cast<XmlPushParser*>(data)->handler_.End(name); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    static_cast<XmlPushParser*>(data)->handler_.Text(text, static_cast<size_t>(length));
  });
  XML_SetStartDoctypeDeclHandler(parser, [](void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    static_cast<XmlPushParser*>(data)->sawDoctype_ = true;
  });
  XML_SetXmlDeclHandler(parser, [](void* data, const XML_Char*, const XML_Char* encoding, int) {
    if (encoding != nullptr && !EqualIgnoringAsciiCase(encoding, "UTF-8"))
      static_cast<XmlPushParser*>(data)->sawOtherEncoding_ = true;
  });
}

XmlPushParser::~XmlPushParser() {
  if (parser_ != nullptr) XML_ParserFree(static_cast<XML_Parser>(parser_));
}

XmlResult XmlPushParser::Feed(const char* data, size_t length, bool last, std::string* why) {
  XML_Parser parser = static_cast<XML_Parser>(parser_);
  if (parser == nullptr) {
    *why = "内存不足。";
    return XmlResult::kBad;
  }
  XML_Status status = XML_STATUS_OK;
  // expat takes an int's worth at a time.
  constexpr size_t kMost = 1u << 30;
  do {
    const size_t n = length < kMost ? length : kMost;
    status = XML_Parse(parser, data, static_cast<int>(n), last && n == length);
    data += n;
    length -= n;
  } while (status == XML_STATUS_OK && length > 0);
  return Result(status == XML_STATUS_OK, why);
}

char* XmlPushParser::Buffer(size_t capacity) {
  if (parser_ == nullptr) return nullptr;
  return static_cast<char*>(XML_GetBuffer(static_cast<XML_Parser>(parser_), static_cast<int>(capacity)));
}

XmlResult XmlPushParser::FeedBuffer(size_t length, bool last, std::string* why) {
  return Result(XML_ParseBuffer(static_cast<XML_Parser>(parser_), static_cast<int>(length), last) == XML_STATUS_OK, why);
}

XmlResult XmlPushParser::Result(bool parsed, std::string* why) {
  if (!handler_.Refusal().empty()) {
    *why = handler_.Refusal();
    return XmlResult::kBad;
  }
  if (handler_.Stopped()) return XmlResult::kStopped;
  if (!parsed) {
    *why = SyntaxError(static_cast<XML_Parser>(parser_));
    return XmlResult::kBad;
  }
  return XmlResult::kDone;
}

void XmlHandler::Stop() {
  if (stopped_) return;
  stopped_ = true;
  XML_StopParser(static_cast<XML_Parser>(parser_), XML_FALSE);
}

void XmlHandler::Refuse(std::string why) {
  if (refusal_.empty()) refusal_ = std::move(why);
  Stop();
}

XmlResult ParseXml(XmlHandler& handler, const std::function<long(char*, size_t)>& read, std::string* why) {
  XmlPushParser parser(handler);
  while (true) {
    char* buffer = parser.Buffer(kChunk);
    if (buffer == nullptr) {
      *why = "内存不足。";
      return XmlResult::kBad;
    }
    const long n = read(buffer, kChunk);
    if (n < 0) {
      *why = "读取文件失败。";
      return XmlResult::kBad;
    }
    const XmlResult result = parser.FeedBuffer(static_cast<size_t>(n), n == 0, why);
    if (result != XmlResult::kDone || n == 0) return result;
  }
}

}  // namespace px
