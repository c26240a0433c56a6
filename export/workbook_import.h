#pragma once
// Function 43: the workbook that function 40 writes, after translation in
// Excel or LibreOffice, back into a UTF-8 dictionary. Given the dictionary
// that was exported (dictionary 02), it takes only CHI from the workbook.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dict/string_dict.h"
#include "workbook/workbook_reader.h"

namespace px {

struct FunctionJob;

extern const FunctionJob kWorkbookImport;

// Where an entry's first row is.
struct WorkbookPlace {
  uint32_t sheet;  // index into WorkbookEntries::SheetNames()
  uint32_t row;
};

// Turns the rows of an exported workbook into entries of `store`, with the
// cells' escapes undone; checks that the rows are exactly those that the
// export writes, and that the dictionary file that function 43 writes from
// them stays within `mostFileBytes` (0: no bound).
class WorkbookEntries : public WorkbookRowSink {
 public:
  explicit WorkbookEntries(PXCStringDict& store, uint64_t mostFileBytes = kMaxUtf8DictFileSize);

  bool BeginSheet(std::string_view name) override;
  bool Row(const WorkbookRow& row) override;
  bool EndSheet() override;
  void ExpectXmlBytes(uint64_t bytes) override;
  std::string Where(uint32_t row, const WorkbookRow* partial) const override;
  void Refused(uint32_t row, std::string reason) override { Refuse(row, std::move(reason)); }
  void EntityDropped(uint32_t row) override;
  uint64_t MostTextBytes() const override { return mostFile_; }
  // After the last sheet: completes the last entry. False when the workbook
  // has no sheet or no entry.
  bool Finish();

  // Why the rows were refused: the sheet, the row (0 for the workbook as a
  // whole) and the reason.
  const std::string& FaultSheet() const { return faultSheet_; }
  uint32_t FaultRow() const { return faultRow_; }
  const std::string& FaultReason() const { return faultReason_; }

  // The first text with a line longer than a cell may hold (which of ENG,
  // CHI and Remark00: 0, 1, 2), if any.
  struct LongText {
    uint32_t entry;
    int text;
  };
  const std::optional<LongText>& FirstLongText() const { return longText_; }

  const std::vector<std::string>& SheetNames() const { return sheetNames_; }
  const BigVector<WorkbookPlace>& Places() const { return places_; }
  // What the reading passed over, as log lines ending in CR LF.
  const std::string& Warnings() const { return warnings_; }

 private:
  enum class SheetState { kHeader, kData, kEnded };
  bool Refuse(uint32_t row, std::string reason);
  void CompleteEntry();
  // The bytes of the current entry as written.
  uint64_t EntryBytes() const;

  PXCStringDict& store_;
  uint64_t mostFile_;
  // The bytes left for the entries (mostFile_ less the file's fixed parts),
  // and those of the entries completed.
  uint64_t mostEntries_;
  uint64_t entryBytes_ = 0;
  std::vector<std::string> sheetNames_;
  BigVector<WorkbookPlace> places_;
  SheetState state_ = SheetState::kHeader;
  uint32_t lastRow_ = 0;
  bool inEntry_ = false;
  bool engEnded_ = false;
  std::string_view lastBreak_;
  std::string eng_, chi_, remark_;
  std::string chiPending_, remarkPending_;  // breaks not yet followed by text
  std::string faultSheet_;
  uint32_t faultRow_ = 0;
  std::string faultReason_;
  std::optional<LongText> longText_;
  std::string warnings_;
  // The rows that lost an entity's text, and the last of them (sheet, row).
  uint32_t dropped_ = 0;
  std::pair<size_t, uint32_t> lastDropped_{SIZE_MAX, 0};
};

// Undoes the export's escapes in place: a doubled backslash is one, "\xHH"
// is the byte HH. Returns the new length; the text is zero-terminated there.
uint32_t UndoCellEscapes(char* text, uint32_t length);

}  // namespace px
