/*
 * Writes and reads PO files. For output, PoHeader and AppendPoUnit build the text in strings, with
 * quotes, line feeds and control bytes in another form. For input, ReadPo cuts the file into lines
 * and feeds them to PoParser::Line, a state machine that gathers one entry in unit_. An entry is
 * known to be complete only when a blank line, a comment, the next keyword or the file's end
 * follows its msgstr; Emit then hands it to the sink, so End must be called after the last line.
 * When Line or End returns false, Stopped tells a sink's stop from a bad line.
 */
#include "export/exchange_po.h"

#include <cstring>
#include <vector>

#include "dict/beijing_time.h"
#include "dict/format.h"
#include "os/file.h"

namespace px {
namespace {

// Bytes that a PO string holds in another form.
bool NeedsEscape(char c) {
  // Must name each byte that AppendEscaped changes: what comes before the first hit is copied
  // without another look.
  return c == '\\' || c == '"' || IsPicturedControl(static_cast<unsigned char>(c), false) || c == '\n' || c == '\t';
}

void AppendEscaped(std::string& out, std::string_view text) {
  // Most of a text needs no escape: it goes in in runs.
  size_t plain = 0;
  while (plain < text.size() && !NeedsEscape(text[plain])) ++plain;
  out.append(text.substr(0, plain));
  // From the first such byte on, each byte is tested. Line feed and tab come before the control
  // test, so they get their two-character escapes whatever that test says of them.
  for (char c : text.substr(plain)) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (IsPicturedControl(byte, false)) {
      AppendControlPicture(out, byte);
    } else {
      out += c;
    }
  }
}

// `keyword "text"`, or, when a line feed comes before the text's end,
// `keyword ""` and a line for each piece that ends with one.
void AppendPoString(std::string& out, std::string_view keyword, std::string_view text) {
  out += keyword;
  const size_t firstBreak = text.find('\n');
  // A line feed at the very end does not split the string. "a", line feed, "b" becomes keyword ""
  // and then the lines "a\n" and "b".
  if (firstBreak == std::string_view::npos || firstBreak + 1 == text.size()) {
    out += " \"";
    AppendEscaped(out, text);
    out += "\"\n";
    return;
  }
  out += " \"\"\n";
  while (!text.empty()) {
    const size_t lineFeed = text.find('\n');
    // The piece takes its line feed along, so a text that ends with one leaves nothing over and no
    // empty "" line follows.
    const size_t piece = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;
    out += '"';
    AppendEscaped(out, text.substr(0, piece));
    out += "\"\n";
    text.remove_prefix(piece);
  }
}

// "#." lines hold no escapes: a line feed starts a new line, and the
// reader takes off the one space after "#.".
void AppendPoComment(std::string& out, std::string_view note) {
  if (note.empty()) return;
  while (true) {
    const size_t lineFeed = note.find('\n');
    const std::string_view line = note.substr(0, lineFeed);
    out += "#.";
    // An empty line is written as a bare "#.", without a trailing blank.
    if (!line.empty()) out += ' ';
    for (char c : line) {
      const auto byte = static_cast<unsigned char>(c);
      if (IsPicturedControl(byte, false)) {
        AppendControlPicture(out, byte);
      } else {
        out += c;
      }
    }
    out += '\n';
    // Tested after the line is written, so a note that ends in a line feed gets one more, empty
    // "#." line. The reader joins lines with line feeds and so gets that last one back.
    if (lineFeed == std::string_view::npos) break;
    note.remove_prefix(lineFeed + 1);
  }
}

}  // namespace

std::string PoHeader(std::string_view dictName, std::chrono::system_clock::time_point now) {
  // Beijing time, which is why the zone below can be a fixed +0800.
  const StampTime t = BeijingTime(now);
  std::string name;
  AppendEscaped(name, dictName);
  // In these literals \\n puts a backslash and an n inside the PO string, while \n ends the line
  // in the file. The empty msgid without a msgctxt is what marks the entry as the header for Emit.
  return "msgid \"\"\nmsgstr \"\"\n\"Project-Id-Version: " + name + "\\n\"\n" +
         Format("\"PO-Revision-Date: %04d-%02d-%02d %02d:%02d+0800\\n\"\n", t.year, t.month, t.day, t.hour, t.minute) +
         "\"Last-Translator: \\n\"\n\"Language-Team: \\n\"\n\"Language: zh_CN\\n\"\n\"MIME-Version: 1.0\\n\"\n"
         "\"Content-Type: text/plain; charset=UTF-8\\n\"\n\"Content-Transfer-Encoding: 8bit\\n\"\n"
         "\"X-Generator: PX_StringDict_Tools\\n\"\n\"X-Source-Language: en\\n\"\n";
}

void AppendPoUnit(std::string& out, std::string_view id, std::string_view source, std::string_view target,
                  std::string_view note) {
  out += '\n';
  // The order matters: the parser refuses a comment or a msgctxt in the middle of an entry, and a
  // msgstr that does not follow a msgid.
  AppendPoComment(out, note);
  AppendPoString(out, "msgctxt", id);
  AppendPoString(out, "msgid", source);
  AppendPoString(out, "msgstr", target);
}

namespace {

int OctalValue(char c) { return c >= '0' && c <= '7' ? c - '0' : -1; }

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The quoted string at the start of `line` (after blanks), appended to
// `out` with its escapes undone; false when it is none or anything but
// blanks follows it.
bool TakeQuoted(std::string_view line, std::string& out) {
  size_t i = line.find_first_not_of(" \t");
  if (i == std::string_view::npos || line[i] != '"') return false;
  for (++i; i < line.size(); ++i) {
    // The bytes up to the next quote or backslash go in as one piece
    // (find_first_of would search the two of them for every byte).
    size_t special = i;
    while (special < line.size() && line[special] != '"' && line[special] != '\\') ++special;
    if (special == line.size()) return false;
    out.append(line.substr(i, special - i));
    i = special;
    // The closing quote: only blanks may follow it.
    if (line[i] == '"') return line.find_first_not_of(" \t", i + 1) == std::string_view::npos;
    if (++i == line.size()) return false;
    const char e = line[i];
    // A `continue` here goes on with the outer loop, whose ++i steps over the escape's letter;
    // `break` leads to the numeric escapes below.
    switch (e) {
      case 'n':
        out += '\n';
        continue;
      case 't':
        out += '\t';
        continue;
      case 'r':
        out += '\r';
        continue;
      case 'a':
        out += '\a';
        continue;
      case 'b':
        out += '\b';
        continue;
      case 'f':
        out += '\f';
        continue;
      case 'v':
        out += '\v';
        continue;
      case '\\':
      case '"':
      case '\'':
      case '?':
        out += e;
        continue;
      default:
        break;
    }
    if (OctalValue(e) >= 0) {
      int value = 0;
      // Takes at most three digits: \101 gives 1 * 64 + 0 * 8 + 1 = 65, an "A".
      for (int k = 0; k < 3 && i < line.size() && OctalValue(line[i]) >= 0; ++k, ++i)
        value = value * 8 + OctalValue(line[i]);
      // The loop stopped one past the last digit, and the outer ++i would skip a byte without this
      // step back.
      --i;
      out += static_cast<char>(value);
      continue;
    }
    if (e == 'x' && i + 1 < line.size() && HexDigit(line[i + 1]) >= 0) {
      int value = 0;
      // Takes as many hex digits as follow and keeps the low eight bits: \x141 gives 0x41.
      for (++i; i < line.size() && HexDigit(line[i]) >= 0; ++i) value = (value * 16 + HexDigit(line[i])) & 0xFF;
      --i;
      out += static_cast<char>(value);
      continue;
    }
    return false;
  }
  return false;
}

// substr stops at the text's end, so a text shorter than the prefix just compares unequal.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The entries of a PO file, line by line.
class PoParser {
 public:
  PoParser(ExchangeSink& sink, std::string* why) : sink_(sink), why_(why) {}

  // False when the reading stops: stopped_ tells whether the sink stopped it.
  bool Line(std::string_view line) {
    ++lineNumber_;
    // The line feed is already cut off, so a carriage return left at the end comes from a CR LF
    // line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    const size_t first = line.find_first_not_of(" \t");
    // A blank line ends an entry that has its msgstr; elsewhere it is passed over and the state
    // stays.
    if (first == std::string_view::npos) return state_ != State::kStr || Emit();
    line.remove_prefix(first);
    if (line[0] == '#') {
      if (state_ == State::kStr && !Emit()) return false;
      if (state_ != State::kNone && state_ != State::kComments) return Bad("注释行出现在条目的中间。");
      // Obsolete entries (#~), previous strings (#|), references and flags
      // are the translator's tools' own; only "#." belongs to the unit.
      if (StartsWith(line, "#.")) {
        std::string_view text = line.substr(2);
        if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
        // Asks hasNote_, not whether the note is empty: a bare "#." followed by "#. a" must give a
        // line feed and then "a".
        if (hasNote_) unit_.note += '\n';
        unit_.note += text;
        hasNote_ = true;
        // Comes before the state changes, since Begin sets the unit's line only in state kNone.
        // The unit thus gets the line of its first "#." comment or keyword.
        Begin();
        state_ = State::kComments;
      }
      return true;
    }
    if (line[0] == '"') {
      // A line that starts with a quote continues the string of the last keyword.
      std::string* field = Field();
      if (field == nullptr) return Bad("字符串不属于任何关键字。");
      return TakeQuoted(line, *field) || Bad("字符串的格式不对（引号或转义）。");
    }
    // Must come before the tests for msgid and msgstr, which are prefixes of these two.
    if (StartsWith(line, "msgid_plural") || StartsWith(line, "msgstr[")) return Bad("不支持复数形式（msgid_plural）。");
    if (StartsWith(line, "msgctxt")) {
      if (state_ == State::kStr && !Emit()) return false;
      if (state_ != State::kNone && state_ != State::kComments) return Bad("msgctxt 出现在条目的中间。");
      Begin();
      hasId_ = true;
      state_ = State::kCtxt;
      return TakeQuoted(line.substr(7), unit_.id) || Bad("字符串的格式不对（引号或转义）。");
    }
    if (StartsWith(line, "msgid")) {
      if (state_ == State::kStr && !Emit()) return false;
      // Comments and msgctxt may come before a msgid, but a second msgid without a msgstr between
      // them is refused.
      if (state_ == State::kId) return Bad("msgid 之后缺少 msgstr。");
      Begin();
      state_ = State::kId;
      return TakeQuoted(line.substr(5), unit_.source) || Bad("字符串的格式不对（引号或转义）。");
    }
    if (StartsWith(line, "msgstr")) {
      if (state_ != State::kId) return Bad("msgstr 之前缺少 msgid。");
      // The entry is not handed over yet, as more quoted lines may continue the msgstr.
      state_ = State::kStr;
      return TakeQuoted(line.substr(6), unit_.target) || Bad("字符串的格式不对（引号或转义）。");
    }
    return Bad("无法识别的行。");
  }

  bool End() {
    if (state_ == State::kStr) return Emit();
    // Comments after the last entry belong to no unit and are dropped.
    if (state_ != State::kNone && state_ != State::kComments) return Bad("文件在条目的中间结束。");
    return true;
  }

  bool Stopped() const { return stopped_; }

 private:
  // The part of the entry read last; only kStr means that it can be emitted.
  enum class State { kNone, kComments, kCtxt, kId, kStr };

  std::string* Field() {
    switch (state_) {
      case State::kCtxt:
        return &unit_.id;
      case State::kId:
        return &unit_.source;
      case State::kStr:
        return &unit_.target;
      default:
        return nullptr;
    }
  }

  void Begin() {
    if (state_ == State::kNone) unit_.line = lineNumber_;
  }

  bool Emit() {
    // Only the file's first entry can be the header. A later one with an empty msgid and no
    // msgctxt goes to the sink as a unit.
    const bool header = !hasId_ && unit_.source.empty() && !seenHeader_;
    seenHeader_ = true;
    bool go = true;
    if (!header) {
      // Done on the joined texts, after all quoted lines and escapes are in.
      for (std::string* text : {&unit_.id, &unit_.source, &unit_.target, &unit_.note}) UndoControlPictures(*text);
      go = sink_.Unit(unit_);
    }
    // The strings are reused for the next entry, so a sink must copy what it keeps.
    for (std::string* text : {&unit_.id, &unit_.source, &unit_.target, &unit_.note}) text->clear();
    hasId_ = hasNote_ = false;
    state_ = State::kNone;
    if (!go) stopped_ = true;
    return go;
  }

  bool Bad(const char* reason) {
    *why_ = Format("第%llu行：%s", static_cast<unsigned long long>(lineNumber_), reason);
    return false;
  }

  ExchangeSink& sink_;
  std::string* why_;
  State state_ = State::kNone;
  ExchangeUnit unit_;
  bool hasId_ = false;
  bool hasNote_ = false;
  bool seenHeader_ = false;
  bool stopped_ = false;
  uint64_t lineNumber_ = 0;
};

}  // namespace

ExchangeRead ReadPo(const std::string& path, ExchangeSink& sink, std::string* why) {
  const os::File file = os::OpenForReading(path);
  uint64_t size = 0;
  if (!file || !os::RegularFileSize(file.Get(), &size)) {
    *why = "无法打开文件：" + os::ErrorText(errno);
    return ExchangeRead::kBad;
  }
  PoParser parser(sink, why);
  std::vector<char> chunk(1 << 20);
  std::string carry;  // a line that goes on into the next chunk
  uint64_t offset = 0;
  bool first = true;
  while (true) {
    const int64_t got = os::ReadAt(file.Get(), chunk.data(), chunk.size(), offset);
    if (got < 0) {
      *why = "读取文件失败：" + os::ErrorText(errno);
      return ExchangeRead::kBad;
    }
    if (got == 0) break;
    // Moves on by what was read, so a short read loses nothing.
    offset += static_cast<uint64_t>(got);
    std::string_view data(chunk.data(), static_cast<size_t>(got));
    // A UTF-8 byte order mark is dropped at the file's start only; Line would take it for an
    // unknown line.
    if (first && StartsWith(data, "\xEF\xBB\xBF")) data.remove_prefix(3);
    first = false;
    while (!data.empty()) {
      const size_t lineFeed = data.find('\n');
      if (lineFeed == std::string_view::npos) {
        carry.append(data);
        break;
      }
      bool go;
      // A line that lies within one chunk is parsed in place. Line keeps no view of it, so the
      // chunk and carry can be reused at once.
      if (carry.empty()) {
        go = parser.Line(data.substr(0, lineFeed));
      } else {
        carry.append(data.substr(0, lineFeed));
        go = parser.Line(carry);
        carry.clear();
      }
      if (!go) return parser.Stopped() ? ExchangeRead::kStopped : ExchangeRead::kBad;
      data.remove_prefix(lineFeed + 1);
    }
  }
  // A last line without a line feed is still in carry and must be parsed before End closes the
  // entry.
  if ((!carry.empty() && !parser.Line(carry)) || !parser.End())
    return parser.Stopped() ? ExchangeRead::kStopped : ExchangeRead::kBad;
  return ExchangeRead::kDone;
}

}  // namespace px
