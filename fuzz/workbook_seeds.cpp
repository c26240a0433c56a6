// Writes the seeds of the workbook fuzzing: workbooks of the shapes that
// function 43 must refuse, or read within its bounds. They are made here
// rather than kept as files, and each is small (the fuzzing reads at most
// 64 KB).
//   workbook_seeds WORKBOOK_DIR RUN_DIR
// WORKBOOK_DIR gets them for workbook_fuzzer; RUN_DIR the same for
// run_fuzzer, with the prefix that picks function 43.

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_files.h"

namespace {

using Members = std::vector<std::pair<std::string, std::string>>;

// Ends the process with status 1, so the helpers below report no errors to their callers and need
// no fallback value.
[[noreturn]] void Die(const std::string& what) {
  std::fprintf(stderr, "workbook_seeds: %s\n", what.c_str());
  std::exit(1);
}

// `times` counts pieces, not bytes: "中" taken 3000 times is 9000 bytes of UTF-8. Zero times gives
// an empty string.
std::string Repeat(const std::string& piece, size_t times) {
  std::string out;
  for (size_t i = 0; i < times; ++i) out += piece;
  return out;
}

// A package as a spreadsheet writes it, compressed by libzip.
std::string Zip(const Members& members) {
  // Each call reuses this one path, so ZIP_TRUNCATE below is needed: without it the members of the
  // previous seed would still be in the archive.
  const std::string path = px::fuzz::ScratchDir() + "/seed.zip";
  int error = 0;
  zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) Die("zip_open");
  for (const auto& [name, bytes] : members) {
    // The last argument, 0, leaves the buffer with the caller and libzip does not copy it. The
    // bytes are read in zip_close, so `members` must stay unchanged until then.
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    // With flags 0 a name that is already in the archive is refused, which is why the seed with
    // doubled names goes through RawZip instead.
    if (source == nullptr || zip_file_add(zip, name.c_str(), source, 0) < 0) Die(zip_strerror(zip));
  }
  if (zip_close(zip) != 0) Die("zip_close");
  // The archive reaches the disk only in zip_close, so the file can be read back only after it.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// A package written byte by byte, for what libzip would not write: doubled
// names, sizes that are not the members', unknown methods, flags.
struct RawMember {
  std::string name;
  std::string data;     // as stored
  uint16_t method = 0;  // 0 stored, 8 deflated (here: stored blocks)
  // Written alike to the local header and the directory entry.
  uint16_t flags = 0;
  // Signed and 64 bits wide, so that -1 stays apart from large 32-bit sizes such as 0xFFFFFFF0.
  int64_t declaredSize = -1;  // the uncompressed size written; -1: the true one
};

// The CRC-32 that ZIP uses, computed bit by bit without a table. `0u - (crc & 1u)` is all ones
// when the low bit is set and zero otherwise, so the polynomial is applied without a branch.
uint32_t Crc32(const std::string& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// Little endian, as ZIP and deflate's block lengths want it: 0x0102 becomes the bytes 02 01.
// Higher bits of `v` are dropped.
void Put16(std::string& out, uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}
// The low half goes first, so 0x04034b50 comes out as 50 4B 03 04, the "PK" mark of a local
// header.
void Put32(std::string& out, uint32_t v) {
  Put16(out, v & 0xFFFF);
  Put16(out, v >> 16);
}

// Deflate's stored blocks: a valid deflated stream without compressing.
std::string StoredBlocks(const std::string& bytes) {
  std::string out;
  size_t at = 0;
  // The body runs once even for empty input, because a deflate stream needs a final block: no
  // bytes give 01 00 00 FF FF.
  do {
    // A block's length has 16 bits, so 70000 bytes become two blocks, of 65535 and 4465. Only the
    // one that reaches the end gets the final mark, 1.
    const size_t n = std::min<size_t>(65535, bytes.size() - at);
    out += static_cast<char>(at + n == bytes.size() ? 1 : 0);
    Put16(out, static_cast<uint32_t>(n));
    // The length is repeated with its bits inverted; an inflater rejects the block when the two
    // disagree.
    Put16(out, static_cast<uint32_t>(~n & 0xFFFF));
    out.append(bytes, at, n);
    at += n;
  } while (at < bytes.size());
  return out;
}

// Builds the local headers with their data in `out` and the central directory beside them in one
// pass, then joins the two and closes with the end record. Names are neither compared nor checked,
// so doubled or empty ones pass through.
std::string RawZip(const std::vector<RawMember>& members) {
  std::string out, directory;
  for (const RawMember& m : members) {
    // Only method 8 changes the bytes. Any other number, 99 included, merely labels data that is
    // stored as it is.
    const std::string stored = m.method == 8 ? StoredBlocks(m.data) : m.data;
    const auto size = static_cast<uint32_t>(m.declaredSize >= 0 ? m.declaredSize : int64_t(m.data.size()));
    // Taken over the true bytes before any packing, whatever size is declared.
    const uint32_t crc = Crc32(m.data);
    // Must be taken before the local header is appended, since the directory entry points at the
    // header's first byte.
    const auto offset = static_cast<uint32_t>(out.size());
    Put32(out, 0x04034b50);
    for (uint32_t v : {20u, uint32_t{m.flags}, uint32_t{m.method}, 0u, 0x21u}) Put16(out, v);
    Put32(out, crc);
    Put32(out, static_cast<uint32_t>(stored.size()));
    Put32(out, size);
    Put16(out, static_cast<uint32_t>(m.name.size()));
    // No extra field, so the data follows the name directly.
    Put16(out, 0);
    out += m.name + stored;
    Put32(directory, 0x02014b50);
    for (uint32_t v : {20u, 20u, uint32_t{m.flags}, uint32_t{m.method}, 0u, 0x21u}) Put16(directory, v);
    Put32(directory, crc);
    Put32(directory, static_cast<uint32_t>(stored.size()));
    Put32(directory, size);
    for (uint32_t v : {static_cast<uint32_t>(m.name.size()), 0u, 0u, 0u, 0u}) Put16(directory, v);
    Put32(directory, 0);
    Put32(directory, offset);
    directory += m.name;
  }
  // The end record needs the directory's start, which is the length of `out` just before the
  // directory joins it.
  const auto at = static_cast<uint32_t>(out.size());
  out += directory;
  Put32(out, 0x06054b50);
  // The member count is written twice, for this disk and for the whole archive, in 16 bits each.
  for (uint32_t v : {0u, 0u, static_cast<uint32_t>(members.size()), static_cast<uint32_t>(members.size())})
    Put16(out, v);
  Put32(out, static_cast<uint32_t>(directory.size()));
  Put32(out, at);
  Put16(out, 0);
  return out;
}

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// The text is not escaped, so that a seed can put an entity reference such as "&i;" into the cell
// for the XML parser to meet.
std::string Inline(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}
std::string Row(int r, const std::string& cells) { return "<row r=\"" + std::to_string(r) + "\">" + cells + "</row>"; }
std::string Header() {
  return Row(1, Inline("A1", "Number") + Inline("B1", "English") + Inline("C1", "Chinese") + Inline("D1", "Remark00"));
}
// `r` is the sheet's row and `entry` the number shown in column A, so Entry(2, 0, ...) is row 2
// with "00000000". `b` is a whole cell, inline or shared, whose reference must name the same row.
// Columns C and D are left out.
std::string Entry(int r, int entry, const std::string& b) {
  char number[16];
  std::snprintf(number, sizeof number, "%08d", entry);
  const std::string n = std::to_string(r);
  return Row(r, Inline("A" + n, number) + b + Inline("E" + n, "ENG_res_is_End!"));
}
std::string End(int r) { return Row(r, Inline("A" + std::to_string(r), "kqmrt_All_res_End")); }

// The members of a one-sheet .xlsx; `sheets` more <sheet> elements may name
// the same part again.
Members Package(const std::string& rows, const std::string& shared = "", const std::string& doctype = "",
                int sheets = 1) {
  // Declared only when there are shared strings, matching the member added at the end; the two
  // conditions must stay alike.
  const std::string sharedPart =
      shared.empty() ? ""
                     : "<Relationship Id=\"rId2\" Type=\"" + kRels + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
  // With 300 sheets the list runs from "Page 1" to "Page 300", each pointing at rId1, so one small
  // part is named 300 times.
  std::string list;
  for (int k = 0; k < sheets; ++k)
    list +=
        "<sheet name=\"Page " + std::to_string(k + 1) + "\" sheetId=\"" + std::to_string(k + 1) + "\" r:id=\"rId1\"/>";
  // The order matters: main changes members by position, 2 being the workbook's relationships and
  // 3 the sheet. A member inserted before them would turn those changes on the wrong part.
  Members members = {
      {"_rels/.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           kRels + "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels + "\"><sheets>" + list + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
       "<Relationship Id=\"rId1\" Type=\"" +
           kRels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/>" + sharedPart + "</Relationships>"},
      {"xl/worksheets/sheet1.xml", "<?xml version=\"1.0\"?>" + doctype + "<worksheet xmlns=\"" + kMain +
                                       "\"><sheetData>" + rows + "</sheetData></worksheet>"},
  };
  // Entities are declared per XML document, so the doctype is repeated here for shared strings
  // that refer to them.
  if (!shared.empty())
    members.push_back({"xl/sharedStrings.xml",
                       "<?xml version=\"1.0\"?>" + doctype + "<sst xmlns=\"" + kMain + "\">" + shared + "</sst>"});
  return members;
}

// Keeps the order, and leaves each member stored, without flags and with its true size, for main
// to alter one at a time.
std::vector<RawMember> Raw(const Members& members) {
  std::vector<RawMember> out;
  for (const auto& [name, bytes] : members) out.push_back({name, bytes});
  return out;
}

// `rows` is the text of the English cell in the single entry, not markup for rows. It goes in
// unescaped, so entity references in it stay live.
std::string Book2003(const std::string& rows, const std::string& doctype = "") {
  auto cell = [](const std::string& text) { return "<Cell><Data ss:Type=\"String\">" + text + "</Data></Cell>"; };
  return "<?xml version=\"1.0\"?>" + doctype +
         "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
         "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Page 1\"><Table><Row>" +
         cell("Number") + cell("English") + cell("Chinese") + cell("Remark00") + "</Row><Row>" + cell("00000000") +
         cell(rows) + cell("") + cell("") + cell("ENG_res_is_End!") + "</Row><Row>" + cell("kqmrt_All_res_End") +
         "</Row></Table></Worksheet></Workbook>";
}

// Declares one entity of each kind: `i` has its text in place, while `x` names a file outside the
// document.
const std::string kExternal = "<!DOCTYPE x [<!ENTITY x SYSTEM \"file:///etc/passwd\"><!ENTITY i \"inner\">]>";
// Each level holds ten of the one before: `a` is 10 characters, `b` 100, `c` 1000 and `d` 10000.
// Three references to `d` thus expand to 30000 characters.
const std::string kLaughs =
    "<!DOCTYPE x [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
    "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>";

// The folder must exist already, as the stream creates none. A failed open also leaves the stream
// in a failed state, so the one check covers it.
void Write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) Die("cannot write " + path);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Die("usage: workbook_seeds WORKBOOK_DIR RUN_DIR");
  const std::string plain = Header() + Entry(2, 0, Inline("B2", "a")) + End(3);
  // 3000 entries, numbered 0 to 2999 in rows 2 to 3001, all name shared string 0. With 9000 bytes
  // in that string they ask for 27000000 bytes, far over workbook_fuzzer's limit of 1048576.
  std::string bombRows = Header();
  for (int r = 2; r < 3002; ++r)
    bombRows += Entry(r, r - 2, "<c r=\"B" + std::to_string(r) + "\" t=\"s\"><v>0</v></c>");
  bombRows += End(3002);
  Members duplicated = Package(plain);
  // The second sheet of the same name holds only the end row, so the result depends on which of
  // the two a reader takes.
  duplicated.push_back({"xl/worksheets/sheet1.xml", "<worksheet><sheetData>" + End(1) + "</sheetData></worksheet>"});
  std::vector<RawMember> oversized = Raw(Package(plain)), undersized = Raw(Package(plain)),
                         unknownMethod = Raw(Package(plain)), encrypted = Raw(Package(plain));
  // Under method 8 the packed and unpacked sizes may differ, so the false sizes here and below do
  // not contradict the rest of their headers.
  oversized[3].method = 8;
  oversized[3].declaredSize = 0xFFFFFFF0;
  undersized[3].method = 8;
  undersized[3].declaredSize = 10;
  unknownMethod[3].method = 99;
  // Bit 0 marks the member as encrypted, though its bytes stay plain.
  encrypted[3].flags = 1;
  // The odd names go in front of an otherwise complete package, which moves the sheet away from
  // position 3.
  std::vector<RawMember> odd = Raw(Package(plain));
  odd.insert(odd.begin(),
             {{"xl/", ""}, {"", "nameless"}, {"/xl/workbook.xml", "<x/>"}, {"xl\\worksheets\\sheet1.xml", "<y/>"}});
  Members escaping = Package(plain);
  // Taken from xl/, the first ".." reaches the package's root and the other two lead above it.
  escaping[2].second =
      "<Relationships><Relationship Id=\"rId1\" Type=\"/worksheet\" Target=\"../../../etc/passwd\"/></Relationships>";

  // Long runs fit the size check below only because Zip compresses them: the 300000 digits would
  // fail it if stored. RawZip and Book2003 do not compress, so their seeds must be short as they
  // stand.
  const std::vector<std::pair<std::string, std::string>> seeds = {
      {"xlsx-plain", Zip(Package(plain))},
      {"xlsx-shared-bomb", Zip(Package(bombRows, "<si><t>" + Repeat("中", 3000) + "</t></si>"))},
      {"xlsx-long-inline", Zip(Package(Header() + Entry(2, 0, Inline("B2", Repeat("a", 40000))) + End(3)))},
      {"xlsx-long-shared",
       Zip(Package(Header() + Entry(2, 0, "<c r=\"B2\" t=\"s\"><v>0</v></c>") + End(3),
                   "<si><r><t>" + Repeat("b", 20000) + "</t></r><r><t>" + Repeat("c", 20000) + "</t></r></si>"))},
      {"xlsx-long-number",
       Zip(Package(Header() + Entry(2, 0, "<c r=\"B2\"><v>" + Repeat("7", 300000) + "</v></c>") + End(3)))},
      {"xlsx-entities", Zip(Package(Header() + Entry(2, 0, "<c r=\"B2\" t=\"s\"><v>0</v></c>") +
                                        Entry(3, 1, Inline("B3", "&i;&x;")) + End(4),
                                    "<si><t>s&x;&i;</t></si>", kExternal))},
      {"xlsx-laughs", Zip(Package(Header() + Entry(2, 0, Inline("B2", "&d;&d;")) + End(3), "", kLaughs))},
      {"xlsx-escapes",
       Zip(Package(Header() + Entry(2, 0, Inline("B2", "a_x0000_b_xD83D__xDE00__xD800__x005F_x0041_")) + End(3)))},
      {"xlsx-many-sheets", Zip(Package(plain, "", "", 300))},
      {"xlsx-duplicate-names", RawZip(Raw(duplicated))},
      {"xlsx-oversized", RawZip(oversized)},
      {"xlsx-undersized", RawZip(undersized)},
      {"xlsx-unknown-method", RawZip(unknownMethod)},
      {"xlsx-encrypted", RawZip(encrypted)},
      {"xlsx-odd-names", RawZip(odd)},
      {"xlsx-escaping-target", Zip(escaping)},
      {"xml-long-cell", Book2003(Repeat("a", 33000))},
      {"xml-entities", Book2003("a&i;&x;b", kExternal)},
      {"xml-undeclared", Book2003("a&u;b", "<!DOCTYPE x SYSTEM \"x.dtd\">")},
      {"xml-laughs", Book2003("&d;&d;&d;", kLaughs)},
  };
  // Counts the catalogue's rows before function 43, which is the index that run_fuzzer takes from
  // its first byte. Seeds written earlier pick another function once rows are added or moved ahead
  // of it.
  unsigned pick = 0;
  for (const px::DictFunction& row : px::FunctionCatalogue()) {
    if (row.number == "43") break;
    ++pick;
  }
  for (const auto& [name, bytes] : seeds) {
    if (bytes.size() > 65536) Die(name + " is larger than the fuzzing reads");
    Write(std::string(argv[1]) + "/" + name, bytes);
    // The first byte has its top bit clear and the length is 0, so the parameter is an empty text
    // and the whole workbook becomes dictionary 01. The braces keep the two zero bytes, at which a
    // C string would end.
    Write(std::string(argv[2]) + "/" + name, std::string{static_cast<char>(pick), 0, 0} + bytes);
  }
  return 0;
}
