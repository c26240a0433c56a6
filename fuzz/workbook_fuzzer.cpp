// Fuzzes the workbook readers (XML Spreadsheet 2003 and .xlsx, told apart by
// their first bytes as function 43 does) with the rows' checks behind them:
// any bytes are read, refused at a row or refused as unreadable, with a
// reason, and what is accepted stays within the output limit. The limit is
// small, so that fuzzed workbooks reach it; the seeds (workbook_seeds) are
// the hostile shapes: long cells, shared strings named over and over,
// entities, packages with odd, doubled or oversized members.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "dict/dict_format.h"
#include "dict/string_dict.h"
#include "export/workbook_import.h"
#include "fuzz/fuzz_files.h"
#include "workbook/workbook_reader.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

constexpr uint64_t kLimit = 1 << 20;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string path = px::fuzz::WriteScratchFile("book", data, size);
  px::PXCStringDict store;
  px::WorkbookEntries entries(store, kLimit);
  std::string why;
  const px::WorkbookRead read = px::ReadWorkbook(path, entries, &why);
  if (read == px::WorkbookRead::kUnreadable) {
    Check(!why.empty());
  } else if (read == px::WorkbookRead::kStoppedBySink || !entries.Finish()) {
    Check(!entries.FaultReason().empty());
  } else {
    Check(store.Count() == entries.Places().size());
    uint64_t bytes = 0;
    for (uint32_t i = 0; i < store.Count(); ++i) {
      const px::StringDictRes& res = store[i];
      for (const auto& [text, length] : {std::pair{res.eng, res.engLength}, std::pair{res.chi, res.chiLength},
                                         std::pair{res.remark00, res.remark00Length}})
        Check(text != nullptr && std::memchr(text, '\0', length) == nullptr);
      bytes += px::EntrySize(res, i);
    }
    Check(bytes <= kLimit);
  }
  px::fuzz::ClearScratchDir();
  return 0;
}
