/*
 * Writes units as XLIFF text and reads such files back one unit at a time. Output is XliffBegin,
 * then the AppendXliffUnit blocks, then kXliffEnd. ReadXliff drives an XliffReader with the
 * parser's events: a trans-unit opens a unit, its direct children choose the string that Text
 * appends to, and its end tag delivers the unit and empties it for the next one.
 */
#include "export/exchange_xliff.h"

#include "dict/format.h"
#include "export/exchange_xml.h"

namespace px {

std::string XliffBegin(std::string_view dictName) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xliff version=\"1.2\" xmlns=\"urn:oasis:names:tc:xliff:document:1.2\">\n<file original=\"";
  AppendXmlText(out, dictName, true);
  out += "\" datatype=\"plaintext\" source-language=\"en\" target-language=\"zh-CN\">\n<body>\n";
  return out;
}

void AppendXliffUnit(std::string& out, std::string_view id, std::string_view source, std::string_view target,
                     std::string_view note) {
  out += "<trans-unit id=\"";
  AppendXmlText(out, id, true);
  out += "\" xml:space=\"preserve\">\n<source>";
  AppendXmlText(out, source);
  // An empty target still gets its element, whose state marks the unit as untranslated; it reads
  // back as an empty string.
  if (target.empty()) {
    out += "</source>\n<target state=\"needs-translation\"/>\n";
  } else {
    out += "</source>\n<target state=\"translated\">";
    AppendXmlText(out, target);
    out += "</target>\n";
  }
  if (!note.empty()) {
    out += "<note>";
    AppendXmlText(out, note);
    out += "</note>\n";
  }
  out += "</trans-unit>\n";
}

namespace {

class XliffReader : public XmlHandler {
 public:
  explicit XliffReader(ExchangeSink& sink) : sink_(sink) {}

  void Start(const char* name, const char** attributes) override {
    ++depth_;
    const std::string_view local = LocalName(name);
    if (unitDepth_ == 0) {
      if (local != "trans-unit") return;
      unitDepth_ = depth_;
      const char* id = AttributeValue(attributes, "id");
      unit_.id = id != nullptr ? id : "";
      ++units_;
      return;
    }
    if (field_ != nullptr) {
      // A permitted inline element leaves field_ as it is, so its text joins the text around it;
      // another element would leave a gap in the text, so the file is refused.
      if (!IsTextInline(local))
        Refuse(Format("第%llu个单元（id=\"%s\"）的文字中有 <%s> 元素，字典的文字中没有它的位置。",
                      static_cast<unsigned long long>(units_), unit_.id.c_str(), std::string(local).c_str()));
      return;
    }
    // Only direct children count. With the trans-unit at depth 4, its own target is at 5, while a
    // target inside an alt-trans is at 6 and must not be added to the unit's.
    if (depth_ != unitDepth_ + 1) return;
    if (local == "source") {
      field_ = &unit_.source;
    } else if (local == "target") {
      field_ = &unit_.target;
    } else if (local == "note") {
      if (hasNote_) unit_.note += '\n';
      hasNote_ = true;
      field_ = &unit_.note;
    } else {
      return;
    }
    fieldDepth_ = depth_;
  }

  void End(const char*) override {
    // Comparing depths keeps the field open when an inline element within it ends.
    if (field_ != nullptr && depth_ == fieldDepth_) field_ = nullptr;
    if (unitDepth_ != 0 && depth_ == unitDepth_) {
      unitDepth_ = 0;
      // Done once the unit is complete, since Text may deliver one string in several calls.
      for (std::string* text : {&unit_.id, &unit_.source, &unit_.target, &unit_.note}) UndoControlPictures(*text);
      if (!sink_.Unit(unit_)) Stop();
      for (std::string* text : {&unit_.id, &unit_.source, &unit_.target, &unit_.note}) text->clear();
      // Left set, it would put a line feed before the next unit's first note.
      hasNote_ = false;
    }
    --depth_;
  }

  void Text(const char* text, size_t length) override {
    if (field_ != nullptr) field_->append(text, length);
  }

  void EntityDropped() override {
    if (unitDepth_ != 0)
      Refuse(Format("第%llu个单元（id=\"%s\"）中引用的实体没有读入。", static_cast<unsigned long long>(units_),
                    unit_.id.c_str()));
  }

 private:
  ExchangeSink& sink_;
  ExchangeUnit unit_;
  std::string* field_ = nullptr;
  uint32_t depth_ = 0;
  uint32_t unitDepth_ = 0;  // 0: outside a unit
  uint32_t fieldDepth_ = 0;
  uint64_t units_ = 0;
  bool hasNote_ = false;
};

}  // namespace

ExchangeRead ReadXliff(const std::string& path, ExchangeSink& sink, std::string* why) {
  XliffReader reader(sink);
  return ReadXmlFile(path, reader, why);
}

}  // namespace px
