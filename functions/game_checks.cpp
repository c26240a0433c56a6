#include "functions/game_checks.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "dict/keyword_matcher.h"
#include "dict/string_dict.h"
#include "dict/text_codec.h"
#include "functions/eng_index.h"
#include "functions/game_glossary.h"
#include "functions/game_pair_check.h"
#include "functions/game_parts.h"
#include "functions/game_report.h"
#include "runner/job.h"

namespace px {
namespace {

constexpr const char* kQuestion =
    "需要开始 检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），"
    "输出有问题的资源，源文件不做改动 吗？";
constexpr const char* kStartLine = "开始 检查资源 ……\r\n";
constexpr const char* kHeader =
    "功能号44：检查资源，检查CHI中会导致游戏出错的地方（占位符、标签、换行、首尾空白等），"
    "输出有问题的资源，源文件不做改动。";
// The count of entries is in the log's last tally line and the summary.
constexpr const char* kDone = "保存有问题的资源 完成！\r\n保存到文件：%s\r\n检查结果的网页：%s\r\n";
constexpr const char* kCheckedLine = "检查资源 完成，检查了CHI不为空的资源：%d\r\n";
constexpr const char* kGlossaryLine = "  术语不一致：%d（术语表有术语 %d 个）\r\n";
constexpr const char* kGlossaryUnusable = "  术语表中ENG为空或CHI为空、没有用到的资源：%d\r\n";
constexpr const char* kConsistencyLine = "  同一ENG有多种翻译：%d组，共%d个资源\r\n";
constexpr const char* kFlaggedLine = "有问题的资源数量：%d\r\n";
constexpr const char* kTooLarge =
    "有问题的资源写成的字典文件大于%llu字节的上限，无法再载入，没有输出文件！"
    "请先用功能号47把字典01分成几个文件，再分别检查。\r\n";

// For each entry with a CHI, how many different CHI the entries with its
// ENG have (0 when one); and how many groups have more than one.
struct Variants {
  std::vector<uint32_t> of;
  uint32_t groups = 0;
};

// The entries of one part, the same ENG never in two parts, grouped by ENG
// in their order: for each member of a group whose CHI differ, of[member]
// is how many different CHI the group has. The number of such groups.
// Each entry's CHI is compared with its group's first on the way, so that
// only the groups whose CHI differ (few, in a translation) are gathered and
// counted; the rest cost their probe alone.
uint32_t CountVariants(const PXCStringDict& dict, std::span<const uint32_t> members, std::span<const uint64_t> hashes,
                       uint64_t seed, std::vector<uint32_t>& of) {
  auto chi = [&](uint32_t i) { return std::string_view(dict[i].chi, dict[i].chiLength); };
  EngIndex index(dict.View(), static_cast<uint32_t>(members.size()), seed);
  std::vector<uint32_t> firstOf(members.size());
  std::vector<uint32_t> mixed;  // the first entries of the groups whose CHI differ
  index.AddOrFindEach(members, hashes, [&](size_t k, uint32_t first) {
    firstOf[k] = first;
    if (first != members[k] && chi(first) != chi(members[k])) mixed.push_back(first);
  });
  if (mixed.empty()) return 0;
  std::sort(mixed.begin(), mixed.end());
  mixed.erase(std::unique(mixed.begin(), mixed.end()), mixed.end());
  std::vector<std::pair<uint32_t, uint32_t>> gathered;  // (first, member) of those groups
  for (size_t k = 0; k < members.size(); ++k)
    if (std::binary_search(mixed.begin(), mixed.end(), firstOf[k])) gathered.emplace_back(firstOf[k], members[k]);
  std::sort(gathered.begin(), gathered.end());
  std::vector<std::string_view> texts;
  for (size_t from = 0; from < gathered.size();) {
    size_t to = from;
    texts.clear();
    for (; to < gathered.size() && gathered[to].first == gathered[from].first; ++to)
      texts.push_back(chi(gathered[to].second));
    std::sort(texts.begin(), texts.end());
    const auto distinct = static_cast<uint32_t>(std::unique(texts.begin(), texts.end()) - texts.begin());
    for (size_t k = from; k < to; ++k) of[gathered[k].second] = distinct;
    from = to;
  }
  return static_cast<uint32_t>(mixed.size());
}

// Entries are grouped by ENG in one probe each (EngIndex) rather than by
// sorting them: the sort took a fifth of the run on the bench dictionary.
Variants FindVariants(const PXCStringDict& dict) {
  Variants v;
  const uint32_t count = dict.Count();
  v.of.assign(count, 0);
  // The entries are spread over the parts by a keyed hash of their ENG, so
  // that equal texts meet in one part, and each part groups its own in an
  // index of its own, in the entries' order: the first of a text stays the
  // first. One index took a tenth of the run, one probe after another.
  const unsigned parts = GamePartsFor(count, GameCores());
  // How many entries of each range go to each part, then where they go.
  std::vector<uint32_t> placed(size_t{parts} * parts, 0);
  // Every index hashes with one key, so each text is hashed once, here, in
  // the entries' order, and the parts' probes need not wait for the texts.
  const uint64_t seed = EngIndex::DrawSeed();
  const EngIndex spread(dict.View(), 0, seed);  // for its keyed hash alone
  const auto hashOf = std::make_unique_for_overwrite<uint64_t[]>(count);
  auto partOf = [parts](uint64_t hash) { return static_cast<unsigned>(((hash >> 32) * parts) >> 32); };
  InGameParts(0, count, parts, [&](unsigned range, uint32_t begin, uint32_t stop) {
    uint32_t* into = &placed[size_t{range} * parts];
    for (uint32_t i = begin; i < stop; ++i) {
      if (dict[i].chiLength == 0) continue;
      hashOf[i] = spread.HashOf({dict[i].eng, dict[i].engLength});
      ++into[partOf(hashOf[i])];
    }
  });
  // The members of each part in a row, part after part, each range's in
  // order, so that every part's entries are in the dictionary's order.
  std::vector<uint32_t> partStart(parts + 1, 0);
  {
    uint32_t at = 0;
    for (unsigned p = 0; p < parts; ++p) {
      partStart[p] = at;
      for (unsigned range = 0; range < parts; ++range) {
        const uint32_t n = placed[size_t{range} * parts + p];
        placed[size_t{range} * parts + p] = at;
        at += n;
      }
    }
    partStart[parts] = at;
  }
  std::vector<uint32_t> order(partStart[parts]);
  const auto orderHash = std::make_unique_for_overwrite<uint64_t[]>(partStart[parts]);
  InGameParts(0, count, parts, [&](unsigned range, uint32_t begin, uint32_t stop) {
    uint32_t* next = &placed[size_t{range} * parts];
    for (uint32_t i = begin; i < stop; ++i) {
      if (dict[i].chiLength == 0) continue;
      const uint32_t at = next[partOf(hashOf[i])]++;
      order[at] = i;
      orderHash[at] = hashOf[i];
    }
  });
  std::vector<uint32_t> varied(parts, 0);
  InGameParts(0, parts, parts, [&](unsigned part, uint32_t, uint32_t) {
    const uint32_t from = partStart[part], size = partStart[part + 1] - from;
    varied[part] = CountVariants(dict, {order.data() + from, size}, {orderHash.get() + from, size}, seed, v.of);
  });
  for (const uint32_t n : varied) v.groups += n;
  return v;
}

struct Findings {
  BigVector<ReportRow> rows;
  std::array<uint32_t, kGameCheckCount> tally{};
  uint32_t glossary = 0, inconsistent = 0, checked = 0;
};

// One thread's share of a batch: its state, kept between batches, and what
// it found, each flagged entry with its new remark (ended by a zero) in
// `remarks`.
struct CheckPart {
  GamePairCheck check;
  Glossary::Scratch scratch;
  std::vector<std::string_view> engs;
  std::string remark;
  struct Flagged {
    ReportRow row;
    size_t remarkAt;
  };
  std::vector<Flagged> flagged;
  std::string remarks;
  Findings tally;
};

// The checks of entries [begin, end) into `part`, which may run beside
// other parts: it reads the dictionaries and writes only its own part.
void CheckRange(const PXCStringDict& source, const Glossary* glossary, const Variants& variants, uint32_t begin,
                uint32_t end, CheckPart& part) {
  static const std::string kNumber = Utf8ToGbk("原编号："), kVariantsOpen = Utf8ToGbk("同一ENG有"),
                           kVariantsClose = Utf8ToGbk("种翻译");
  part.flagged.clear();
  part.remarks.clear();
  Findings& found = part.tally;
  std::string& remark = part.remark;
  // The ENG of the entries checked, given to the glossary all at once; the
  // k-th entry checked is its k-th text.
  size_t scanned = 0;
  if (glossary != nullptr) {
    std::vector<std::string_view>& engs = part.engs;
    engs.clear();
    for (uint32_t i = begin; i < end; ++i)
      if (source[i].chiLength != 0) engs.emplace_back(source[i].eng, source[i].engLength);
    glossary->Scan(engs, part.scratch);
  }
  for (uint32_t i = begin; i < end; ++i) {
    const StringDictRes& res = source[i];
    if (res.chiLength == 0) continue;
    ++found.checked;
    const std::string_view eng(res.eng, res.engLength), chi(res.chi, res.chiLength);
    part.check.Reset(eng, chi);
    remark.clear();
    uint32_t checks = 0;
    for (const GameCheckRow& row : kGameCheckRows) {
      if (!(part.check.*row.member)(remark)) continue;
      ++found.tally[static_cast<size_t>(row.check)];
      checks |= 1u << static_cast<unsigned>(row.check);
    }
    if (glossary != nullptr && glossary->Check(scanned++, chi, remark, part.scratch)) {
      ++found.glossary;
      checks |= 1u << kGlossaryBit;
    }
    if (variants.of[i] > 1) {
      remark += kVariantsOpen + std::to_string(variants.of[i]) + kVariantsClose + "\r\n";
      ++found.inconsistent;
      checks |= 1u << kConsistencyBit;
    }
    if (checks == 0) continue;
    const auto reasons = static_cast<uint32_t>(remark.size());
    // The reasons list tokens, each ended by its own delimiter and never
    // holding a line break, so no end marker of a section can form in them.
    remark += kNumber;
    char number[16];
    remark.append(number, PutEntryNumber(number, i));
    if (res.remark00Length != 0) {
      remark += "\r\n";
      remark.append(res.remark00, res.remark00Length);
    }
    part.flagged.push_back({{i, reasons, checks}, part.remarks.size()});
    part.remarks += remark;
    part.remarks += '\0';
  }
}

constexpr uint32_t kBatch = 1u << 16;  // entries; the progress moves a batch at a time

std::optional<Produce> CheckForGame(Job& job) {
  const PXCStringDict& source = job.Dict01();
  const uint32_t count = source.Count();
  std::unique_ptr<Glossary> glossary;
  if (job.HasDict02()) glossary = std::make_unique<Glossary>(job.Dict02(), KeywordMemoryBudget(source, job.Dict02()));
  const Variants variants = FindVariants(source);

  // The flagged entries keep their texts where they are; only the new
  // remarks are copied, into the store's own pool.
  PXCStringDict& flagged = job.NewStore();
  auto found = std::make_shared<Findings>();
  const unsigned cores = GameCores();
  std::vector<CheckPart> parts(cores);
  uint64_t size = 0;  // of the written dictionary, which must load again
  for (uint32_t from = 0; from < count; from += std::min(kBatch, count - from)) {
    const uint32_t to = from + std::min(kBatch, count - from);
    const unsigned used = GamePartsFor(to - from, cores);
    InGameParts(from, to, used, [&](unsigned part, uint32_t begin, uint32_t end) {
      CheckRange(source, glossary.get(), variants, begin, end, parts[part]);
    });
    for (unsigned p = 0; p < used; ++p) {
      CheckPart& part = parts[p];
      for (const CheckPart::Flagged& f : part.flagged) {
        const uint32_t i = f.row.number;
        // Longer than the old remark, so it is copied to the pool rather
        // than written over dictionary 01's bytes.
        flagged.AppendResRef(source[i]);
        flagged.SetResRemark00(flagged.Count() - 1, part.remarks.c_str() + f.remarkAt);
        found->rows.push_back(f.row);
        size += EntrySize(flagged[flagged.Count() - 1], flagged.Count() - 1);
      }
    }
    for (uint32_t i = from; i < to; ++i) job.Progress().Before(i);
  }
  for (const CheckPart& part : parts) {
    found->checked += part.tally.checked;
    found->glossary += part.tally.glossary;
    found->inconsistent += part.tally.inconsistent;
    for (size_t k = 0; k < found->tally.size(); ++k) found->tally[k] += part.tally.tally[k];
  }
  job.Progress().Finish();

  job.Log(Format(kCheckedLine, static_cast<int>(found->checked)));
  for (const GameCheckRow& row : kGameCheckRows)
    job.Log(Format(row.tallyLine, static_cast<int>(found->tally[static_cast<size_t>(row.check)])));
  if (glossary) {
    job.Log(Format(kGlossaryLine, static_cast<int>(found->glossary), static_cast<int>(glossary->TermCount())));
    if (glossary->Unusable() != 0) job.Log(Format(kGlossaryUnusable, static_cast<int>(glossary->Unusable())));
  }
  job.Log(Format(kConsistencyLine, static_cast<int>(variants.groups), static_cast<int>(found->inconsistent)));
  const uint32_t written = flagged.Count();
  job.Log(Format(kFlaggedLine, static_cast<int>(written)));
  size += job.Header().size() + SaveHeaderLine(job.Now()).size() + marker::kTail.size();
  if (const uint64_t limit = OutputLimit(job.Spec()); size > limit) {
    job.Refuse(Format(kTooLarge, static_cast<unsigned long long>(limit)));
    return std::nullopt;
  }

  Produce produce = job.WriteAll(flagged, written);
  // The report, beside the output (JobSpec::besideOutput).
  produce.writers.push_back([&flagged, found](OutputFile& out) {
    return WriteGameReport(out, flagged.View(), {found->rows.data(), found->rows.size()});
  });
  const uint64_t checked = found->checked;
  produce.summary = [count, checked, written] {
    return SummaryLine({{"读入", count}, {"检查", checked}, {"有问题", written}, {"CHI为空而未查", count - checked}});
  };
  return produce;
}

}  // namespace

const FunctionJob kGameChecks{{.dict02 = Dict02Role::OptionalDictionary,
                               .question = kQuestion,
                               .besideOutput = ".html",
                               .startLine = kStartLine,
                               .header = kHeader,
                               .savingLine = true,
                               .done = kDone},
                              CheckForGame};

}  // namespace px
