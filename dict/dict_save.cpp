// Writing a store in the written form: header line, entries, tail.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <tuple>
#include <vector>

#include "dict/beijing_time.h"
#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/ordered_compose.h"
#include "dict/output_file.h"
#include "dict/string_dict.h"

namespace px {

std::string SaveHeaderLine(std::chrono::system_clock::time_point now) {
  StampTime t = BeijingTime(now);
  return Format("Pemberlux PXCStringDict::SaveToTXTFileA %s %04d-%02d-%02d %02d:%02d:%02d\r\n\r\n\r\n", kFileVersion,
                t.year, t.month, t.day, t.hour, t.minute, t.second);
}

namespace {

// The refused texts that a message names.
constexpr size_t kListedCuts = 10;

// Composes entry `number` at the end of `out`; the first entry of the
// break-after form loses its leading CR LF.
bool ComposeOne(ComposeBuffer& out, uint32_t number, const StringDictRes& res, bool breakAfter) {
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

// The texts of one entry that a load would not read back, noted with its
// number as written; true when there was one.
bool NoteCuts(const StringDictRes& res, uint32_t number, MarkerCuts& cuts) {
  bool found = false;
  for (TextSection section : kSections) {
    const MarkerCut cut = FindMarkerCut(TextOf(res, section), section);
    if (!cut) continue;
    found = true;
    if (cuts.first.size() < kListedCuts) cuts.first.push_back({number, section, cut.kind});
    ++cuts.count;
  }
  return found;
}

// The two composing threads' findings in entry order. Each thread's batches
// come in ascending order, so the first few of all are among the first few
// of each.
MarkerCuts MergeCuts(MarkerCuts (&by)[2]) {
  MarkerCuts all;
  all.count = by[0].count + by[1].count;
  for (MarkerCuts& part : by) all.first.insert(all.first.end(), part.first.begin(), part.first.end());
  std::sort(all.first.begin(), all.first.end(), [](const MarkerCuts::Place& a, const MarkerCuts::Place& b) {
    return std::tie(a.entry, a.section) < std::tie(b.entry, b.section);
  });
  if (all.first.size() > kListedCuts) all.first.resize(kListedCuts);
  return all;
}

}  // namespace

EntryBatchFill AllEntries(std::span<const StringDictRes> entries) {
  return [entries](unsigned, uint32_t begin, uint32_t end, StringDictRes* out) {
    std::copy(entries.begin() + begin, entries.begin() + end, out);
  };
}

EntryBatchFill PickedEntries(std::span<const StringDictRes> entries, std::span<const uint32_t> order) {
  return [entries, order](unsigned, uint32_t begin, uint32_t end, StringDictRes* out) {
    // Each picked entry read cold would stall the gathering: ask for the
    // entries a little ahead (their texts are asked for as they are composed).
    constexpr uint32_t kAhead = 16;
    for (uint32_t i = begin; i < end; ++i) {
      if (i + kAhead < order.size()) __builtin_prefetch(&entries[order[i + kAhead]]);
      out[i - begin] = entries[order[i]];
    }
  };
}

Written SaveEntries(OutputFile& out, uint32_t count, const EntryBatchFill& fill, const EntryLayout& layout,
                    const EntriesWritten& written) {
  if (layout.headerLine) out.Write(SaveHeaderLine(*layout.headerLine));
  ComposeBatches batches;
  batches.count = count;
  std::vector<StringDictRes> gathered[2];  // a batch's entries, one array per composing thread
  MarkerCuts cutsBy[2];
  // Once a text is refused nothing more is composed; every text is still
  // checked, so that the refusal counts them all.
  std::atomic<bool> refused = false;
  if (written)
    batches.written = [&](size_t begin, size_t end) {
      written(static_cast<uint32_t>(begin), static_cast<uint32_t>(end));
    };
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
      const auto number = static_cast<uint32_t>(begin + k);
      // Checked once composed, while its texts are at hand.
      if (!refused.load(std::memory_order_relaxed) && !ComposeOne(buffer, number, entries[k], layout.breakAfter))
        return false;
      if (NoteCuts(entries[k], number, cutsBy[worker])) refused.store(true, std::memory_order_relaxed);
    }
    return true;
  };
  const bool composed = ComposeInOrder(out, batches);
  if (refused) return Written::Refused(MarkerCutsMessage(MergeCuts(cutsBy)));
  if (!composed) return false;
  // The break-after form ends its last entry before the tail.
  if (layout.breakAfter && count > 0) out.Write("\r\n");
  return out.Write(marker::kTail);
}

Written PXCStringDict::SaveToTXTFileA(OutputFile& out, std::chrono::system_clock::time_point now) const {
  return SaveEntries(out, Count(), AllEntries(entries_), {.headerLine = now});
}

}  // namespace px
