// Writing a store in the written form: header line, entries, tail.

#include <cstring>

#include "dict/beijing_time.h"
#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/ordered_compose.h"
#include "dict/output_file.h"
#include "dict/string_dict.h"

namespace px {

std::string SaveHeaderLine(std::chrono::system_clock::time_point now) {
  StampTime t = BeijingTime(now);
  return Format("Pemberlux PXCStringDict::SaveToTXTFileA %s %04d-%02d-%02d %02d:%02d:%02d\r\n\r\n\r\n",
                kFileVersion, t.year, t.month, t.day, t.hour, t.minute, t.second);
}

namespace {

// Composes entry `number` at the end of `out` (an OutputFile or a
// ComposeBuffer); the first entry of the break-after form loses its leading
// CR LF.
template <typename Out>
bool ComposeOne(Out& out, uint32_t number, const StringDictRes& res, bool breakAfter) {
  char* room = out.Room(EntrySize(res, number));
  if (room == nullptr) return false;
  size_t length = static_cast<size_t>(ComposeEntry(room, number, res) - room);
  if (breakAfter && number == 0) {
    length -= 2;
    std::memmove(room, room + 2, length);
  }
  out.Advance(length);
  return true;
}

// The end of the entries; the break-after form ends its last entry first.
bool WriteTail(OutputFile& out, bool breakFirst) {
  if (breakFirst) out.Write("\r\n");
  return out.Write(marker::kTail);
}

// Entries are composed in batches on two threads and written in order (see
// ordered_compose.h): the bytes are those of one composed block, without
// holding the block. entryAt(i) is called on either thread.
template <typename Each>
bool ComposeBlocks(OutputFile& out, size_t count, Each entryAt, bool breakAfter = false) {
  ComposeBatches batches;
  batches.count = count;
  batches.compose = [&](unsigned, size_t begin, size_t end, ComposeBuffer& buffer) {
    for (size_t i = begin; i < end; ++i) ComposeOne(buffer, static_cast<uint32_t>(i), entryAt(i), breakAfter);
    return true;
  };
  if (!ComposeInOrder(out, batches)) return false;
  return WriteTail(out, breakAfter && count > 0);
}

template <typename Each>
bool SaveComposed(OutputFile& out, size_t count, std::chrono::system_clock::time_point now, Each entryAt) {
  out.Write(SaveHeaderLine(now));
  return ComposeBlocks(out, count, entryAt);
}

}  // namespace

bool SaveEntryBlocks(OutputFile& out, std::span<const StringDictRes> entries, std::span<const uint32_t> order) {
  return ComposeBlocks(out, order.size(), [&](size_t i) -> const StringDictRes& { return entries[order[i]]; });
}

bool SaveEntriesBreakAfter(OutputFile& out, std::span<const StringDictRes> entries) {
  return ComposeBlocks(
      out, entries.size(), [&](size_t i) -> const StringDictRes& { return entries[i]; }, true);
}

bool SaveEntriesBreakAfter(OutputFile& out, uint32_t count, const std::function<StringDictRes(uint32_t)>& entryAt) {
  return ComposeBlocks(
      out, count, [&](size_t i) { return entryAt(static_cast<uint32_t>(i)); }, true);
}

bool SaveEntriesBreakAfterInBatches(OutputFile& out, uint32_t count, const EntryBatchFill& fill) {
  ComposeBatches batches;
  batches.count = count;
  std::vector<StringDictRes> gathered[2];  // a batch's entries, one array per composing thread
  batches.compose = [&](unsigned worker, size_t begin, size_t end, ComposeBuffer& buffer) {
    std::vector<StringDictRes>& entries = gathered[worker];
    entries.resize(end - begin);
    fill(worker, static_cast<uint32_t>(begin), static_cast<uint32_t>(end), entries.data());
    // The gathered texts may lie anywhere: each is fetched a few entries
    // before it is copied.
    constexpr size_t kTextsAhead = 8;
    for (size_t k = 0; k < entries.size(); ++k) {
      if (k + kTextsAhead < entries.size()) {
        const StringDictRes& ahead = entries[k + kTextsAhead];
        __builtin_prefetch(ahead.eng);
        __builtin_prefetch(ahead.chi);
        __builtin_prefetch(ahead.remark00);
      }
      ComposeOne(buffer, static_cast<uint32_t>(begin + k), entries[k], true);
    }
    return true;
  };
  if (!ComposeInOrder(out, batches)) return false;
  return WriteTail(out, count > 0);
}

bool SaveEntries(OutputFile& out, std::span<const StringDictRes> entries,
                 std::chrono::system_clock::time_point now) {
  return SaveComposed(out, entries.size(), now, [&](size_t i) -> const StringDictRes& { return entries[i]; });
}

bool SaveEntries(OutputFile& out, std::span<const StringDictRes> entries, std::span<const uint32_t> order,
                 std::chrono::system_clock::time_point now) {
  // Sorted entries lie all over the file's bytes, and each one read cold
  // would stall the writer: ask for the entries a little ahead, and for the
  // texts of those asked for earlier.
  constexpr size_t kEntriesAhead = 16;
  constexpr size_t kTextsAhead = 8;
  return SaveComposed(out, order.size(), now, [&](size_t i) -> const StringDictRes& {
    if (i + kEntriesAhead < order.size()) __builtin_prefetch(&entries[order[i + kEntriesAhead]]);
    if (i + kTextsAhead < order.size()) {
      const StringDictRes& ahead = entries[order[i + kTextsAhead]];
      __builtin_prefetch(ahead.eng);
      __builtin_prefetch(ahead.chi);
      __builtin_prefetch(ahead.remark00);
    }
    return entries[order[i]];
  });
}

bool PXCStringDict::SaveToTXTFileA(OutputFile& out, std::chrono::system_clock::time_point now) const {
  return SaveEntries(out, entries_, now);
}

}  // namespace px
