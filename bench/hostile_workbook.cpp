// Writes a small .xlsx made to keep function 43 reading (for the bench's
// rows on the workbook reader's bounds):
//   pxdict_hostile_workbook sheets|rows|plain PATH
// sheets: 2000 sheets that all name one part; rows: ten million empty rows
// after the end row; plain: the same workbook without either, the baseline.

#include <zip.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
const std::string kRels = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const std::string kPackageRels = "http://schemas.openxmlformats.org/package/2006/relationships";

std::string Cell(const std::string& ref, const std::string& text) {
  return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: pxdict_hostile_workbook sheets|rows|plain PATH\n");
    return 2;
  }
  const std::string kind = argv[1];
  std::string sheets;
  for (int k = 1; k <= (kind == "sheets" ? 2000 : 1); ++k)
    sheets += "<sheet name=\"Page " + std::to_string(k) + "\" sheetId=\"" + std::to_string(k) + "\" r:id=\"rId1\"/>";
  std::string rows = "<row r=\"1\">" + Cell("A1", "Number") + Cell("B1", "English") + Cell("C1", "Chinese") +
                     Cell("D1", "Remark00") + "</row><row r=\"2\">" + Cell("A2", "00000000") + Cell("B2", "a") +
                     Cell("E2", "ENG_res_is_End!") + "</row><row r=\"3\">" + Cell("A3", "kqmrt_All_res_End") + "</row>";
  if (kind == "rows") {
    rows.reserve(rows.size() + 60'000'000);
    for (int k = 0; k < 10'000'000; ++k) rows += "<row/>";
  }
  const std::vector<std::pair<std::string, std::string>> members = {
      {"_rels/.rels", "<Relationships xmlns=\"" + kPackageRels + "\"><Relationship Id=\"rId1\" Type=\"" + kRels +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml",
       "<workbook xmlns=\"" + kMain + "\" xmlns:r=\"" + kRels + "\"><sheets>" + sheets + "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", "<Relationships xmlns=\"" + kPackageRels + "\"><Relationship Id=\"rId1\" Type=\"" +
                                         kRels + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
      {"xl/worksheets/sheet1.xml",
       "<worksheet xmlns=\"" + kMain + "\"><sheetData>" + rows + "</sheetData></worksheet>"},
  };
  int error = 0;
  zip_t* zip = zip_open(argv[2], ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (zip == nullptr) return 1;
  for (const auto& [name, bytes] : members) {
    zip_source_t* source = zip_source_buffer(zip, bytes.data(), bytes.size(), 0);
    if (source == nullptr || zip_file_add(zip, name.c_str(), source, 0) < 0) return 1;
  }
  return zip_close(zip) == 0 ? 0 : 1;
}
