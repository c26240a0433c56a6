/*
 * Takes one dictionary function through its run, from the first check to the report. RunJob builds
 * a Job and calls its steps in a fixed order; a step that returns false, or a body that returns
 * nothing, ends the run before any output is written. Load sets the dictionaries and StartPass the
 * progress bar, time and header, which the body relies on. The body hands back a Produce, whose
 * writers Finish pairs with the chosen paths.
 */
#include "runner/job.h"

#include <new>

#include "dict/dict_format.h"
#include "dict/format.h"
#include "dict/text_codec.h"
#include "runner/run_header.h"
#include "runner/summary.h"

namespace px {

// The spec is held by reference, so it must outlive the Job.
Job::Job(JobContext& context, const JobSpec& spec)
    : spec_(spec), frame_(context, spec.locked, spec.unlocked != 0 ? spec.unlocked : spec.locked) {}

const std::string& Job::ParamGbk() {
  if (!param_) param_ = frame_.ParamGbk();
  return *param_;
}

void Job::ProgressOverAll() {
  const uint32_t count = dict01_->Count();
  for (uint32_t i = 0; i < count; ++i) progress_->Step(i, NextWindow::FromCurrent);
}

// Only the address is kept: the store must last until the writers have run, as one from NewStore
// does.
void Job::UseAsDict01(PXCStringDict& store, const std::string& sourcePath) {
  dict01_ = &store;
  frame_.AddSource(sourcePath);
}

Produce Job::WriteEntries(BigVector<uint32_t> order, uint32_t count, std::string_view keptWord,
                          std::string_view othersWord) {
  // A std::function must be copyable and runs after this call has returned, so the writer shares
  // ownership of the list.
  auto kept = std::make_shared<const BigVector<uint32_t>>(std::move(order));
  const uint64_t read = dict01_->Count();
  const uint64_t written = kept->size();
  Produce produce(
      [this, kept](OutputFile& out) {
        out.Write(header_);
        return SaveEntries(out, static_cast<uint32_t>(kept->size()), PickedEntries(dict01_->View(), *kept),
                           {.headerLine = now_});
      },
      count);
  // With 10 entries read and 7 kept, the line shows 10, 7 and 3. The two words are views, so their
  // text must still exist when Finish asks for the summary.
  produce.summary = [read, written, keptWord, othersWord] {
    return SummaryLine({{"读入", read}, {keptWord, written}, {othersWord, read - written}});
  };
  return produce;
}

// The writer refers to `dict` and reads it only in Finish, so a body must not pass a local store.
Produce Job::WriteAll(const PXCStringDict& dict, uint32_t count) {
  return Produce(
      [this, &dict](OutputFile& out) {
        out.Write(header_);
        return dict.SaveToTXTFileA(out, now_);
      },
      count);
}

bool Job::RefuseMarkerCuts(std::span<const StringDictRes> entries) {
  const MarkerCuts cuts = FindMarkerCuts(entries);
  if (cuts.count == 0) return true;
  const std::string message = MarkerCutsMessage(cuts);
  Log(message);
  Fail(message);
  return false;
}

// True also when there is no check or it belongs to another stage, so RunJob can call this at
// every stage.
bool Job::RunCheck(CheckAt at) {
  if (spec_.check == nullptr || spec_.checkAt != at) return true;
  const std::optional<std::string> failure = spec_.check(*this);
  if (!failure) return true;
  Fail(*failure);
  return false;
}

bool Job::Load() {
  // A loader that returns true must have called UseAsDict01, since later steps dereference
  // dict01_.
  if (spec_.loadDict01 != nullptr) {
    if (!spec_.loadDict01(*this)) return false;
  } else {
    dict01_ = frame_.LoadDict(DictSource::Dict01, spec_.loadFailed01, spec_.loadLimit);
    if (dict01_ == nullptr) return false;
  }
  // When an optional dictionary 02 is not named, dict02_ stays null; a body must ask HasDict02
  // first.
  if (spec_.readsDict02 && !(spec_.dict02Optional && frame_.Dict02Text().empty())) {
    dict02_ = frame_.LoadDict(DictSource::Dict02, spec_.loadFailed02, spec_.loadLimit);
    if (dict02_ == nullptr) return false;
  }
  return true;
}

bool Job::ChooseOutputs() {
  if (spec_.derivedOutputs[0] != nullptr) {
    const std::string base = frame_.Dict01Text();
    for (const char* suffix : spec_.derivedOutputs)
      if (suffix != nullptr) outputs_.push_back(base + suffix);
    return true;
  }
  std::optional<std::string> chosen = frame_.ChooseOutput(spec_.saveDialog, spec_.compareDict02);
  if (!chosen) return false;
  outputs_.push_back(std::move(*chosen));
  return true;
}

// Needs dict01_ for the bar's range, and sets now_ before the header that carries it.
void Job::StartPass() {
  progress_.emplace(frame_.Port(), dict01_->Count());
  frame_.LogAppend(spec_.startLine);
  // The file's time is that of the start of the pass.
  now_ = frame_.Port().Now();
  if (spec_.header != nullptr)
    header_ = spec_.headerUtf8    ? RunHeaderUtf8(spec_.header, now_)
              : spec_.headerParam ? RunHeader(spec_.header, now_, ParamGbk())
                                  : RunHeader(spec_.header, now_);
}

void Job::Finish(Produce& produce) {
  if (spec_.savingLine) frame_.LogAppend(text::kSavingLine);
  std::vector<OutputJob> jobs;
  // Writer k gets path k, and pairing stops at the shorter list.
  for (size_t k = 0; k < outputs_.size() && k < produce.writers.size(); ++k)
    jobs.push_back({outputs_[k], std::move(produce.writers[k]), produce.gaveUp});
  if (!frame_.WriteOutputs(std::move(jobs))) {
    // A writer that gave up on purpose is told apart here from a failed write.
    if (produce.gaveUp != nullptr && produce.gaveUp->load() && produce.whenGivenUp) produce.whenGivenUp();
    return;
  }
  progress_->Finish();
  // Two outputs name both paths and no count; a single one names its path and the count.
  const std::string done = outputs_.size() > 1
                               ? Format(spec_.done, outputs_[0].c_str(), outputs_[1].c_str())
                               : Format(spec_.done, outputs_[0].c_str(), static_cast<int>(produce.count));
  frame_.Report(done, produce.summary ? produce.summary() : std::string());
}

void RunJob(JobContext& context, const FunctionJob& function) {
  if (context.port == nullptr) return;
  const JobSpec& spec = function.spec;
  Job job(context, spec);
  try {
    if (!job.RunCheck(CheckAt::BeforeLoad) || !job.Load() || !job.RunCheck(CheckAt::AfterLoad)) return;
    const PXCStringDict& counted = spec.countDict02 ? job.Dict02() : job.Dict01();
    // The question is asked once, either here or after the count line.
    if (spec.confirmBeforeCount && !job.frame_.Confirm(spec.question)) return;
    job.frame_.ShowCount(counted.Count(), spec.countLine);
    if (!job.RunCheck(CheckAt::AfterCount)) return;
    if (!spec.confirmBeforeCount && !job.frame_.Confirm(spec.question)) return;
    if (!job.ChooseOutputs()) return;
    job.StartPass();
    std::optional<Produce> produce = function.body(job);
    if (!produce) return;
    job.Finish(*produce);
  } catch (const std::bad_alloc&) {
    // Running out of memory is an error like any other: nothing is written,
    // and the frame's end still unlocks.
    job.Fail("内存不足，无法完成本次运行。");
  }
}

}  // namespace px
