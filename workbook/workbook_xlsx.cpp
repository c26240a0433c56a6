#include "workbook/workbook_xlsx.h"

#include <zip.h>

#include <memory>
#include <new>
#include <set>
#include <vector>

#include "dict/format.h"
#include "dict/text_codec.h"
#include "os/file.h"
#include "workbook/xml_stream.h"

namespace px {
namespace {

struct ZipClose {
  void operator()(zip_t* z) const { zip_discard(z); }
};
struct ZipFileClose {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Zip = std::unique_ptr<zip_t, ZipClose>;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The code unit of "_xHHHH_" at text[i], or -1.
long EscapedUnit(std::string_view text, size_t i) {
  if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
  long v = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int d = HexDigit(text[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// libzip's failures to allocate are running out of memory, as anywhere.
void ThrowIfOutOfMemory(int zipError) {
  if (zipError == ZIP_ER_MEMORY) throw std::bad_alloc();
}

// The members of the package, each parsed once at most, and their XML
// counted against one bound for them all: a workbook may list many sheets
// that name one part, and a part read again for each would cost without end.
class Package {
 public:
  Package(zip_t* zip, WorkbookRowSink& sink) : zip_(zip), sink_(sink), left_(MostXmlBytes(sink.MostTextBytes())) {}

  // Parses member `name` with handler. kUnreadable sets *why; kStoppedBySink
  // has told the sink why (the XML passed the bound). A handler that stops
  // the parse gives kDone: the caller asks it.
  WorkbookRead Parse(const std::string& name, XmlHandler& handler, std::string* why) {
    if (!read_.insert(name).second) {
      *why = "xlsx 文件中的 " + name + " 被引用了不止一次。";
      return WorkbookRead::kUnreadable;
    }
    std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(zip_, name.c_str(), 0));
    if (!file) {
      const int error = zip_error_code_zip(zip_get_error(zip_));
      ThrowIfOutOfMemory(error);
      *why = error == ZIP_ER_NOENT ? "xlsx 文件中缺少 " + name + "。" : name + "：" + zip_strerror(zip_);
      return WorkbookRead::kUnreadable;
    }
    bool passed = false;
    std::string inner;
    const XmlResult result = ParseXml(
        handler,
        [&](char* buffer, size_t capacity) -> long {
          const zip_int64_t n = zip_fread(file.get(), buffer, capacity);
          if (n < 0) ThrowIfOutOfMemory(zip_error_code_zip(zip_file_get_error(file.get())));
          if (n > 0 && static_cast<uint64_t>(n) > left_) {
            passed = true;
            return -1;
          }
          if (n > 0) left_ -= static_cast<uint64_t>(n);
          return static_cast<long>(n);
        },
        &inner);
    if (passed) {
      sink_.Refused(0, XmlTooLargeReason(MostXmlBytes(sink_.MostTextBytes())));
      return WorkbookRead::kStoppedBySink;
    }
    if (result == XmlResult::kBad) {
      *why = name + "：" + inner;
      return WorkbookRead::kUnreadable;
    }
    return WorkbookRead::kDone;
  }

 private:
  zip_t* zip_;
  WorkbookRowSink& sink_;
  uint64_t left_;
  std::set<std::string> read_;
};

// The folder of a member ("xl/" for "xl/workbook.xml").
std::string FolderOf(const std::string& member) {
  const size_t slash = member.rfind('/');
  return slash == std::string::npos ? std::string() : member.substr(0, slash + 1);
}

// A relationship's target as a member name, from the folder of its source.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
  std::string joined = !target.empty() && target[0] == '/' ? target.substr(1) : folder + target;
  std::vector<std::string> parts;
  size_t at = 0;
  while (at <= joined.size()) {
    size_t slash = joined.find('/', at);
    if (slash == std::string::npos) slash = joined.size();
    const std::string part = joined.substr(at, slash - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = slash + 1;
  }
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "/") + part;
  return out;
}

struct Relationship {
  std::string id, type, target;
};

// The package's lists (relationships, sheets) take a few kilobytes; one that
// takes more than this is no workbook's, and is refused rather than held.
constexpr size_t kMostListBytes = 16u << 20;

// Counts the bytes of a list's items; false once they pass kMostListBytes.
class ListBytes {
 public:
  bool Add(size_t bytes) {
    held_ += bytes;
    return held_ <= kMostListBytes;
  }

 private:
  size_t held_ = 0;
};

constexpr const char* kListTooLarge = "列表过大，不是工作簿的内容。";

class RelationshipsReader : public XmlHandler {
 public:
  std::vector<Relationship> relationships;
  void Start(const char* name, const char** attributes) override {
    if (LocalName(name) != "Relationship") return;
    const char* id = AttributeValue(attributes, "Id");
    const char* type = AttributeValue(attributes, "Type");
    const char* target = AttributeValue(attributes, "Target");
    if (!id || !type || !target) return;
    relationships.push_back({id, type, target});
    const Relationship& r = relationships.back();
    if (!bytes_.Add(sizeof r + r.id.size() + r.type.size() + r.target.size())) Refuse(kListTooLarge);
  }
  void End(const char*) override {}
  void Text(const char*, size_t) override {}

  const Relationship* OfType(std::string_view suffix) const {
    for (const Relationship& r : relationships)
      if (std::string_view(r.type).ends_with(suffix)) return &r;
    return nullptr;
  }
  const Relationship* WithId(std::string_view id) const {
    for (const Relationship& r : relationships)
      if (r.id == id) return &r;
    return nullptr;
  }

 private:
  ListBytes bytes_;
};

class WorkbookPartReader : public XmlHandler {
 public:
  struct Sheet {
    std::string name, relationship;
  };
  std::vector<Sheet> sheets;
  void Start(const char* name, const char** attributes) override {
    if (LocalName(name) != "sheet") return;
    const char* sheetName = AttributeValue(attributes, "name");
    const char* id = AttributeValue(attributes, "id");
    sheets.push_back({sheetName ? sheetName : "", id ? id : ""});
    if (!bytes_.Add(sizeof(Sheet) + sheets.back().name.size() + sheets.back().relationship.size()))
      Refuse(kListTooLarge);
  }
  void End(const char*) override {}
  void Text(const char*, size_t) override {}

 private:
  ListBytes bytes_;
};

// The text of a cell or a string item as read.
struct CellText {
  std::string text;
  bool tooLong = false;  // longer than kMostCellBytes; the text is dropped
  bool dropped = false;  // an entity's text is missing from it
};

// Gathers a text as it comes, up to kMostCellBytes ("_xHHHH_" takes seven
// bytes for a code unit, less than function 40's escapes).
class RawText {
 public:
  void Append(const char* text, size_t length) {
    if (value_.tooLong) return;
    if (length > kMostCellBytes - value_.text.size()) {
      value_.tooLong = true;
      std::string().swap(value_.text);
      return;
    }
    value_.text.append(text, length);
  }
  void NoteDropped() { value_.dropped = true; }
  bool TooLong() const { return value_.tooLong; }
  // The text gathered, with the "_xHHHH_" form undone when `escaped`; starts
  // a new one.
  CellText Take(bool escaped) {
    CellText out = std::move(value_);
    value_ = CellText();
    if (escaped && !out.tooLong) out.text = DecodeXlsxEscapes(out.text);
    return out;
  }

 private:
  CellText value_;
};

// The text of a rich or plain string item: every <t> but those of phonetic
// runs (<rPh>).
class StringItemText {
 public:
  void Start(std::string_view local) {
    if (local == "rPh") ++phonetic_;
    if (local == "t" && phonetic_ == 0) inText_ = true;
  }
  void End(std::string_view local) {
    if (local == "rPh") --phonetic_;
    if (local == "t") inText_ = false;
  }
  void Text(const char* text, size_t length) {
    if (inText_) raw_.Append(text, length);
  }
  void EntityDropped() {
    if (inText_) raw_.NoteDropped();
  }
  CellText Take() { return raw_.Take(true); }
  bool TooLong() const { return raw_.TooLong(); }

 private:
  int phonetic_ = 0;
  bool inText_ = false;
  RawText raw_;
};

// The shared strings, held up to `most` bytes. An item too long for a cell is
// kept as such, without its text: only a cell that uses it is refused.
class SharedStringsReader : public XmlHandler {
 public:
  explicit SharedStringsReader(uint64_t most) : most_(most) {}
  std::vector<CellText> strings;
  bool tooMuch = false;  // the strings passed `most`; the parse stopped

  void Start(const char* name, const char**) override {
    const std::string_view local = LocalName(name);
    if (local == "si") inItem_ = true;
    if (inItem_) item_.Start(local);
  }
  void End(const char* name) override {
    const std::string_view local = LocalName(name);
    if (!inItem_) return;
    item_.End(local);
    if (local == "si") {
      strings.push_back(item_.Take());
      inItem_ = false;
      held_ += sizeof(CellText) + strings.back().text.size();
      if (held_ > most_) {
        tooMuch = true;
        Stop();
      }
    }
  }
  void Text(const char* text, size_t length) override {
    if (inItem_) item_.Text(text, length);
  }
  void EntityDropped() override {
    if (inItem_) item_.EntityDropped();
  }

 private:
  uint64_t most_;
  uint64_t held_ = 0;
  bool inItem_ = false;
  StringItemText item_;
};

// Column number of a cell reference ("C12" gives 3); 0 when there is none.
uint32_t ColumnOf(const char* reference) {
  uint32_t column = 0;
  for (const char* p = reference; *p >= 'A' && *p <= 'Z'; ++p) {
    column = column * 26 + static_cast<uint32_t>(*p - 'A' + 1);
    if (column > 100000) return 0;
  }
  return column;
}

class SheetReader : public XmlHandler {
 public:
  SheetReader(WorkbookRowSink& sink, const std::vector<CellText>& strings) : sink_(sink), strings_(strings) {}

  void Start(const char* name, const char** attributes) override {
    ++depth_;
    const std::string_view local = LocalName(name);
    if (inCell_) {
      if (depth_ == cellDepth_ + 1 && local == "v") inValue_ = true;
      if (depth_ == cellDepth_ + 1 && local == "is") inInline_ = true;
      if (inInline_) inline_.Start(local);
    } else if (local == "row") {
      const char* r = AttributeValue(attributes, "r");
      const uint32_t number = r != nullptr ? DecimalValue(r) : rowNumber_ + 1;
      if (number <= rowNumber_) return Refuse("行号不正确：" + std::string(r ? r : ""));
      rowNumber_ = number;
      row_.number = number;
      for (std::string& cell : row_.cells) cell.clear();
      row_.textBeyond = false;
      column_ = 0;
      inRow_ = true;
      rowDepth_ = depth_;
    } else if (local == "c" && inRow_) {
      const char* r = AttributeValue(attributes, "r");
      const uint32_t column = r != nullptr ? ColumnOf(r) : column_ + 1;
      if (column <= column_) return Refuse("单元格位置不正确：" + std::string(r ? r : ""));
      column_ = column;
      const char* type = AttributeValue(attributes, "t");
      type_ = type != nullptr ? type : "n";
      value_ = RawText();
      inline_ = StringItemText();
      inCell_ = true;
      cellDepth_ = depth_;
    }
  }

  void End(const char* name) override {
    const std::string_view local = LocalName(name);
    if (inCell_ && depth_ > cellDepth_) {
      if (depth_ == cellDepth_ + 1 && local == "v") inValue_ = false;
      if (inInline_) inline_.End(local);
      if (depth_ == cellDepth_ + 1 && local == "is") inInline_ = false;
    } else if (inCell_ && depth_ == cellDepth_) {
      inCell_ = false;
      CellText cell = TakeCellText();
      if (cell.tooLong && !Stopped()) {
        sink_.Refused(rowNumber_, CellTooLongReason(column_));
        Stop();
      }
      if (cell.dropped) sink_.EntityDropped(rowNumber_);
      if (column_ <= kWorkbookColumns) {
        row_.cells[column_ - 1] = std::move(cell.text);
      } else if (!cell.text.empty()) {
        row_.textBeyond = true;
      }
    } else if (inRow_ && depth_ == rowDepth_) {
      inRow_ = false;
      if (!Stopped() && !sink_.Row(row_)) Stop();
    }
    --depth_;
  }

  void Text(const char* text, size_t length) override {
    if (Stopped()) return;
    if (inValue_) value_.Append(text, length);
    if (inInline_) inline_.Text(text, length);
    // Past what the longest cell can take, a text is refused before it is
    // read to its end.
    if (value_.TooLong() || inline_.TooLong()) {
      sink_.Refused(rowNumber_, CellTooLongReason(column_));
      Stop();
    }
  }

  void EntityDropped() override {
    if (inValue_) value_.NoteDropped();
    if (inInline_) inline_.EntityDropped();
  }

  std::string Where() const override { return sink_.Where(rowNumber_, inRow_ ? &row_ : nullptr); }

 private:
  CellText TakeCellText() {
    if (type_ == "s") {
      const CellText value = value_.Take(false);
      const uint32_t index = DecimalValue(value.text.c_str());
      if ((index == 0 && value.text != "0") || index >= strings_.size()) {
        Refuse("共享字符串的序号不正确：" + value.text.substr(0, 20));
        return {};
      }
      return strings_[index];
    }
    if (type_ == "inlineStr") return inline_.Take();
    // Numbers, booleans and errors as written.
    return value_.Take(type_ == "str");
  }

  WorkbookRowSink& sink_;
  const std::vector<CellText>& strings_;
  WorkbookRow row_;
  uint32_t rowNumber_ = 0;
  uint32_t column_ = 0;
  uint32_t depth_ = 0;
  uint32_t rowDepth_ = 0;
  uint32_t cellDepth_ = 0;
  bool inRow_ = false, inCell_ = false, inValue_ = false, inInline_ = false;
  std::string type_;
  RawText value_;
  StringItemText inline_;
};

}  // namespace

std::string DecodeXlsxEscapes(std::string_view text) {
  if (text.find("_x") == std::string_view::npos) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const long unit = EscapedUnit(text, i);
    if (unit < 0) {
      out += text[i++];
      continue;
    }
    char32_t codePoint = static_cast<char32_t>(unit);
    size_t taken = 7;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const long low = EscapedUnit(text, i + 7);
      if (low < 0xDC00 || low > 0xDFFF) {
        out += text[i++];  // a lone half is no character: keep the text
        continue;
      }
      codePoint = 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (static_cast<char32_t>(low) - 0xDC00);
      taken = 14;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      out += text[i++];
      continue;
    }
    i += taken;
    if (codePoint == 0) {
      // A zero byte would end the text, and what follows it would be lost.
      out += "\\x00";
      continue;
    }
    unsigned char bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(codePoint, bytes));
  }
  return out;
}

WorkbookRead ReadXlsxWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why) {
  int error = 0;
  Zip zip(zip_open(os::NativePath(path).c_str(), ZIP_RDONLY, &error));
  if (!zip) {
    ThrowIfOutOfMemory(error);
    zip_error_t z;
    zip_error_init_with_code(&z, error);
    *why = std::string("无法打开 xlsx 文件：") + zip_error_strerror(&z);
    zip_error_fini(&z);
    return WorkbookRead::kUnreadable;
  }
  Package members(zip.get(), sink);
  RelationshipsReader package;
  if (const WorkbookRead r = members.Parse("_rels/.rels", package, why); r != WorkbookRead::kDone) return r;
  const Relationship* office = package.OfType("/officeDocument");
  if (office == nullptr) {
    *why = "xlsx 文件中没有工作簿。";
    return WorkbookRead::kUnreadable;
  }
  const std::string workbookPart = ResolveTarget("", office->target);
  const std::string folder = FolderOf(workbookPart);
  const std::string relsPart = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
  RelationshipsReader parts;
  WorkbookPartReader workbook;
  if (const WorkbookRead r = members.Parse(relsPart, parts, why); r != WorkbookRead::kDone) return r;
  if (const WorkbookRead r = members.Parse(workbookPart, workbook, why); r != WorkbookRead::kDone) return r;

  SharedStringsReader shared(sink.MostTextBytes());
  if (const Relationship* strings = parts.OfType("/sharedStrings")) {
    const std::string member = ResolveTarget(folder, strings->target);
    if (const WorkbookRead r = members.Parse(member, shared, why); r != WorkbookRead::kDone) return r;
    if (shared.tooMuch) {
      sink.Refused(0, Format("共享字符串（%s）大于 %llu 字节的上限。", member.c_str(),
                             static_cast<unsigned long long>(sink.MostTextBytes())));
      return WorkbookRead::kStoppedBySink;
    }
  }
  for (const WorkbookPartReader::Sheet& sheet : workbook.sheets) {
    const Relationship* target = parts.WithId(sheet.relationship);
    if (target == nullptr) {
      *why = "xlsx 文件中缺少工作表“" + sheet.name + "”。";
      return WorkbookRead::kUnreadable;
    }
    if (!sink.BeginSheet(sheet.name)) return WorkbookRead::kStoppedBySink;
    SheetReader reader(sink, shared.strings);
    if (const WorkbookRead r = members.Parse(ResolveTarget(folder, target->target), reader, why);
        r != WorkbookRead::kDone)
      return r;
    if (reader.Stopped()) return WorkbookRead::kStoppedBySink;
    if (!sink.EndSheet()) return WorkbookRead::kStoppedBySink;
  }
  return WorkbookRead::kDone;
}

}  // namespace px
