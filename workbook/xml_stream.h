#pragma once
// A streaming XML reader over expat for the workbook readers: bytes go in as
// they are read, so a workbook of any size needs little memory. Names come
// as written, with their prefixes.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace px {

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  // attributes: name, value, name, value, ..., nullptr.
  virtual void Start(const char* name, const char** attributes) = 0;
  virtual void End(const char* name) = 0;
  virtual void Text(const char* text, size_t length) = 0;
  // An entity reference whose text is not read (an external entity, or one
  // that the document does not declare): its text is missing where it
  // stands.
  virtual void EntityDropped() {}
  // Where the parse is, in the document's own terms (a sheet and a row),
  // for the message of an XML error; empty for the line and column, which
  // say little in a file of one line.
  virtual std::string Where() const { return {}; }

  // Called from a handler: stops the parse after the current callback.
  void Stop();
  // Stops the parse as not readable, with a reason.
  void Refuse(std::string why);
  bool Stopped() const { return stopped_; }
  const std::string& Refusal() const { return refusal_; }

 private:
  friend class XmlStream;
  void* parser_ = nullptr;
  bool stopped_ = false;
  bool outOfMemory_ = false;
  std::string refusal_;
};

enum class XmlResult { kDone, kStopped, kBad };

// Reads bytes with read(buffer, capacity) (the count, 0 at the end, -1 on
// failure) and parses them with handler. kBad sets *why. Running out of
// memory, in expat or in a handler, throws std::bad_alloc once the parser is
// stopped; a document that would need more than a few megabytes in expat
// itself (a tag or a comment of a gigabyte) is refused as kBad instead.
XmlResult ParseXml(XmlHandler& handler, const std::function<long(char*, size_t)>& read, std::string* why);

// The part of a name after its prefix. Names are matched without their
// namespaces: expat's namespace processing costs more than the reading
// itself, and no two names that the readers look for differ only there.
inline std::string_view LocalName(const char* name) {
  std::string_view n(name);
  const size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

// The value of the attribute whose local name is `local`, or nullptr.
inline const char* AttributeValue(const char** attributes, std::string_view local) {
  for (const char** a = attributes; *a != nullptr; a += 2)
    if (LocalName(a[0]) == local) return a[1];
  return nullptr;
}

// A row, column or index number written in decimal (ss:Index, r, a shared
// string's index); 0 when the text is not one or is out of range.
inline uint32_t DecimalValue(const char* text) {
  uint64_t v = 0;
  if (text == nullptr || *text == '\0') return 0;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return 0;
    v = v * 10 + static_cast<uint64_t>(*p - '0');
    if (v > UINT32_MAX / 2) return 0;
  }
  return static_cast<uint32_t>(v);
}

}  // namespace px
