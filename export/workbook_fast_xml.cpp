#include "export/workbook_fast_xml.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "dict/byte_block.h"
#include "dict/huge_page_allocator.h"
#include "dict/text_codec.h"
#include "export/xml2003_reader.h"
#include "export/xml_stream.h"
#include "os/file.h"

namespace px {
namespace {

constexpr size_t kNone = std::string_view::npos;

// --- pugixml's memory ----------------------------------------------------------
// pugixml takes its nodes in pages of about 32 KB, several times the bytes of
// the text. Those of the fast reader come from an arena of huge pages per
// parsing thread, reset for every piece (whose DOM lives only until its rows
// are taken): faulting a DOM in 4 KB at a time would cost more than the
// parse. The arena in use is the thread's own (tArena); any other use of
// pugixml gets the heap. A tag
// before each block says where it came from, so that one pair of functions
// serves both.

class Arena {
 public:
  void* Take(size_t bytes) {
    bytes = (bytes + 15) & ~size_t{15};
    for (; current_ < blocks_.size(); ++current_, used_ = 0) {
      ByteBlock& b = blocks_[current_];
      if (b.Size() - used_ >= bytes) {
        void* p = b.Data() + used_;
        used_ += bytes;
        return p;
      }
    }
    ByteBlock block;
    if (!block.Allocate(std::max(bytes, kBlock))) return nullptr;
    blocks_.push_back(std::move(block));
    current_ = blocks_.size() - 1;
    used_ = bytes;
    return blocks_.back().Data();
  }

  // The nodes taken so far are no longer used.
  void Reset() {
    current_ = 0;
    used_ = 0;
  }

 private:
  static constexpr size_t kBlock = 8u << 20;  // in huge pages (see ByteBlock)
  std::vector<ByteBlock> blocks_;
  size_t current_ = 0, used_ = 0;
};

thread_local Arena* tArena = nullptr;

constexpr size_t kTagBytes = 16;  // keeps pugixml's blocks 16-byte aligned
constexpr uint64_t kFromArena = 0x41524541u, kFromHeap = 0x48454150u;

void* Allocate(size_t bytes) {
  Arena* arena = tArena;
  char* block = static_cast<char*>(arena != nullptr ? arena->Take(bytes + kTagBytes) : std::malloc(bytes + kTagBytes));
  if (block == nullptr) return nullptr;
  const uint64_t tag = arena != nullptr ? kFromArena : kFromHeap;
  std::memcpy(block, &tag, sizeof tag);
  return block + kTagBytes;
}

// An arena's blocks go with its reset.
void Deallocate(void* p) {
  if (p == nullptr) return;
  char* block = static_cast<char*>(p) - kTagBytes;
  uint64_t tag = 0;
  std::memcpy(&tag, block, sizeof tag);
  if (tag == kFromHeap) std::free(block);
}

void SetPugixmlMemory() {
  static std::once_flag once;
  std::call_once(once, [] { pugi::set_memory_management_functions(Allocate, Deallocate); });
}

// --- finding the rows in the text -------------------------------------------------
// Only candidates: whatever these find is proved by the parsers (see
// ReadXml2003Fast), so a tag they miss is merely read by expat.

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

constexpr bool IsNameByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
}

// The '<' of the tag whose local name starts at `at`: "<name", "</name",
// "<prefix:name" or "</prefix:name"; kNone when there is none.
size_t TagOpen(const char* text, size_t at, bool closing) {
  size_t p = at;
  if (p > 0 && text[p - 1] == ':') {
    size_t q = p - 1;
    while (q > 0 && IsNameByte(text[q - 1])) --q;
    if (q == p - 1) return kNone;
    p = q;
  }
  if (closing) return p >= 2 && text[p - 1] == '/' && text[p - 2] == '<' ? p - 2 : kNone;
  return p >= 1 && text[p - 1] == '<' ? p - 1 : kNone;
}

// Where `word` (two bytes or more) first occurs in text from `from` on.
// Sixteen places at a time where SSE2 is there, each tested on the word's
// first and last bytes: the search for a table's end tag runs over
// megabytes of English, in which its first letter alone is common.
size_t FindWord(std::string_view text, size_t from, std::string_view word) {
  const size_t n = word.size();
  if (from > text.size() || text.size() - from < n) return kNone;
  size_t at = from;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(word.front()), last = _mm_set1_epi8(word.back());
  for (; text.size() - at >= n - 1 + 16; at += 16) {
    const __m128i head = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at));
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + at + n - 1));
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(head, first), _mm_cmpeq_epi8(tail, last))));
    for (; mask != 0; mask &= mask - 1) {
      const size_t candidate = at + static_cast<size_t>(__builtin_ctz(mask));
      if (std::memcmp(text.data() + candidate, word.data(), n) == 0) return candidate;
    }
  }
#endif
  return text.find(word, at);
}

// The first start tag (closing: end tag) with local name `local` that opens
// in text[from, size).
size_t FindTag(std::string_view text, size_t from, std::string_view local, bool closing) {
  for (size_t at = from;; ++at) {
    at = FindWord(text, at, local);
    if (at == kNone || at + local.size() >= text.size()) return kNone;
    const char next = text[at + local.size()];
    if (!IsSpace(next) && next != '>' && !(next == '/' && !closing)) continue;
    const size_t open = TagOpen(text.data(), at, closing);
    if (open != kNone && open >= from) return open;
  }
}

// Where the Row end tag whose local name starts at `at` ends (after its
// '>'), within text; kNone when it is none.
size_t RowEndTagEnd(std::string_view text, size_t at, size_t begin) {
  size_t p = at + 3;
  while (p < text.size() && IsSpace(text[p])) ++p;
  if (p >= text.size() || text[p] != '>') return kNone;
  const size_t open = TagOpen(text.data(), at, true);
  return open != kNone && open >= begin ? p + 1 : kNone;
}

// The end of the last Row end tag in text[begin, limit).
size_t LastRowEnd(std::string_view text, size_t begin, size_t limit) {
  const std::string_view within = text.substr(0, limit);
  for (size_t at = limit; at > begin;) {
    at = within.rfind("Row", at - 1);
    if (at == kNone || at < begin) return kNone;
    const size_t end = RowEndTagEnd(within, at, begin);
    if (end != kNone) return end;
  }
  return kNone;
}

// The end of the first Row end tag in text[begin, limit).
size_t FirstRowEnd(std::string_view text, size_t begin, size_t limit) {
  const std::string_view within = text.substr(0, limit);
  for (size_t at = begin;; ++at) {
    at = within.find("Row", at);
    if (at == kNone) return kNone;
    const size_t end = RowEndTagEnd(within, at, begin);
    if (end != kNone) return end;
  }
}

// --- what pugixml would take that expat refuses -----------------------------------

// A character that XML allows in a document.
bool IsXmlChar(char32_t v) {
  return v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
         (v >= 0x10000 && v <= 0x10FFFF);
}

// A reference as XML has it: one of the five predefined entities, or a
// character reference to a character XML allows. `p` is at the '&'; *length
// is set to the reference's bytes.
bool GoodReference(const char* p, const char* end, size_t* length) {
  const char* semicolon = static_cast<const char*>(std::memchr(p, ';', std::min<size_t>(end - p, 12)));
  if (semicolon == nullptr) return false;
  *length = static_cast<size_t>(semicolon - p) + 1;
  const std::string_view name(p + 1, static_cast<size_t>(semicolon - p - 1));
  if (name == "amp" || name == "lt" || name == "gt" || name == "quot" || name == "apos") return true;
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hex = name[1] == 'x';
  const std::string_view digits = name.substr(hex ? 2 : 1);
  if (digits.empty()) return false;
  uint32_t v = 0;
  for (char c : digits) {
    uint32_t d;
    if (c >= '0' && c <= '9') d = static_cast<uint32_t>(c - '0');
    else if (hex && c >= 'a' && c <= 'f') d = static_cast<uint32_t>(c - 'a' + 10);
    else if (hex && c >= 'A' && c <= 'F') d = static_cast<uint32_t>(c - 'A' + 10);
    else return false;
    v = v * (hex ? 16 : 10) + d;
    if (v > 0x10FFFF) return false;
  }
  return IsXmlChar(v);
}

// The bytes of one UTF-8 character of a character XML allows at p, or 0.
// (A malformed sequence decodes as U+FFFD too, but never as its own three
// bytes EF BF BD.)
size_t GoodUtf8(const unsigned char* p, const unsigned char* end) {
  const Utf8Char c = DecodeUtf8(p, end);
  const bool malformed = c.codePoint == kReplacementChar && !(c.length == 3 && p[0] == 0xEF);
  return malformed || !IsXmlChar(c.codePoint) ? 0 : c.length;
}

// The first byte from p on that needs a closer look than "printable ASCII":
// a control character (tab, CR and LF too), a byte of a multi-byte
// character, '&', ']', '!' or '?' (after '<' they open markup that pugixml
// does not check). Sixteen bytes at a time where SSE2 is there.
const unsigned char* SkipPlain(const unsigned char* p, const unsigned char* end) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(0x20), amp = _mm_set1_epi8('&'), bracket = _mm_set1_epi8(']'),
                bang = _mm_set1_epi8('!'), question = _mm_set1_epi8('?');
  for (; end - p >= 16; p += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Signed: bytes from 0x80 on are below 0x20 too.
    const __m128i odd = _mm_or_si128(
        _mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, amp)),
        _mm_or_si128(_mm_cmpeq_epi8(v, bracket), _mm_or_si128(_mm_cmpeq_epi8(v, bang), _mm_cmpeq_epi8(v, question))));
    const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(odd));
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; p < end; ++p) {
    const unsigned char c = *p;
    if (c < 0x20 || c >= 0x80 || c == '&' || c == ']' || c == '!' || c == '?') return p;
  }
  return end;
}

// Checks a piece's raw text before pugixml parses it: no comment, CDATA,
// processing instruction or declaration (pugixml does not check what may be
// in them), no "]]>" in text, valid UTF-8 of characters XML allows, and
// references only of XML's own.
bool PlainPiece(const char* text, size_t length) {
  const unsigned char* const start = reinterpret_cast<const unsigned char*>(text);
  const unsigned char* const end = start + length;
  for (const unsigned char* p = SkipPlain(start, end); p < end; p = SkipPlain(p, end)) {
    const unsigned char c = *p;
    if (c >= 0x80) {
      for (; p < end && *p >= 0x80;) {
        const size_t n = GoodUtf8(p, end);
        if (n == 0) return false;
        p += n;
      }
    } else if (c == '&') {
      size_t n = 0;
      if (!GoodReference(reinterpret_cast<const char*>(p), reinterpret_cast<const char*>(end), &n)) return false;
      p += n;
    } else if (c == ']') {
      if (end - p >= 3 && p[1] == ']' && p[2] == '>') return false;
      ++p;
    } else if (c == '!' || c == '?') {
      if (p > start && p[-1] == '<') return false;
      ++p;
    } else {
      if (c != '\t' && c != '\n' && c != '\r') return false;
      ++p;
    }
  }
  return true;
}

// What each byte may be in a plain name: kNameStart, kNameByte (both for
// letters and '_'; ':' is neither, it is looked for on its own).
constexpr uint8_t kNameStart = 1, kNameByte = 2;
constexpr std::array<uint8_t, 256> kNameBytes = [] {
  std::array<uint8_t, 256> table{};
  for (int c = 0; c < 256; ++c) {
    if (IsNameByte(static_cast<char>(c))) table[c] |= kNameByte;
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') table[c] |= kNameStart;
  }
  return table;
}();

// The local part of a name as XML has it, in ASCII (pugixml takes any byte
// above 0x7F in names); null data for any other name. *nameLength: the
// whole name's bytes. Inlined, a byte a table look-up: it runs for every
// element and attribute.
[[gnu::always_inline]] inline std::string_view PlainLocalName(const char* name, size_t* nameLength = nullptr) {
  const unsigned char c = static_cast<unsigned char>(name[0]);
  if (!(kNameBytes[c] & kNameStart) && c != ':') return {};
  const char* local = c == ':' ? name + 1 : name;
  const char* p = name + 1;
  for (;; ++p) {
    const unsigned char b = static_cast<unsigned char>(*p);
    if (kNameBytes[b] & kNameByte) continue;
    if (b == ':') {
      local = p + 1;
      continue;
    }
    if (b == 0) break;
    return {};
  }
  if (nameLength != nullptr) *nameLength = static_cast<size_t>(p - name);
  return {local, static_cast<size_t>(p - local)};
}

// --- the pieces, from the parsing thread to the reading one -----------------------

constexpr const char kMarkerName[] = "pxdict.rows";
constexpr std::string_view kMarker = "<pxdict.rows/>";
constexpr unsigned kParseOptions = pugi::parse_fragment | pugi::parse_escapes | pugi::parse_eol |
                                   pugi::parse_wconv_attribute | pugi::parse_ws_pcdata | pugi::parse_embed_pcdata;

// A row of a piece, but for a number that depends on the rows before it (0
// where it follows the row before).
struct PieceRow {
  uint32_t number;
  bool textBeyond;
  std::array<std::string_view, kWorkbookColumns> cells;
};

// Text for expat, then (when pieceEnd > pieceBegin) a run of rows, read by
// one of the two parsers (see PieceParsers) into its own PieceRows.
struct Segment {
  size_t skeletonBegin, pieceBegin, pieceEnd;
  unsigned parser = 0;
  size_t rowBegin = 0, rowEnd = 0;
};

// The rows that one parser read from the pieces of a slab. Their texts are
// in the slab: most in the text that pugixml parsed in place, the others in
// `joined`.
struct PieceRows {
  BigVector<PieceRow> rows;
  std::deque<std::string> joined;  // the texts of cells written in parts
};

// A buffer of the file's text, with the rows of its pieces.
struct Slab {
  // Room for `size` bytes, keeping the first `keep`.
  bool Reserve(size_t size, size_t keep) {
    if (size <= bytes.Size()) return true;
    ByteBlock larger;
    if (!larger.Allocate(size)) return false;
    if (keep > 0) std::memcpy(larger.Data(), bytes.Data(), keep);
    bytes = std::move(larger);
    return true;
  }

  char* Text() const { return bytes.Data(); }
  size_t Capacity() const { return bytes.Size(); }

  ByteBlock bytes;  // in huge pages, from a megabyte on
  std::vector<Segment> segments;
  PieceRows read[2];      // by parser
  bool last = false;      // the document ends in this slab
  bool fallBack = false;  // the fast reader cannot go on
};

// The reader of expat's events, told whether the marker stood between a
// table's rows.
class SkeletonReader : public Xml2003Reader {
 public:
  using Xml2003Reader::Xml2003Reader;

  void Start(const char* name, const char** attributes) override {
    if (name[0] == kMarkerName[0] && std::strcmp(name, kMarkerName) == 0) markerInTable_ = InTableContent();
    Xml2003Reader::Start(name, attributes);
  }
  bool TakeMarker() {
    const bool seen = markerInTable_;
    markerInTable_ = false;
    return seen;
  }

 private:
  bool markerInTable_ = false;
};

// A start tag as the rows' reader needs it: the local name, and the values of
// the first attributes named (locally) Index and MergeAcross.
struct StartTag {
  std::string_view local;
  const char* index = nullptr;
  const char* merge = nullptr;
};

// Whether expat takes the names and attributes of a start tag that pugixml
// took (names in ASCII, no attribute twice, no '<' in a value), reading it
// into *tag. One pass over the attributes: this runs for every element.
bool ReadStartTag(pugi::xml_node element, StartTag* tag) {
  tag->local = PlainLocalName(element.name());
  if (tag->local.data() == nullptr) return false;
  const pugi::xml_attribute first = element.first_attribute();
  for (pugi::xml_attribute a = first; a; a = a.next_attribute()) {
    const char* name = a.name();
    const char* value = a.value();
    size_t nameLength = 0;
    const std::string_view local = PlainLocalName(name, &nameLength);
    if (local.data() == nullptr) return false;
    for (const char* v = value; *v != '\0'; ++v)  // values are short: no call for them
      if (*v == '<') return false;
    for (pugi::xml_attribute b = first; b != a; b = b.next_attribute())
      if (std::strncmp(name, b.name(), nameLength + 1) == 0) return false;
    if (tag->index == nullptr && local == "Index") tag->index = value;
    if (tag->merge == nullptr && local == "MergeAcross") tag->merge = value;
  }
  return true;
}

bool PlainStartTag(pugi::xml_node element) {
  StartTag tag;
  return ReadStartTag(element, &tag);
}

// Gives onText the texts of `top` and of everything in it, in document
// order, checking the start tags within. False on a node that expat would
// not give (the raw text's check leaves none) or a start tag it would refuse.
template <class OnText>
bool WalkTexts(pugi::xml_node top, OnText onText) {
  onText(top.value());  // an element's first text is its value
  pugi::xml_node node = top.first_child();
  while (node) {
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_pcdata) {
      onText(node.value());
    } else if (type == pugi::node_element) {
      if (!PlainStartTag(node)) return false;
      onText(node.value());
      if (pugi::xml_node child = node.first_child()) {
        node = child;
        continue;
      }
    } else {
      return false;
    }
    while (!node.next_sibling()) {
      node = node.parent();
      if (node == top) return true;
    }
    node = node.next_sibling();
  }
  return true;
}

bool CheckWithin(pugi::xml_node element) {
  return WalkTexts(element, [](const char*) {});
}

// Calls onElement for each element child of `parent` with its start tag,
// once checked; text beside them is not read. False as WalkTexts.
template <class OnElement>
bool ForEachElement(pugi::xml_node parent, OnElement onElement) {
  for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
    const pugi::xml_node_type type = node.type();
    if (type == pugi::node_pcdata) continue;
    StartTag tag;
    if (type != pugi::node_element || !ReadStartTag(node, &tag) || !onElement(node, tag)) return false;
  }
  return true;
}

// Reads a Row element as the reader of events does (Xml2003Reader), but
// for its number, which depends on the rows before the piece. False where
// that reader would refuse the row, or on anything WalkTexts refuses.
bool AddRow(pugi::xml_node element, const StartTag& rowTag, PieceRows& out) {
  PieceRow& row = out.rows.emplace_back();
  row.number = 0;
  row.textBeyond = false;
  if (rowTag.index != nullptr) {
    row.number = DecimalValue(rowTag.index);
    if (row.number == 0) return false;  // never after the row before
  }
  uint32_t nextColumn = 1;
  return ForEachElement(element, [&](pugi::xml_node cell, const StartTag& cellTag) {
    if (cellTag.local != "Cell") return CheckWithin(cell);
    const uint32_t column = cellTag.index != nullptr ? DecimalValue(cellTag.index) : nextColumn;
    if (column < nextColumn) return false;
    nextColumn = column + 1 + (cellTag.merge != nullptr ? DecimalValue(cellTag.merge) : 0);
    std::string* join = nullptr;  // the cell's text, once it is in parts
    return ForEachElement(cell, [&](pugi::xml_node data, const StartTag& dataTag) {
      if (dataTag.local != "Data") return CheckWithin(data);
      if (column > kWorkbookColumns) {
        return WalkTexts(data, [&](const char* text) { row.textBeyond |= *text != '\0'; });
      }
      std::string_view& target = row.cells[column - 1];
      return WalkTexts(data, [&](const char* text) {
        if (*text == '\0') return;
        if (target.empty()) {
          target = text;
          return;
        }
        if (join == nullptr) join = &out.joined.emplace_back(target);
        join->append(text);
        target = *join;
      });
    });
  });
}

// Reads the rows of a piece's DOM, whose top is between a table's rows.
bool AddRows(const pugi::xml_document& dom, PieceRows& out) {
  return ForEachElement(dom, [&](pugi::xml_node element, const StartTag& tag) {
    return tag.local == "Row" ? AddRow(element, tag, out) : CheckWithin(element);
  });
}

// Parses the pieces of a slab on two threads, the parsing thread and a
// helper of its own, a piece each in turn: pugixml and the walk over its
// nodes take most of the reading, and the reading thread needs less than a
// core. Each parser has its own arena and rows. Without a helper thread to
// be had, the parsing thread parses every piece.
class PieceParsers {
 public:
  PieceParsers() {
    try {
      helper_ = std::thread([this] { Help(); });
    } catch (const std::system_error&) {
    }
  }
  ~PieceParsers() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    if (helper_.joinable()) helper_.join();
  }
  PieceParsers(const PieceParsers&) = delete;
  PieceParsers& operator=(const PieceParsers&) = delete;

  // Parses the slab's pieces into its rows. False when a piece cannot be
  // read alike (see ReadXml2003Fast).
  bool ParseAll(Slab& slab) {
    pieces_.clear();
    for (size_t i = 0; i < slab.segments.size(); ++i)
      if (slab.segments[i].pieceEnd > slab.segments[i].pieceBegin) pieces_.push_back(i);
    const bool shared = helper_.joinable() && pieces_.size() > 1;
    if (shared) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &slab;
        done_ = false;
      }
      changed_.notify_all();
    }
    bool ok = true;
    for (size_t k = 0; k < pieces_.size() && ok; k += shared ? 2 : 1) ok = ParsePiece(slab, pieces_[k], 0);
    if (!shared) return ok;
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return done_; });
    return ok && helperOk_;
  }

 private:
  void Help() {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      changed_.wait(lock, [this] { return quit_ || job_ != nullptr; });
      if (quit_) return;
      Slab& slab = *std::exchange(job_, nullptr);
      lock.unlock();
      bool ok = true;
      for (size_t k = 1; k < pieces_.size() && ok; k += 2) ok = ParsePiece(slab, pieces_[k], 1);
      lock.lock();
      helperOk_ = ok;
      done_ = true;
      changed_.notify_all();
    }
  }

  // Parses the text of segment i in place into parser's rows.
  bool ParsePiece(Slab& slab, size_t i, unsigned parser) {
    Segment& segment = slab.segments[i];
    char* text = slab.Text() + segment.pieceBegin;
    const size_t length = segment.pieceEnd - segment.pieceBegin;
    if (!PlainPiece(text, length)) return false;
    PieceRows& out = slab.read[parser];
    segment.parser = parser;
    segment.rowBegin = out.rows.size();
    pugi::xml_document dom;
    arenas_[parser].Reset();
    tArena = &arenas_[parser];
    const bool parsed = dom.load_buffer_inplace(text, length, kParseOptions, pugi::encoding_utf8);
    tArena = nullptr;
    if (!parsed || !AddRows(dom, out)) return false;
    segment.rowEnd = out.rows.size();
    return true;
  }

  Arena arenas_[2];  // the DOM of the piece each parser is reading
  std::vector<size_t> pieces_;  // the slab's segments that are pieces
  std::thread helper_;
  std::mutex mutex_;
  std::condition_variable changed_;
  Slab* job_ = nullptr;  // the slab whose odd pieces the helper is to parse
  bool done_ = false, helperOk_ = false, quit_ = false;
};

class FastReader {
 public:
  FastReader(int fd, WorkbookRowSink& sink, const FastXmlSizes& sizes) : fd_(fd), sink_(sink), sizes_(sizes) {}

  FastXmlRead Run() {
    SetPugixmlMemory();
    for (auto& slab : slabs_) free_.push_back(&slab);
    std::thread parsing;
    try {
      parsing = std::thread([this] { Produce(); });
    } catch (const std::system_error&) {
      return FastXmlRead::kFallBack;
    }
    const FastXmlRead result = Consume();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      cancelled_ = true;
    }
    changed_.notify_all();
    parsing.join();
    return result;
  }

 private:
  // --- the parsing thread ---
  void Produce() {
    uint64_t size = 0;
    if (!os::RegularFileSize(fd_, &size)) return Publish(FallBackSlab(nullptr));
    PieceParsers parsers;
    Slab* slab = nullptr;
    Slab* previous = nullptr;
    size_t carryBegin = 0, carryEnd = 0;
    size_t more = sizes_.buffer;
    uint64_t offset = 0;
    while (true) {
      if (slab == nullptr && (slab = TakeFree()) == nullptr) return;
      slab->segments.clear();
      for (PieceRows& read : slab->read) {
        read.rows.clear();
        read.joined.clear();
      }
      slab->last = slab->fallBack = false;
      const size_t carry = carryEnd - carryBegin;
      if (carry > sizes_.limit) return Publish(FallBackSlab(slab));
      if (slab == previous) {
        std::memmove(slab->Text(), slab->Text() + carryBegin, carry);
        if (!slab->Reserve(carry + more, carry)) return Publish(FallBackSlab(slab));
      } else {
        if (!slab->Reserve(carry + more, 0)) return Publish(FallBackSlab(slab));
        if (carry > 0) std::memcpy(slab->Text(), previous->Text() + carryBegin, carry);
      }
      size_t filled = carry;
      while (filled < slab->Capacity() && offset < size) {
        const int64_t n = os::ReadAt(fd_, slab->Text() + filled, slab->Capacity() - filled, offset);
        if (n < 0) return Publish(FallBackSlab(slab));
        if (n == 0) break;
        filled += static_cast<size_t>(n);
        offset += static_cast<uint64_t>(n);
      }
      const bool end = filled < slab->Capacity() || offset >= size;
      if (previous == nullptr && !PlainStart(slab->Text(), filled)) return Publish(FallBackSlab(slab));
      size_t taken = 0;
      Cut(*slab, filled, end, &taken);
      if (!parsers.ParseAll(*slab)) return Publish(FallBackSlab(slab));
      if (end) return Publish(slab);
      previous = slab;
      carryBegin = taken;
      carryEnd = filled;
      if (slab->segments.empty()) {
        more = std::max(more, carryEnd - carryBegin);  // a long row: read more at a time
        continue;                                      // and go on in the same slab
      }
      Publish(slab);
      slab = nullptr;
    }
  }

  // The document starts as UTF-8 does: with '<', after a byte order mark or
  // not. Other encodings, and leading space, are left to expat.
  static bool PlainStart(const char* text, size_t filled) {
    const size_t bom = filled >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
    return filled > bom && text[bom] == '<';
  }

  // Cuts text[0, filled) into segments, whose pieces are parsed next.
  // *taken: where the text that must wait for the next slab starts.
  void Cut(Slab& slab, size_t filled, bool end, size_t* taken) {
    const std::string_view text(slab.Text(), filled);
    size_t skeleton = 0, from = 0;
    size_t tableEnd = kNone, tableEndFrom = kNone;  // the cached search for a Table end tag
    size_t waiting = kNone;                          // a row start whose run is not all here
    while (true) {
      const size_t begin = FindTag(text, from, "Row", false);
      if (begin == kNone) break;
      if (tableEndFrom == kNone || begin < tableEndFrom || (tableEnd != kNone && begin > tableEnd)) {
        tableEnd = FindTag(text, begin, "Table", true);
        tableEndFrom = begin;
      }
      const size_t bound = tableEnd == kNone ? filled : tableEnd;
      size_t pieceEnd = LastRowEnd(text, begin, std::min(bound, begin + sizes_.piece));
      if (pieceEnd == kNone) pieceEnd = FirstRowEnd(text, begin, bound);
      if (pieceEnd == kNone) {
        if (tableEnd != kNone || end) {  // rows without end tags: expat reads them
          from = begin + 1;
          continue;
        }
        waiting = begin;
        break;
      }
      slab.segments.push_back({skeleton, begin, pieceEnd});
      skeleton = from = pieceEnd;
    }
    if (end) {
      slab.segments.push_back({skeleton, filled, filled});
      slab.last = true;
      *taken = filled;
      return;
    }
    // From the last '<' on a tag may be cut off; the text before it can go.
    size_t wait = waiting;
    if (wait == kNone) {
      wait = text.rfind('<');
      if (wait == kNone || wait < skeleton) wait = filled;
    }
    if (wait > skeleton) slab.segments.push_back({skeleton, wait, wait});
    *taken = wait;
  }

  Slab* FallBackSlab(Slab* slab) {
    if (slab == nullptr) slab = TakeFree();
    if (slab != nullptr) slab->fallBack = true;
    return slab;
  }

  Slab* TakeFree() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return cancelled_ || !free_.empty(); });
    if (cancelled_) return nullptr;
    Slab* slab = free_.front();
    free_.pop_front();
    return slab;
  }

  void Publish(Slab* slab) {
    if (slab == nullptr) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      full_.push_back(slab);
    }
    changed_.notify_all();
  }

  // --- the reading thread ---
  FastXmlRead Consume() {
    SkeletonReader reader(sink_);
    XmlPushParser parser(reader);
    WorkbookRow row;  // each of the pieces' rows in turn
    std::string why;
    while (true) {
      Slab* slab = TakeFull();
      if (slab->fallBack) return FastXmlRead::kFallBack;
      for (size_t i = 0; i < slab->segments.size(); ++i) {
        Segment& segment = slab->segments[i];
        const bool last = slab->last && i + 1 == slab->segments.size();
        XmlResult result = parser.Feed(slab->Text() + segment.skeletonBegin, segment.pieceBegin - segment.skeletonBegin,
                                       last, &why);
        if (parser.SawDoctype() || parser.SawOtherEncoding() || result == XmlResult::kBad)
          return FastXmlRead::kFallBack;
        if (result == XmlResult::kStopped) return FastXmlRead::kStoppedBySink;
        if (segment.pieceEnd == segment.pieceBegin) continue;
        reader.TakeMarker();
        result = parser.Feed(kMarker.data(), kMarker.size(), false, &why);
        if (result == XmlResult::kBad || !reader.TakeMarker()) return FastXmlRead::kFallBack;
        if (result == XmlResult::kStopped) return FastXmlRead::kStoppedBySink;
        const BigVector<PieceRow>& rows = slab->read[segment.parser].rows;
        for (size_t r = segment.rowBegin; r < segment.rowEnd && !reader.Stopped(); ++r) {
          const PieceRow& piece = rows[r];
          row.number = piece.number;
          row.textBeyond = piece.textBeyond;
          for (size_t c = 0; c < kWorkbookColumns; ++c) row.cells[c].assign(piece.cells[c]);
          if (!reader.TakeRow(row)) return FastXmlRead::kFallBack;
        }
        if (reader.Stopped()) return FastXmlRead::kStoppedBySink;
      }
      if (slab->last) return FastXmlRead::kDone;
      GiveBack(slab);
    }
  }

  Slab* TakeFull() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !full_.empty(); });
    Slab* slab = full_.front();
    full_.pop_front();
    return slab;
  }

  void GiveBack(Slab* slab) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      free_.push_back(slab);
    }
    changed_.notify_all();
  }

  const int fd_;
  WorkbookRowSink& sink_;
  const FastXmlSizes sizes_;
  // One slab being parsed, one being read, one ready in between.
  Slab slabs_[3];
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slab*> free_, full_;
  bool cancelled_ = false;
};

}  // namespace

FastXmlRead ReadXml2003Fast(int fd, WorkbookRowSink& sink, const FastXmlSizes& sizes) {
  return FastReader(fd, sink, sizes).Run();
}

}  // namespace px
