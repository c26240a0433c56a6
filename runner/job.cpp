#include "runner/job.h"

#include <new>
#include <system_error>
#include <thread>

#include "dict/dict_format.h"
#include "dict/encoding_guess.h"
#include "dict/file_io.h"
#include "dict/format.h"
#include "dict/text_codec.h"
#include "os/file.h"
#include "runner/run_header.h"
#include "runner/summary.h"

namespace px {

namespace {
// Under every function's own load-failure text, after a blank line.
constexpr const char* kLoadFailedReason = "\n\n原因：%s。";
// Of the paths that a failed write names, this many are listed.
constexpr size_t kListedPaths = 10;
constexpr const char* kMorePaths = "\n……共%d个文件，以上只列出前%d个";
}  // namespace

uint64_t OutputLimit(const JobSpec& spec) {
  if (spec.outputLimit != 0) return spec.outputLimit;
  switch (spec.output) {
    case OutputKind::DictionaryGbk:
    case OutputKind::DerivedNames:
      return kMaxDictFileSize;
    case OutputKind::DictionaryUtf8:
      return kMaxUtf8DictFileSize;
    case OutputKind::Workbook:
    case OutputKind::Dat:
    case OutputKind::Exchange:
      break;
  }
  return 0;
}

Job::Job(JobContext& context, const JobSpec& spec) : context_(context), port_(*context.port), spec_(spec) {
  port_.SetInputsEnabled(spec_.locked, false);
}

Job::~Job() {
  loaded_.reset();
  stores_.clear();
  port_.ProgressShow(false);
  // The unlock is the run's last call to its front end: once the Execute
  // button is enabled again, the next Execute may join this thread.
  port_.SetInputsEnabled(spec_.unlocked != 0 ? spec_.unlocked : spec_.locked, true);
}

const std::string& Job::ParamGbk() {
  if (!param_) param_ = Utf8ToGbk(port_.Dict02Text());
  return *param_;
}

void Job::RestartProgress() { progress_.emplace(port_, dict01_->Count()); }

PXCStringDict& Job::NewStore() {
  stores_.push_back(std::make_unique<PXCStringDict>());
  return *stores_.back();
}

void Job::Fail(std::string_view text, MessageIcon icon) {
  port_.ShowMessage(text::kCaptionError, icon, text);
  context_.outcome = RunOutcome::Failed;
}

void Job::Refuse(std::string_view text, MessageIcon icon) {
  Log(text);
  Fail(text, icon);
}

void Job::ProgressOverAll() {
  const uint32_t count = dict01_->Count();
  for (uint32_t i = 0; i < count; ++i) progress_->Step(i, NextWindow::FromCurrent);
}

void Job::UseAsDict01(PXCStringDict& store, const std::string& sourcePath) {
  dict01_ = &store;
  AddSource(sourcePath);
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
  Refuse(MarkerCutsMessage(cuts));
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
  if (spec_.loadDict01 != nullptr) {
    if (!spec_.loadDict01(*this)) return false;
  } else {
    dict01_ = LoadDict(DictSource::Dict01, spec_.loadFailed01, spec_.loadLimit);
    if (dict01_ == nullptr) return false;
  }
  const bool readsDict02 = spec_.dict02 == Dict02Role::Dictionary ||
                           (spec_.dict02 == Dict02Role::OptionalDictionary && !Dict02Text().empty());
  if (readsDict02) {
    dict02_ = LoadDict(DictSource::Dict02, spec_.loadFailed02, spec_.loadLimit);
    if (dict02_ == nullptr) return false;
  }
  // Read as GBK, a UTF-8 dictionary's Chinese would turn into mojibake
  // without a word (and two dictionaries would mix encodings).
  if (spec_.reads == TextEncoding::Gbk) {
    const std::pair<const PXCStringDict*, DictSource> loaded[] = {{dict01_, DictSource::Dict01},
                                                                  {dict02_, DictSource::Dict02}};
    for (const auto& [dict, source] : loaded) {
      if (dict == nullptr || !LooksUtf8(dict->View())) continue;
      const bool first = source == DictSource::Dict01;
      const std::string path = first ? Dict01Text() : Dict02Text();
      Refuse(Format(text::kIsUtf8, first ? "字典01" : "字典02", path.c_str()));
      return false;
    }
  }
  return true;
}

bool Job::ChooseOutputs() {
  if (spec_.derivedOutputs[0] != nullptr) {
    const std::string base = Dict01Text();
    for (const char* suffix : spec_.derivedOutputs)
      if (suffix != nullptr) outputs_.push_back(base + suffix);
    return true;
  }
  std::optional<std::string> chosen = ChooseOutput(spec_.saveDialog, ComparesDict02());
  if (!chosen) return false;
  outputs_.push_back(std::move(*chosen));
  if (spec_.besideOutput != nullptr) {
    std::string beside = outputs_.front() + spec_.besideOutput;
    if (!RefuseSources({beside}, ComparesDict02())) return false;
    outputs_.push_back(std::move(beside));
  }
  return true;
}

void Job::StartPass() {
  progress_.emplace(port_, dict01_->Count());
  Log(spec_.startLine);
  // The file's time is that of the start of the pass.
  now_ = port_.Now();
  if (spec_.header != nullptr)
    header_ = spec_.output == OutputKind::DictionaryUtf8 ? RunHeaderUtf8(spec_.header, now_)
              : spec_.dict02 == Dict02Role::Parameter    ? RunHeader(spec_.header, now_, ParamGbk())
                                                         : RunHeader(spec_.header, now_);
}

void Job::Finish(Produce& produce) {
  const bool named = !produce.paths.empty();
  if (named) {
    if (!RefuseSources(produce.paths, ComparesDict02())) return;
    outputs_ = std::move(produce.paths);
  }
  if (spec_.savingLine) Log(text::kSavingLine);
  std::vector<OutputJob> jobs;
  for (size_t k = 0; k < outputs_.size() && k < produce.writers.size(); ++k) {
    const bool beside = !named && spec_.besideOutput != nullptr && k == 1;
    jobs.push_back({outputs_[k], std::move(produce.writers[k]), !beside});
  }
  if (!WriteOutputs(std::move(jobs), produce.inTurn)) return;
  progress_->Finish();
  const std::string done = outputs_.size() > 1 && !named
                               ? Format(spec_.done, outputs_[0].c_str(), outputs_[1].c_str())
                               : Format(spec_.done, outputs_[0].c_str(), static_cast<int>(produce.count));
  Report(done, produce.summary ? produce.summary() : std::string());
}

PXCStringDict* Job::LoadDict(DictSource source, const char* failureFormat, uint64_t limit) {
  std::string path = source == DictSource::Dict01 ? port_.Dict01Text() : port_.Dict02Text();
  PXCStringDict& store = NewStore();
  if (store.LoadFromTXTFileA(path.c_str(), limit) == 0) {
    port_.LogAppend(store.LoadError());
    // The box names the cause too: the box is what the user reads.
    Fail(Format(failureFormat, path.c_str()) + Format(kLoadFailedReason, store.LoadErrorReason().c_str()));
    return nullptr;
  }
  sources_.push_back(store.Path());
  return &store;
}

void Job::ShowCount(uint32_t count, const char* countLineFormat) {
  port_.ProgressShow(true);
  port_.LogReplace(Format(countLineFormat, count));
  // What the loads read past goes right under the count, where the user
  // looks first.
  std::string warnings;
  for (const auto& store : stores_) warnings += store->LoadWarnings();
  if (!warnings.empty()) port_.LogWarnings(warnings);
}

bool Job::Confirm(std::string_view question) {
  if (port_.AskYesNo(text::kCaptionQuestion, question)) return true;
  context_.outcome = RunOutcome::Declined;
  return false;
}

std::optional<std::string> Job::ChooseOutput(const SaveDialogSpec& dialog, bool compareDict02) {
  std::optional<std::string> chosen = port_.ChooseSavePath(dialog);
  if (!chosen || chosen->empty()) {
    context_.outcome = RunOutcome::Declined;
    return std::nullopt;
  }
  // A path that only names the outputs is never written: the names made
  // from it are checked instead (Finish).
  if (!spec_.choiceNamesOutputs && !RefuseSources({*chosen}, compareDict02)) return std::nullopt;
  return chosen;
}

bool Job::RefuseSources(const std::vector<std::string>& paths, bool compareDict02) {
  for (const std::string& path : paths) {
    if (!IsSource(path, compareDict02)) continue;
    port_.ShowMessage(text::kCaptionNotice, MessageIcon::Warning, text::kSameAsSource);
    context_.outcome = RunOutcome::Failed;
    return false;
  }
  return true;
}

bool Job::IsSource(const std::string& path, bool compareDict02) {
  // Paths are compared as the system compares them (letter case, and on
  // Windows both separators). Besides the texts, compare file identity: the
  // same source may be spelled as a bare name, with "./" or "..", or
  // reached by a link.
  std::vector<std::string> texts{port_.Dict01Text()};
  if (compareDict02) texts.push_back(port_.Dict02Text());
  bool same = false;
  for (const std::string& text : texts) same = same || os::SamePathText(path, text);
  for (const std::string& source : sources_)
    same = same || os::SamePathText(path, source) || SameExistingFile(path, source);
  return same;
}

bool Job::WriteOutputs(std::vector<OutputJob> jobs, bool inTurn) {
  constexpr size_t kInTurnBuffer = size_t{64} << 10;
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const OutputJob& job : jobs)
    files.push_back(inTurn ? std::make_unique<OutputFile>(job.path, kInTurnBuffer)
                           : std::make_unique<OutputFile>(job.path));
  std::vector<char> produced(jobs.size(), 0);
  std::vector<std::optional<std::string>> refusals(jobs.size());
  auto produce = [&](size_t j) {
    try {
      if (!files[j]->Ok()) return;
      Written written = jobs[j].produce(*files[j]);
      produced[j] = written.Ok() && files[j]->Ok();
      refusals[j] = written.Refusal();
    } catch (const std::bad_alloc&) {
      produced[j] = 0;
    }
  };
  std::vector<std::thread> helpers;
  for (size_t j = 1; j < jobs.size() && !inTurn; ++j) {
    try {
      helpers.emplace_back(produce, j);
    } catch (const std::system_error&) {
      produce(j);  // no thread to be had: produce it here
    }
  }
  if (!jobs.empty()) produce(0);
  // In turn, the first failure ends the writing: nothing will be put in place.
  for (size_t j = 1; j < jobs.size() && inTurn && produced[j - 1]; ++j) produce(j);
  for (std::thread& helper : helpers) helper.join();

  CommitResult result;
  for (size_t j = 0; j < jobs.size() && result.ok; ++j) {
    if (!produced[j]) {
      result.ok = false;
      result.failed = j;
    }
  }
  // An output that the functions reading it could not load again is
  // refused, whoever wrote it: the bound is that of the output's kind.
  const uint64_t limit = OutputLimit(spec_);
  for (size_t j = 0; j < jobs.size() && limit != 0; ++j)
    if (jobs[j].bounded && produced[j] && !refusals[j] && files[j]->BytesWritten() > limit)
      refusals[j] = Format(text::kOutputTooLarge, jobs[j].path.c_str(), static_cast<unsigned long long>(limit));
  // A refusal says why no output may exist; the first one found is shown.
  for (const std::optional<std::string>& refusal : refusals) {
    if (!refusal) continue;
    Refuse(*refusal);
    return false;
  }
  if (result.ok) {
    std::vector<OutputFile*> all;
    for (auto& file : files) all.push_back(file.get());
    result = CommitOutputs(all);
  }
  if (result.ok) return true;

  const int error = files[result.failed]->ErrorNumber();
  const char* path = jobs[result.failed].path.c_str();
  const std::string reasonText = error != 0 ? os::ErrorText(error) : "out of memory";
  const char* reason = reasonText.c_str();
  // A split writes up to 999 parts: a box that named them all would not
  // fit a screen, and their names follow one pattern.
  auto list = [&](size_t from, size_t to) {
    std::string lines;
    const size_t shown = to - from > kListedPaths ? from + kListedPaths : to;
    for (size_t j = from; j < shown; ++j) lines += (j > from ? "\n" : "") + jobs[j].path;
    if (shown < to) lines += Format(kMorePaths, static_cast<int>(to - from), static_cast<int>(kListedPaths));
    return lines;
  };
  if (jobs.size() == 1)
    Fail(Format(text::kWriteFailed, path, reason));
  else if (result.placed == 0)
    Fail(Format(text::kWriteFailedNoneReplaced, path, reason, list(0, jobs.size()).c_str()));
  else
    Fail(Format(text::kWriteFailedSomeReplaced, path, reason, list(0, result.placed).c_str(),
                list(result.placed, jobs.size()).c_str()));
  return false;
}

void Job::Report(std::string_view text, std::string_view summary) {
  port_.LogAppend(text);
  if (!summary.empty()) port_.LogSummary(summary);
  port_.ShowMessage(text::kCaptionInfo, MessageIcon::Information, text);
  context_.outcome = RunOutcome::Completed;
}

void RunJob(JobContext& context, const FunctionJob& function) {
  if (context.port == nullptr) return;
  const JobSpec& spec = function.spec;
  Job job(context, spec);
  try {
    if (!job.RunCheck(CheckAt::BeforeLoad) || !job.Load() || !job.RunCheck(CheckAt::AfterLoad)) return;
    const PXCStringDict& counted = spec.countDict02 ? job.Dict02() : job.Dict01();
    if (spec.confirmBeforeCount && !job.Confirm(spec.question)) return;
    job.ShowCount(counted.Count(), spec.countLine);
    if (!job.RunCheck(CheckAt::AfterCount)) return;
    // A parameter is read once, before the question: what the user answers
    // Yes to is what the run uses, whatever the edit holds later.
    if (spec.dict02 == Dict02Role::Parameter) job.ParamGbk();
    if (!spec.confirmBeforeCount && !job.Confirm(spec.question)) return;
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
