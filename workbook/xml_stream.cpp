#include "workbook/xml_stream.h"

#include <expat.h>

#include <cstdlib>
#include <memory>
#include <new>

#include "dict/format.h"

namespace px {
namespace {

constexpr size_t kChunk = 1 << 20;

// What one parser may hold. A workbook needs a few megabytes: the chunk
// being parsed and the part of a tag left over from the last one. Only a
// hostile document needs more (a tag, an attribute or a comment of a
// gigabyte, which expat holds whole), and it is refused instead of held.
constexpr size_t kMostParserBytes = 64u << 20;

// expat's allocations, counted against kMostParserBytes. Each block starts
// with its size and its parser's count; only malloc has no block to find the
// count in, and it is only called while ParseXml runs on this thread.
struct ParserMemory {
  size_t used = 0;
  bool passed = false;  // an allocation was refused for the bound
};
thread_local ParserMemory* tMemory = nullptr;

struct alignas(16) BlockHead {
  size_t size;
  ParserMemory* memory;
};

bool Admit(ParserMemory& memory, size_t more) {
  if (more <= kMostParserBytes - memory.used) return true;
  memory.passed = true;
  return false;
}

void* Allocate(size_t size) {
  ParserMemory* memory = tMemory;
  if (memory == nullptr || !Admit(*memory, size)) return nullptr;
  auto* head = static_cast<BlockHead*>(std::malloc(sizeof(BlockHead) + size));
  if (head == nullptr) return nullptr;
  *head = {size, memory};
  memory->used += size;
  return head + 1;
}

void Release(void* block) {
  if (block == nullptr) return;
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  head->memory->used -= head->size;
  std::free(head);
}

void* Resize(void* block, size_t size) {
  if (block == nullptr) return Allocate(size);
  BlockHead* head = static_cast<BlockHead*>(block) - 1;
  ParserMemory& memory = *head->memory;
  const size_t old = head->size;
  if (size > old && !Admit(memory, size - old)) return nullptr;
  auto* moved = static_cast<BlockHead*>(std::realloc(head, sizeof(BlockHead) + size));
  if (moved == nullptr) return nullptr;
  moved->size = size;
  memory.used = memory.used - old + size;
  return moved + 1;
}

const XML_Memory_Handling_Suite kCountedMemory{Allocate, Resize, Release};

// Sets the count for the allocations of this thread while it lives.
class CountedOnThisThread {
 public:
  explicit CountedOnThisThread(ParserMemory& memory) : saved_(tMemory) { tMemory = &memory; }
  ~CountedOnThisThread() { tMemory = saved_; }

 private:
  ParserMemory* saved_;
};

struct ParserFree {
  void operator()(XML_ParserStruct* p) const { XML_ParserFree(p); }
};

}  // namespace

class XmlStream {
 public:
  static void Attach(XmlHandler& handler, XML_Parser parser) { handler.parser_ = parser; }

  // A handler that runs out of memory stops the parse, and the exception
  // goes on once expat has returned: it never passes through expat's frames.
  template <typename Call>
  static void Guarded(void* data, Call call) {
    auto& handler = *static_cast<XmlHandler*>(data);
    if (handler.outOfMemory_) return;
    try {
      call(handler);
    } catch (const std::bad_alloc&) {
      handler.outOfMemory_ = true;
      handler.Stop();
    }
  }
  static bool OutOfMemory(const XmlHandler& handler) { return handler.outOfMemory_; }
};

namespace {

void XMLCALL OnStart(void* data, const XML_Char* name, const XML_Char** attributes) {
  XmlStream::Guarded(data, [&](XmlHandler& h) { h.Start(name, attributes); });
}
void XMLCALL OnEnd(void* data, const XML_Char* name) {
  XmlStream::Guarded(data, [&](XmlHandler& h) { h.End(name); });
}
void XMLCALL OnText(void* data, const XML_Char* text, int length) {
  XmlStream::Guarded(data, [&](XmlHandler& h) { h.Text(text, static_cast<size_t>(length)); });
}
// Without this handler expat drops an external entity's reference without a
// word; with it, the text is not fetched either (nothing is read but the
// workbook), and the reader says what is missing.
int XMLCALL OnExternalEntity(XML_Parser parser, const XML_Char*, const XML_Char*, const XML_Char*, const XML_Char*) {
  XmlStream::Guarded(XML_GetUserData(parser), [](XmlHandler& h) { h.EntityDropped(); });
  return XML_STATUS_OK;
}
// An undeclared entity is no error where the document has declarations that
// expat does not read (an external DTD).
void XMLCALL OnSkippedEntity(void* data, const XML_Char*, int parameterEntity) {
  if (parameterEntity == 0) XmlStream::Guarded(data, [](XmlHandler& h) { h.EntityDropped(); });
}

}  // namespace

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
  ParserMemory memory;
  CountedOnThisThread counted(memory);
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate_MM(nullptr, &kCountedMemory, nullptr));
  if (!parser) throw std::bad_alloc();
  XmlStream::Attach(handler, parser.get());
  XML_SetUserData(parser.get(), &handler);
  XML_SetElementHandler(parser.get(), OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser.get(), OnText);
  XML_SetExternalEntityRefHandler(parser.get(), OnExternalEntity);
  XML_SetSkippedEntityHandler(parser.get(), OnSkippedEntity);
  auto failure = [&] {
    std::string where = handler.Where();
    if (where.empty())
      where = Format("第%lu行第%lu列", static_cast<unsigned long>(XML_GetCurrentLineNumber(parser.get())),
                     static_cast<unsigned long>(XML_GetCurrentColumnNumber(parser.get())));
    *why = Format(
        "XML 格式错误（%s）：%s", where.c_str(),
        memory.passed
            ? Format("单个标记过长，读取它需要超过 %u MB 内存。", static_cast<unsigned>(kMostParserBytes >> 20)).c_str()
            : XML_ErrorString(XML_GetErrorCode(parser.get())));
    return XmlResult::kBad;
  };
  while (true) {
    // expat's own buffer: the bytes are read into it, never copied.
    void* buffer = XML_GetBuffer(parser.get(), static_cast<int>(kChunk));
    if (buffer == nullptr) {
      if (memory.passed) return failure();
      throw std::bad_alloc();
    }
    const long n = read(static_cast<char*>(buffer), kChunk);
    if (n < 0) {
      *why = "读取文件失败。";
      return XmlResult::kBad;
    }
    const XML_Status status = XML_ParseBuffer(parser.get(), static_cast<int>(n), n == 0);
    if (XmlStream::OutOfMemory(handler)) throw std::bad_alloc();
    if (!handler.Refusal().empty()) {
      *why = handler.Refusal();
      return XmlResult::kBad;
    }
    if (handler.Stopped()) return XmlResult::kStopped;
    if (status != XML_STATUS_OK) {
      if (XML_GetErrorCode(parser.get()) == XML_ERROR_NO_MEMORY && !memory.passed) throw std::bad_alloc();
      return failure();
    }
    if (n == 0) return XmlResult::kDone;
  }
}

}  // namespace px
