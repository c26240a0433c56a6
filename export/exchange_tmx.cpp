/*
 * Writes translation units as TMX text and reads such memories back one unit at a time. The caller
 * puts TmxBegin first, then one AppendTmxUnit for each unit, then kTmxEnd. For reading, ReadTmx
 * passes a TmxReader to ReadXmlFile; the reader follows the element depth, gathers text into
 * whichever field is open, and hands the sink a unit when its tu closes. The header has to come
 * before the units, because its srclang decides which tuv is the source.
 */
#include "export/exchange_tmx.h"

#include "dict/format.h"
#include "export/exchange_xml.h"
#include "px_version.h"

namespace px {

std::string TmxBegin() {
  // PXDICT_VERSION must be a string literal, since it is joined to its neighbours at compile time.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tmx version=\"1.4\">\n"
         "<header creationtool=\"PX_StringDict_Tools\" creationtoolversion=\"" PXDICT_VERSION
         "\" segtype=\"block\" o-tmf=\"PXCStringDict\" adminlang=\"en\" srclang=\"en\" datatype=\"plaintext\"/>\n"
         "<body>\n";
}

void AppendTmxUnit(std::string& out, std::string_view id, std::string_view source, std::string_view target,
                   std::string_view note) {
  out += "<tu tuid=\"";
  AppendXmlText(out, id, true);
  out += "\">\n";
  if (!note.empty()) {
    out += "<note>";
    AppendXmlText(out, note);
    out += "</note>\n";
  }
  out += "<tuv xml:lang=\"en\"><seg>";
  AppendXmlText(out, source);
  out += "</seg></tuv>\n<tuv xml:lang=\"zh-CN\"><seg>";
  AppendXmlText(out, target);
  out += "</seg></tuv>\n</tu>\n";
}

namespace {

// Only ASCII case is ignored: "EN-us" matches "en-US", but "en" and "en-US" differ in length and
// do not match.
bool SameLanguage(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

class TmxReader : public XmlHandler {
 public:
  explicit TmxReader(ExchangeSink& sink) : sink_(sink) {}

  void Start(const char* name, const char** attributes) override {
    ++depth_;
    const std::string_view local = LocalName(name);
    if (unitDepth_ == 0) {
      if (local == "header") {
        const char* srclang = AttributeValue(attributes, "srclang");
        // An empty srclang_ makes End take a unit's first tuv as the source.
        srclang_ = srclang != nullptr && std::string_view(srclang) != "*all*" ? srclang : "";
      }
      if (local != "tu") return;
      unitDepth_ = depth_;
      const char* id = AttributeValue(attributes, "tuid");
      unit_.id = id != nullptr ? id : "";
      hasSource_ = hasTarget_ = hasNote_ = false;
      ++units_;
      return;
    }
    if (field_ != nullptr) {
      if (!IsTextInline(local))
        Refuse(Format("第%llu个单元（tuid=\"%s\"）的文字中有 <%s> 元素，字典的文字中没有它的位置。",
                      static_cast<unsigned long long>(units_), unit_.id.c_str(), std::string(local).c_str()));
      return;
    }
    if (depth_ == unitDepth_ + 1 && local == "note") {
      // hasNote_ decides, not the length of the text, so an empty first note counts too: "" and
      // "b" give a line feed and then "b".
      if (hasNote_) unit_.note += '\n';
      hasNote_ = true;
      field_ = &unit_.note;
      fieldDepth_ = depth_;
    } else if (depth_ == unitDepth_ + 1 && local == "tuv") {
      const char* lang = AttributeValue(attributes, "lang");
      lang_ = lang != nullptr ? lang : "";
      seg_.clear();
    } else if (depth_ == unitDepth_ + 2 && local == "seg") {
      // Gathered apart from the unit, because only End, at the closing tuv, settles whether this
      // is source or target.
      field_ = &seg_;
      fieldDepth_ = depth_;
    }
  }

  void End(const char* name) override {
    if (field_ != nullptr && depth_ == fieldDepth_) field_ = nullptr;
    if (unitDepth_ != 0 && depth_ == unitDepth_ + 1 && LocalName(name) == "tuv") {
      // With srclang "en" and variants en, zh-CN and fr, en fills the source, zh-CN the target,
      // and fr is dropped because a target is there. A second en is dropped as well; it never
      // becomes the target.
      const bool isSource = srclang_.empty() ? !hasSource_ : SameLanguage(lang_, srclang_);
      if (isSource && !hasSource_) {
        unit_.source.swap(seg_);
        hasSource_ = true;
      } else if (!isSource && !hasTarget_) {
        unit_.target.swap(seg_);
        hasTarget_ = true;
      }
    }
    if (unitDepth_ != 0 && depth_ == unitDepth_) {
      unitDepth_ = 0;
      for (std::string* text : {&unit_.id, &unit_.source, &unit_.target, &unit_.note}) UndoControlPictures(*text);
      if (!sink_.Unit(unit_)) Stop();
      for (std::string* text : {&unit_.id, &unit_.source, &unit_.target, &unit_.note}) text->clear();
    }
    --depth_;
  }

  void Text(const char* text, size_t length) override {
    if (field_ != nullptr) field_->append(text, length);
  }

  void EntityDropped() override {
    if (unitDepth_ != 0)
      Refuse(Format("第%llu个单元（tuid=\"%s\"）中引用的实体没有读入。", static_cast<unsigned long long>(units_),
                    unit_.id.c_str()));
  }

 private:
  ExchangeSink& sink_;
  ExchangeUnit unit_;
  std::string srclang_, lang_, seg_;
  std::string* field_ = nullptr;
  uint32_t depth_ = 0;
  uint32_t unitDepth_ = 0;
  uint32_t fieldDepth_ = 0;
  uint64_t units_ = 0;
  bool hasSource_ = false, hasTarget_ = false, hasNote_ = false;
};

}  // namespace

ExchangeRead ReadTmx(const std::string& path, ExchangeSink& sink, std::string* why) {
  TmxReader reader(sink);
  return ReadXmlFile(path, reader, why);
}

}  // namespace px
