#include "functions/merge_back.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/first_places.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "functions/eng_index.h"
#include "os/file.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr InputSet kBothDicts = kAlwaysLocked | kDict02Edit | kDict02Browse;
constexpr const char* kQuestion = "需要开始 整理资源，把字典02中修改过的资源合并回字典01 吗？";
constexpr const char* kStartLine = "开始 整理资源，把字典02中修改过的资源合并回字典01 ……\r\n";
constexpr const char* kHeader = "功能号46：整理资源，把字典02中修改过的资源合并回字典01，其余资源不变。";
constexpr const char* kDone = "合并资源 完成！\r\n保存到文件：%s\r\n资源总数量：%d\r\n";

constexpr const char* kOutOfRange = "字典02第%08d个资源：原编号不是字典01中的编号（字典01的编号为00000000－%08d）\r\n";
constexpr const char* kEngDiffers = "字典02第%08d个资源：原编号%08d的资源在字典01中的ENG不同\r\n";
constexpr const char* kBadCount =
    "共有%d个资源的原编号与字典01对不上，合并会改错资源，没有输出文件！\r\n"
    "请检查字典01是不是输出字典02时所用的字典。\r\n";
constexpr const char* kBadCountCut =
    "共有%d个资源的原编号与字典01对不上，以上只列出前%d个。合并会改错资源，没有输出文件！\r\n"
    "请检查字典01是不是输出字典02时所用的字典。\r\n";
constexpr const char* kNothingMatched =
    "字典02中没有一个资源能与字典01对应（没有相符的原编号，也没有相同的ENG），没有输出文件！\r\n";
constexpr const char* kUnmatchedHead = "字典02中有%d个资源在字典01中没有对应的资源，没有合并：\r\n";
constexpr const char* kUnmatchedLine = "  字典02第%08d个资源\r\n";
constexpr const char* kLostHead =
    "字典02中有%d个资源对应的字典01资源已经取了字典02中另一个资源的不同的CHI"
    "（按编号对应的优先，其次是字典02中靠前的），在那里没有合并：\r\n";
constexpr const char* kLostLine = "  字典02第%08d个资源，那里取的是字典02第%08d个资源的CHI\r\n";
constexpr const char* kCut = "  ……以上只列出前%d个\r\n";
constexpr const char* kSameFile = "字典01和字典02是同一个文件，没有可以合并回去的修改，没有输出文件！";
constexpr const char* kTooLarge = "合并后的字典文件大于%llu字节的上限，无法再载入，没有输出文件！\r\n";

constexpr uint32_t kNone = UINT32_MAX;

std::string_view EngOf(const StringDictRes& res) { return {res.eng, res.engLength}; }
std::string_view ChiOf(const StringDictRes& res) { return {res.chi, res.chiLength}; }

const std::string& NumberPrefix() {
  static const std::string prefix = Utf8ToGbk("原编号：");
  return prefix;
}

// An entry of dictionary 02 named in a message, and the number of another
// entry that the message names with it.
struct Place {
  uint32_t entry;
  uint32_t other = kNone;
};
constexpr size_t kListed = 10;

template <typename Places>
std::string ListLines(const Places& places, const char* head, auto line) {
  std::string text = Format(head, static_cast<int>(places.count));
  for (const auto& place : places.first) text += line(place);
  if (places.count > places.first.size()) text += Format(kCut, static_cast<int>(places.first.size()));
  return text;
}

// Which entry of dictionary 02 gives each entry of dictionary 01 its CHI.
struct Merge {
  BigVector<uint32_t> from;    // per entry of dictionary 01: an entry of dictionary 02, or kNone
  BigVector<uint8_t> matched;  // per entry of dictionary 02
  FirstPlaces<Place, kListed> lost;
  uint32_t merged = 0, changed = 0, unmatched = 0;
};

// The first chooser of an entry of dictionary 01 keeps it; one that would
// give it another CHI is named in the log, so that no edit is dropped
// without a word.
void Choose(Merge& merge, const PXCStringDict& dict02, uint32_t i, uint32_t j, BigVector<uint8_t>& noted) {
  const uint32_t kept = merge.from[i];
  if (kept == kNone) {
    merge.from[i] = j;
    return;
  }
  if (kept == j || noted[j] || ChiOf(dict02[kept]) == ChiOf(dict02[j])) return;
  noted[j] = 1;
  merge.lost.Note({j, kept});
}

// The entries of `index` whose ENG equals that of dict01's entries
// [begin, begin + n), or kNone, at found[0 .. n). By tag first, a chunk at
// a time, each probe fetched some lookups ahead (see EngIndex): one lookup
// after another waited on two cache misses each, and the run over 467,546
// entries all found by ENG took a quarter longer.
void FindChunk(const EngIndex& index, const PXCStringDict& dict01, const PXCStringDict& dict02, uint32_t begin,
               uint32_t n, uint32_t* found) {
  index.FindTagEach(
      begin, begin + n, [&dict01](uint32_t i) { return EngOf(dict01[i]); },
      [&](uint32_t i, uint32_t at, const char*) { found[i - begin] = at; });
  for (uint32_t k = 0; k < n; ++k) {
    if (found[k] == EngIndex::kNone) continue;
    const std::string_view eng = EngOf(dict01[begin + k]);
    // Another text of the same tag: the full lookup decides.
    if (EngOf(dict02[found[k]]) != eng) found[k] = index.Find(eng);
  }
}

// A dictionary merged into itself changes nothing but its repeated ENG
// texts, which would all take the first one's CHI: the same file chosen
// twice is a slip, not a review.
std::optional<std::string> CheckTwoFiles(Job& job) {
  if (!os::SameExistingFile(job.Dict01Text(), job.Dict02Text())) return std::nullopt;
  return std::string(kSameFile);
}

std::optional<Produce> MergeBack(Job& job) {
  const PXCStringDict& dict01 = job.Dict01();
  const PXCStringDict& dict02 = job.Dict02();
  const uint32_t count01 = dict01.Count();
  const uint32_t count02 = dict02.Count();
  auto merge = std::make_shared<Merge>();
  merge->from.assign(count01, kNone);
  merge->matched.assign(count02, 0);
  BigVector<uint8_t> noted(count02, 0);
  BigVector<uint8_t> byEng(count02, 0);

  // The numbered entries first: a number names one entry, and a wrong one
  // would put a translation over another text, so any doubt refuses the run.
  FirstPlaces<Place, kListed> bad;
  uint32_t unnumbered = 0;
  for (uint32_t j = 0; j < count02; ++j) {
    const StringDictRes& res = dict02[j];
    const RemarkNumber number = FindRemarkNumber({res.remark00, res.remark00Length});
    if (!number.present) {
      byEng[j] = 1;
      ++unnumbered;
      continue;
    }
    if (!number.number || *number.number >= count01) {
      bad.Note({j});
      continue;
    }
    const uint32_t n = *number.number;
    if (EngOf(dict01[n]) != EngOf(res)) {
      bad.Note({j, n});
      continue;
    }
    merge->matched[j] = 1;
    Choose(*merge, dict02, n, j, noted);
  }
  if (bad.count > 0) {
    std::string message;
    for (const Place& place : bad.first)
      message += place.other == kNone
                     ? Format(kOutOfRange, static_cast<int>(place.entry), static_cast<int>(count01 - 1))
                     : Format(kEngDiffers, static_cast<int>(place.entry), static_cast<int>(place.other));
    message += bad.count > bad.first.size()
                   ? Format(kBadCountCut, static_cast<int>(bad.count), static_cast<int>(bad.first.size()))
                   : Format(kBadCount, static_cast<int>(bad.count));
    job.Refuse(message);
    return std::nullopt;
  }

  // The others by ENG, byte for byte: every entry of dictionary 01 with
  // that ENG, the first such entry of dictionary 02 giving the CHI.
  std::optional<EngIndex> index;
  std::vector<Place> repeats;  // a later entry of dictionary 02 with the ENG of an earlier one
  if (unnumbered > 0) {
    index.emplace(dict02.View(), unnumbered);
    index->AddOrFindEach(
        0, count02, [&](uint32_t j) { return byEng[j] != 0; },
        [&](uint32_t j, uint32_t first) {
          if (first != j) repeats.push_back({j, first});
        });
  }
  uint64_t size = 0;
  constexpr uint32_t kChunk = 1024;
  uint32_t found[kChunk];
  for (uint32_t i = 0; i < count01; ++i) {
    job.Progress().Before(i);
    const StringDictRes& res = dict01[i];
    if (index && i % kChunk == 0) FindChunk(*index, dict01, dict02, i, std::min(count01 - i, kChunk), found);
    if (index && found[i % kChunk] != EngIndex::kNone) {
      const uint32_t j = found[i % kChunk];
      merge->matched[j] = 1;
      Choose(*merge, dict02, i, j, noted);
    }
    StringDictRes written = res;
    if (merge->from[i] != kNone) {
      const StringDictRes& from = dict02[merge->from[i]];
      ++merge->merged;
      merge->changed += ChiOf(from) != ChiOf(res);
      written.chi = from.chi;
      written.chiLength = from.chiLength;
    }
    size += EntrySize(written, i);
  }
  job.Progress().Finish();
  for (const Place& repeat : repeats) {
    if (!merge->matched[repeat.other]) continue;
    merge->matched[repeat.entry] = 1;
    if (ChiOf(dict02[repeat.entry]) != ChiOf(dict02[repeat.other]) && !noted[repeat.entry]) {
      noted[repeat.entry] = 1;
      merge->lost.Note(repeat);
    }
  }

  FirstPlaces<Place, kListed> unmatched;
  for (uint32_t j = 0; j < count02; ++j)
    if (!merge->matched[j]) unmatched.Note({j});
  merge->unmatched = unmatched.count;
  if (unmatched.count == count02) {
    job.Refuse(kNothingMatched);
    return std::nullopt;
  }
  if (unmatched.count > 0)
    job.Log(ListLines(unmatched, kUnmatchedHead,
                      [](const Place& place) { return Format(kUnmatchedLine, static_cast<int>(place.entry)); }));
  if (merge->lost.count > 0)
    job.Log(ListLines(merge->lost, kLostHead, [](const Place& place) {
      return Format(kLostLine, static_cast<int>(place.entry), static_cast<int>(place.other));
    }));

  size += job.Header().size() + SaveHeaderLine(job.Now()).size() + marker::kTail.size();
  const uint64_t limit = OutputLimit(job.Spec());
  if (size > limit) {
    job.Refuse(Format(kTooLarge, static_cast<unsigned long long>(limit)));
    return std::nullopt;
  }

  Produce produce(
      [&job, &dict01, &dict02, merge](OutputFile& out) {
        auto merged = [&](unsigned, uint32_t begin, uint32_t end, StringDictRes* entries) {
          for (uint32_t i = begin; i < end; ++i) {
            StringDictRes res = dict01[i];
            if (merge->from[i] != kNone) {
              res.chi = dict02[merge->from[i]].chi;
              res.chiLength = dict02[merge->from[i]].chiLength;
            }
            entries[i - begin] = res;
          }
        };
        out.Write(job.Header());
        return SaveEntries(out, dict01.Count(), merged, {.headerLine = job.Now()});
      },
      count01);
  produce.summary = [count01, merge] {
    return SummaryLine({{"读入", count01},
                        {"合并", merge->merged},
                        {"其中CHI有改动", merge->changed},
                        {"字典02中没有对应的", merge->unmatched}});
  };
  return produce;
}

}  // namespace

RemarkNumber FindRemarkNumber(std::string_view remark) {
  const std::string& prefix = NumberPrefix();
  // A line ends at CR LF, LF or a lone CR: a remark edited where lines end
  // in CR alone must not hide its number (the entry would then be merged
  // by ENG into every entry with that text) nor have it read as garbage.
  for (size_t at = 0; at < remark.size();) {
    const size_t lineEnd = std::min(remark.find_first_of("\r\n", at), remark.size());
    const std::string_view line = remark.substr(at, lineEnd - at);
    if (line.substr(0, prefix.size()) == prefix) {
      RemarkNumber found;
      found.present = true;
      std::string_view digits = line.substr(prefix.size());
      bool ok = !digits.empty();
      // Leading zeros pad the number; they do not make it larger.
      while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
      ok = ok && digits.size() <= 10;
      uint64_t value = 0;
      for (char c : digits) {
        ok = ok && c >= '0' && c <= '9';
        if (ok) value = value * 10 + static_cast<uint64_t>(c - '0');
      }
      if (ok && value <= UINT32_MAX) found.number = static_cast<uint32_t>(value);
      return found;
    }
    at = lineEnd + 1;
    if (lineEnd < remark.size() && remark[lineEnd] == '\r' && at < remark.size() && remark[at] == '\n') ++at;
  }
  return {};
}

const FunctionJob kMergeBack{{.locked = kBothDicts,
                              .dict02 = Dict02Role::Dictionary,
                              .check = CheckTwoFiles,
                              .question = kQuestion,
                              .startLine = kStartLine,
                              .header = kHeader,
                              .savingLine = true,
                              .done = kDone},
                             MergeBack};

}  // namespace px
