#pragma once
// One dictionary in memory: the entries of a dictionary text file and the
// bytes of their texts.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dict/byte_block.h"
#include "dict/huge_page_allocator.h"
#include "dict/output_file.h"
#include "dict/written.h"

namespace px {

// One entry. The texts are zero-terminated; each length counts the bytes
// before that zero. An entry owns nothing: its texts live in a store's pool.
struct StringDictRes {
  char* eng = nullptr;
  char* chi = nullptr;
  char* remark00 = nullptr;
  uint32_t engLength = 0;
  uint32_t chiLength = 0;
  uint32_t remark00Length = 0;
};

inline constexpr uint32_t kLastRes = UINT32_MAX;
inline constexpr uint64_t kMaxDictFileSize = 200'000'000;
// The same for the UTF-8 dictionaries of the workbook round trip: a GBK
// character of two bytes takes three in UTF-8, so the largest GBK dictionary
// grows past kMaxDictFileSize on its way.
inline constexpr uint64_t kMaxUtf8DictFileSize = 300'000'000;

class PXCStringDict {
 public:
  PXCStringDict() = default;
  ~PXCStringDict() = default;
  PXCStringDict(const PXCStringDict&) = delete;
  PXCStringDict& operator=(const PXCStringDict&) = delete;

  // Loads and parses a dictionary file of at most `limit` bytes in place.
  // Returns the entry count, 0 on failure (LoadError() then says why).
  uint32_t LoadFromTXTFileA(const char* path, uint64_t limit = kMaxDictFileSize);
  // Why the last load failed, as a log line ending in CR LF; empty otherwise.
  const std::string& LoadError() const { return loadError_; }
  // The same reason without the file's path and the line break, for a
  // message that names the file already.
  const std::string& LoadErrorReason() const { return loadErrorReason_; }
  // What the last successful load read past or cannot give back as it was,
  // as log lines ending in CR LF; empty when nothing.
  const std::string& LoadWarnings() const { return loadWarnings_; }
  // For a store filled from another kind of file: what that reading passed
  // over, shown where a load's warnings are.
  void AddLoadWarnings(std::string_view lines) { loadWarnings_ += lines; }

  void ReleaseDict();
  const std::string& Path() const { return path_; }

  uint32_t Count() const { return static_cast<uint32_t>(entries_.size()); }
  StringDictRes* Entries() { return entries_.data(); }
  const StringDictRes* Entries() const { return entries_.data(); }
  StringDictRes& operator[](uint32_t i) { return entries_[i]; }
  const StringDictRes& operator[](uint32_t i) const { return entries_[i]; }
  std::span<const StringDictRes> View() const { return entries_; }

  // Entry writers: entries are only appended, texts only replaced.
  uint32_t AppendRes(uint32_t index = kLastRes);
  // Room for `count` entries in all, so that appending them moves none.
  void ReserveRes(uint32_t count) { entries_.reserve(count); }
  int SetResENG(uint32_t index, const char* text);
  int SetResCHI(uint32_t index, const char* text);
  int SetResRemark00(uint32_t index, const char* text);
  // Appends an entry whose texts stay where they are; the caller keeps their
  // owner alive for as long as this store is used.
  void AppendResRef(const StringDictRes& res);

  // Writes the entries (header line, entries, tail) to an output file, as
  // SaveEntries does.
  Written SaveToTXTFileA(OutputFile& out, std::chrono::system_clock::time_point now) const;

 private:
  int SetResText(uint32_t index, const char* text, char* StringDictRes::*field, uint32_t StringDictRes::*length);
  char* CopyToPool(const char* text, size_t length);
  bool Parse(char* begin, uint64_t size);
  // Sets LoadError() (with `path` when the reason is about the file itself)
  // and LoadErrorReason().
  void FailLoad(std::string reason, const std::string& path);

  std::string path_;
  std::string loadError_;
  std::string loadErrorReason_;
  std::string loadWarnings_;
  ByteBlock fileBytes_;          // a loaded file, parsed in place
  std::vector<ByteBlock> pool_;  // copies made by the writers
  size_t poolBlockUsed_ = 0;
  std::vector<StringDictRes, HugePageAllocator<StringDictRes>> entries_;
};

// Gathers entries [begin, end) of a run into entries[0 .. end - begin). It
// runs on the writing thread (`worker` 0) or its helper (1), two batches at
// once, and must not call the port: lookups and texts read all over memory
// are then gathered beside the writing.
using EntryBatchFill = std::function<void(unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries)>;
// Every entry of `entries`, in place.
EntryBatchFill AllEntries(std::span<const StringDictRes> entries);
// The entries that `order` names, in that order (each fetched a little
// ahead: picked entries lie all over the file's bytes).
EntryBatchFill PickedEntries(std::span<const StringDictRes> entries, std::span<const uint32_t> order);

// How SaveEntries lays out its entries.
struct EntryLayout {
  // The store's header line first (SaveHeaderLine with this time); none for
  // files whose RunHeader is followed by the entries directly.
  std::optional<std::chrono::system_clock::time_point> headerLine = std::nullopt;
  // Each entry's line break after it rather than before it. Between two
  // entries the bytes are those of the written form, so the run of entries
  // is the written form's run less its first CR LF, plus one CR LF at its
  // end.
  bool breakAfter = false;
};

// Called on the writing thread once entries [begin, end) are written, in
// order (for the progress).
using EntriesWritten = std::function<void(uint32_t begin, uint32_t end)>;

// The one writer of entries: `count` entries that `fill` gathers, numbered
// from 0, and the tail, through one buffered output file. The entries are
// composed in batches on this thread and a helper and written in order (see
// ordered_compose.h). False when a write failed. A text that the next load
// would not read back as it was (FindMarkerCut) is refused, whoever made
// it: the refusal names the first ten (MarkerCutsMessage), and the writing
// stops composing at the first one, so that the output is never put in
// place.
Written SaveEntries(OutputFile& out, uint32_t count, const EntryBatchFill& fill, const EntryLayout& layout = {},
                    const EntriesWritten& written = {});
// The header line that SaveToTXTFileA puts before the entries.
std::string SaveHeaderLine(std::chrono::system_clock::time_point now);

// Orders `indices` (into `entries`) by ENG as CompareResText does; indices
// of equal ENG texts stay in ascending order, or with DropLater only the
// first of them stays, and `onRepeat` (when given) hears of each one
// dropped with the one kept in its place. The ENG texts must hold no zero
// byte inside their lengths.
enum class Repeats { Keep, DropLater };
using RepeatSink = std::function<void(uint32_t dropped, uint32_t kept)>;
void SortIndicesByENG(std::span<const StringDictRes> entries, std::vector<uint32_t>& indices,
                      Repeats repeats = Repeats::Keep, const RepeatSink& onRepeat = nullptr);

// 1 equal, 2 a before b, 3 a after b: unsigned bytes, shorter prefix first.
int CompareResText(const char* a, const char* b);

}  // namespace px
