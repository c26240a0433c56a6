/*
 * Reads an .xlsx package by following its relationships: from the package to the workbook part,
 * and from there to the shared strings and to each sheet in the order the workbook lists them.
 * ParseMember streams every part through an XmlHandler. The shared strings must be complete before
 * the first sheet, because cells refer to them by index. Each sheet's rows go to the sink between
 * BeginSheet and EndSheet; a part that can't be read ends the reading as kUnreadable, a false from
 * the sink as kStoppedBySink.
 */
#include "export/workbook_xlsx.h"

#include <zip.h>

#include <memory>
#include <vector>

#include "dict/format.h"
#include "dict/text_codec.h"
#include "export/xml_stream.h"

namespace px {
namespace {

// Discarding closes the archive without writing anything back.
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
  // An escape is seven characters long: "_x000D_" gives 13. The length is tested first, so i may
  // lie at or past the end, which DecodeXlsxEscapes relies on when it looks for a second half at i
  // + 7.
  if (i + 7 > text.size() || text[i] != '_' || text[i + 1] != 'x' || text[i + 6] != '_') return -1;
  long v = 0;
  for (size_t k = 2; k < 6; ++k) {
    const int d = HexDigit(text[i + k]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// Parses one member of the package with handler; false sets *why.
bool ParseMember(zip_t* zip, const std::string& name, XmlHandler& handler, std::string* why) {
  std::unique_ptr<zip_file_t, ZipFileClose> file(zip_fopen(zip, name.c_str(), 0));
  if (!file) {
    *why = "xlsx 文件中缺少 " + name + "。";
    return false;
  }
  std::string inner;
  const XmlResult result = ParseXml(
      handler,
      [&](char* buffer, size_t capacity) { return static_cast<long>(zip_fread(file.get(), buffer, capacity)); },
      &inner);
  // Only kBad is a failure here. A parse that was stopped returns true, so ReadXlsxWorkbook has to
  // ask its SheetReader whether it stopped.
  if (result == XmlResult::kBad) {
    *why = name + "：" + inner;
    return false;
  }
  return true;
}

// The folder of a member ("xl/" for "xl/workbook.xml").
std::string FolderOf(const std::string& member) {
  const size_t slash = member.rfind('/');
  return slash == std::string::npos ? std::string() : member.substr(0, slash + 1);
}

// A relationship's target as a member name, from the folder of its source.
std::string ResolveTarget(const std::string& folder, const std::string& target) {
  // A leading slash counts from the package root, anything else from the folder: with "xl/", the
  // target "worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml" and "../a.xml" gives "a.xml".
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

class RelationshipsReader : public XmlHandler {
 public:
  std::vector<Relationship> relationships;
  void Start(const char* name, const char** attributes) override {
    if (LocalName(name) != "Relationship") return;
    const char* id = AttributeValue(attributes, "Id");
    const char* type = AttributeValue(attributes, "Type");
    const char* target = AttributeValue(attributes, "Target");
    if (id && type && target) relationships.push_back({id, type, target});
  }
  void End(const char*) override {}
  void Text(const char*, size_t) override {}

  // Compares only the end of the type, since the URI before it differs between the transitional
  // and strict forms of the format. The first match wins, and the pointer is valid only while the
  // list doesn't change.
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
    // A missing attribute becomes an empty text, so the sheet stays in the list and the lookup of
    // its relationship decides whether the workbook can be read.
    sheets.push_back({sheetName ? sheetName : "", id ? id : ""});
  }
  void End(const char*) override {}
  void Text(const char*, size_t) override {}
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
    if (inText_) raw_.append(text, length);
  }
  std::string Take() {
    // Decoded only when the item is complete: the parser may deliver one text in several pieces,
    // with an escape split between them.
    std::string out = DecodeXlsxEscapes(raw_);
    raw_.clear();
    return out;
  }

 private:
  int phonetic_ = 0;
  bool inText_ = false;
  std::string raw_;
};

class SharedStringsReader : public XmlHandler {
 public:
  std::vector<std::string> strings;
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
      // An empty item is stored too: cells refer to a string by its position, and a skipped one
      // would shift those after it.
      strings.push_back(item_.Take());
      inItem_ = false;
    }
  }
  void Text(const char* text, size_t length) override {
    if (inItem_) item_.Text(text, length);
  }

 private:
  bool inItem_ = false;
  StringItemText item_;
};

// Column number of a cell reference ("C12" gives 3); 0 when there is none.
uint32_t ColumnOf(const char* reference) {
  uint32_t column = 0;
  for (const char* p = reference; *p >= 'A' && *p <= 'Z'; ++p) {
    column = column * 26 + static_cast<uint32_t>(*p - 'A' + 1);
    // Stops long before the number could overflow; SheetReader refuses the 0, as it is never above
    // the last column. "AB7" gives 1 * 26 + 2 = 28.
    if (column > 100000) return 0;
  }
  return column;
}

// Turns the XML of one sheet into rows for the sink. depth_ counts the open elements, while
// rowDepth_ and cellDepth_ hold the depth at which the current row and cell began, so End can tell
// by depth which of them closes. Row numbers start afresh because each sheet gets its own reader.
class SheetReader : public XmlHandler {
 public:
  SheetReader(WorkbookRowSink& sink, const std::vector<std::string>& strings) : sink_(sink), strings_(strings) {}

  void Start(const char* name, const char** attributes) override {
    ++depth_;
    const std::string_view local = LocalName(name);
    if (inCell_) {
      // Only direct children of the cell count, so an element of the same name deeper inside is
      // not taken for its value.
      if (depth_ == cellDepth_ + 1 && local == "v") inValue_ = true;
      if (depth_ == cellDepth_ + 1 && local == "is") inInline_ = true;
      if (inInline_) inline_.Start(local);
    } else if (local == "row") {
      const char* r = AttributeValue(attributes, "r");
      const uint32_t number = r != nullptr ? DecimalValue(r) : rowNumber_ + 1;
      // Numbers must rise but may leave gaps: row 5 may follow row 3, and the sink then hears
      // nothing of row 4. Without an "r" the row comes right after the last one.
      if (number <= rowNumber_) return Refuse("行号不正确：" + std::string(r ? r : ""));
      rowNumber_ = number;
      row_.number = number;
      // row_ is reused, so the last row's texts must go, or cells that this row omits would show
      // them.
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
      value_.clear();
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
      std::string text = CellText();
      // Column E is 5 and goes to cells[4]. Text further right is not kept, only its presence
      // noted.
      if (column_ <= kWorkbookColumns) {
        row_.cells[column_ - 1] = std::move(text);
      } else if (!text.empty()) {
        row_.textBeyond = true;
      }
    } else if (inRow_ && depth_ == rowDepth_) {
      inRow_ = false;
      // Rows without any text are passed on too. The sink must copy what it needs, since the next
      // row overwrites row_.
      if (!Stopped() && !sink_.Row(row_)) Stop();
    }
    --depth_;
  }

  void Text(const char* text, size_t length) override {
    if (inValue_) value_.append(text, length);
    if (inInline_) inline_.Text(text, length);
  }

 private:
  std::string CellText() {
    if (type_ == "s") {
      const uint32_t index = DecimalValue(value_.c_str());
      // An index of 0 counts only if the text is exactly "0", so that an empty value doesn't pick
      // the first string. With 10 strings, 9 is the last index accepted.
      if ((index == 0 && value_ != "0") || index >= strings_.size()) {
        Refuse("共享字符串的序号不正确：" + value_);
        return {};
      }
      return strings_[index];
    }
    if (type_ == "inlineStr") return inline_.Take();
    if (type_ == "str") return DecodeXlsxEscapes(value_);
    return value_;  // numbers, booleans and errors as written
  }

  WorkbookRowSink& sink_;
  const std::vector<std::string>& strings_;
  WorkbookRow row_;
  uint32_t rowNumber_ = 0;
  uint32_t column_ = 0;
  uint32_t depth_ = 0;
  uint32_t rowDepth_ = 0;
  uint32_t cellDepth_ = 0;
  bool inRow_ = false, inCell_ = false, inValue_ = false, inInline_ = false;
  std::string type_;
  std::string value_;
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
    // A character beyond U+FFFF takes two escapes, 14 characters: "_xD83D__xDE00_" gives 0x10000 +
    // (0x3D << 10) + 0x200 = 0x1F600. If no escape follows, low is -1 and fails the same range
    // test.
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
    unsigned char bytes[4];
    out.append(reinterpret_cast<const char*>(bytes), EncodeUtf8(codePoint, bytes));
    // Decoded output is not scanned again: "_x005F_x000D_" gives "_" followed by "x000D_"
    // unchanged, which is how a cell can hold the literal text "_x000D_".
    i += taken;
  }
  return out;
}

WorkbookRead ReadXlsxWorkbook(const std::string& path, WorkbookRowSink& sink, std::string* why) {
  int error = 0;
  Zip zip(zip_open(path.c_str(), ZIP_RDONLY, &error));
  if (!zip) {
    // zip_open leaves only a code on failure. The message may belong to z, so it is copied into
    // *why before z is released.
    zip_error_t z;
    zip_error_init_with_code(&z, error);
    *why = std::string("无法打开 xlsx 文件：") + zip_error_strerror(&z);
    zip_error_fini(&z);
    return WorkbookRead::kUnreadable;
  }
  RelationshipsReader package;
  if (!ParseMember(zip.get(), "_rels/.rels", package, why)) return WorkbookRead::kUnreadable;
  const Relationship* office = package.OfType("/officeDocument");
  if (office == nullptr) {
    *why = "xlsx 文件中没有工作簿。";
    return WorkbookRead::kUnreadable;
  }
  const std::string workbookPart = ResolveTarget("", office->target);
  const std::string folder = FolderOf(workbookPart);
  // For "xl/workbook.xml" this is "xl/_rels/workbook.xml.rels".
  const std::string relsPart = folder + "_rels/" + workbookPart.substr(folder.size()) + ".rels";
  RelationshipsReader parts;
  WorkbookPartReader workbook;
  if (!ParseMember(zip.get(), relsPart, parts, why) || !ParseMember(zip.get(), workbookPart, workbook, why))
    return WorkbookRead::kUnreadable;

  SharedStringsReader shared;
  // A workbook may lack this part; the list then stays empty, and a cell that refers to a shared
  // string is refused.
  if (const Relationship* strings = parts.OfType("/sharedStrings")) {
    if (!ParseMember(zip.get(), ResolveTarget(folder, strings->target), shared, why))
      return WorkbookRead::kUnreadable;
  }
  for (const WorkbookPartReader::Sheet& sheet : workbook.sheets) {
    const Relationship* target = parts.WithId(sheet.relationship);
    if (target == nullptr) {
      *why = "xlsx 文件中缺少工作表“" + sheet.name + "”。";
      return WorkbookRead::kUnreadable;
    }
    if (!sink.BeginSheet(sheet.name)) return WorkbookRead::kStoppedBySink;
    SheetReader reader(sink, shared.strings);
    if (!ParseMember(zip.get(), ResolveTarget(folder, target->target), reader, why))
      return WorkbookRead::kUnreadable;
    // Tested before EndSheet, so a sheet that was broken off is not reported to the sink as ended.
    if (reader.Stopped()) return WorkbookRead::kStoppedBySink;
    if (!sink.EndSheet()) return WorkbookRead::kStoppedBySink;
  }
  return WorkbookRead::kDone;
}

}  // namespace px
