#include "runner/kinds.h"

#include <memory>

#include "dict/format.h"
#include "dict/huge_page_allocator.h"
#include "runner/summary.h"

namespace px {

std::optional<Produce> RunKeep(Job& job, const KeepRule& rule) {
  PXCStringDict& source = job.Dict01();
  const uint32_t count = source.Count();
  const KeepRule::Predicate keep =
      rule.prepare != nullptr ? rule.prepare(job) : [k = rule.keep](uint32_t, StringDictRes& res) { return k(res); };
  const bool everyStep = rule.step == StepRule::EveryBefore || rule.step == StepRule::EveryAfter;
  const NextWindow next = rule.step == StepRule::EveryBefore || rule.step == StepRule::KeptBefore
                              ? NextWindow::FromCurrent
                              : NextWindow::AfterCurrent;
  // The kept entries are written straight from dictionary 01 by their
  // places: the same bytes as copies appended to a second store.
  auto kept = std::make_shared<BigVector<uint32_t>>();
  for (uint32_t i = 0; i < count; ++i) {
    const bool held = keep(i, source[i]);
    if (held) kept->push_back(i);
    if (everyStep || held) job.Progress().Step(i, next);
  }
  job.Progress().Finish();
  const auto written = static_cast<uint32_t>(kept->size());
  if (rule.tallyLine != nullptr)
    job.Log(Format(rule.tallyLine, static_cast<int>(rule.tallied == Counted::Read ? count : written)));
  const bool headerLine = rule.headerLine;
  Produce produce(
      [&job, &source, kept, headerLine](OutputFile& out) {
        out.Write(job.Header());
        EntryLayout layout;
        if (headerLine) layout.headerLine = job.Now();
        return SaveEntries(out, static_cast<uint32_t>(kept->size()), PickedEntries(source.View(), *kept), layout);
      },
      rule.done == Counted::Read ? count : written);
  produce.summary = [count, written, keptWord = rule.keptWord, othersWord = rule.othersWord] {
    return SummaryLine({{"读入", count}, {keptWord, written}, {othersWord, count - written}});
  };
  return produce;
}

std::optional<Produce> RunRewrite(Job& job, const RewriteRule& rule) {
  PXCStringDict& source = job.Dict01();
  const RewriteRule::Rewriter rewrite =
      rule.prepare != nullptr ? rule.prepare(job) : RewriteRule::Rewriter(rule.rewrite);
  auto changed = std::make_shared<uint64_t>(0);
  EntryLayout layout{.breakAfter = rule.breakAfter};
  auto progressed = [&job](uint32_t begin, uint32_t end) {
    for (uint32_t i = begin; i < end; ++i) job.Progress().Before(i);
  };
  Produce::Writer writer;
  if (rule.at == RewriteRule::At::Pass) {
    // Texts that the rule puts in its scratch stay there until the writing.
    auto scratch = std::make_shared<TextScratch>();
    for (uint32_t i = 0; i < source.Count(); ++i) {
      job.Progress().Before(i);
      const StringDictRes before = source[i];
      source[i] = rewrite(source[i], *scratch);
      if (scratch->TakeChanged() || EntryDiffers(before, source[i])) ++*changed;
    }
    job.Progress().Finish();
    writer = [&job, &source, layout, headerLine = rule.headerLine, scratch](OutputFile& out) mutable {
      out.Write(job.Header());
      if (headerLine) layout.headerLine = job.Now();
      return SaveEntries(out, source.Count(), AllEntries(source.View()), layout);
    };
  } else {
    writer = [&job, &source, rewrite, layout, rule, changed, progressed](OutputFile& out) mutable -> Written {
      out.Write(job.Header());
      if (rule.headerLine) layout.headerLine = job.Now();
      TextScratch scratch[2];
      uint64_t changedBy[2] = {};
      auto rewritten = [&](unsigned worker, uint32_t begin, uint32_t end, StringDictRes* entries) {
        scratch[worker].Reset();
        uint64_t changes = 0;
        for (uint32_t i = begin; i < end; ++i) {
          const StringDictRes before = source[i];
          const StringDictRes after = rewrite(source[i], scratch[worker]);
          if (scratch[worker].TakeChanged() || EntryDiffers(before, after)) ++changes;
          entries[i - begin] = after;
        }
        changedBy[worker] += changes;  // once a batch: the two counts share a cache line
      };
      Written written = SaveEntries(out, source.Count(), rewritten, layout, progressed);
      if (!written) return written;
      *changed = changedBy[0] + changedBy[1];
      job.Progress().Finish();
      if (rule.savingAfterEntries) job.Log(text::kSavingLine);
      return written;
    };
  }
  Produce produce(std::move(writer), source.Count());
  produce.summary = [&source, changed] { return ChangedSummary(source.Count(), *changed); };
  return produce;
}

}  // namespace px
