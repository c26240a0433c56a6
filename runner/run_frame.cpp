/*
 * Carries one run from locked inputs to its outcome, with the port doing every dialog, log line
 * and message. Loads fill stores_ and sources_; the count display reads the warnings of the first,
 * and the output choice checks the chosen path against the second, so loading must come before
 * both. Writing produces all files first and then commits them together. Steps that end the run
 * leave Declined, Failed or Completed in the context, and a false, null or empty result tells the
 * caller to stop, since no step here ends the worker by itself.
 */
#include "runner/run_frame.h"

#include <cstring>
#include <new>
#include <system_error>
#include <thread>

#include "dict/file_io.h"
#include "dict/format.h"
#include "dict/text_codec.h"
#include "dict/text_routines.h"
#include "os/file.h"

namespace px {

namespace {
// Under every function's own load-failure text, after a blank line.
constexpr const char* kLoadFailedReason = "\n\n原因：%s。";
}  // namespace

RunFrame::RunFrame(JobContext& context, InputSet locked) : RunFrame(context, locked, locked) {}

RunFrame::RunFrame(JobContext& context, InputSet locked, InputSet unlocked)
    : context_(context), port_(*context.port), locked_(locked), unlocked_(unlocked) {
  port_.SetInputsEnabled(locked_, false);
}

RunFrame::~RunFrame() {
  stores_.clear();
  port_.ProgressShow(false);
  // The unlock is the run's last call to its front end: once the Execute
  // button is enabled again, the next Execute may join this thread.
  port_.SetInputsEnabled(unlocked_, true);
}

PXCStringDict& RunFrame::NewStore() {
  // Each store sits behind its own pointer, so references handed out earlier stay valid when the
  // vector grows.
  stores_.push_back(std::make_unique<PXCStringDict>());
  return *stores_.back();
}

PXCStringDict* RunFrame::LoadDict(DictSource source, const char* failureFormat, uint64_t limit) {
  std::string path = source == DictSource::Dict01 ? port_.Dict01Text() : port_.Dict02Text();
  PXCStringDict& store = NewStore();
  if (store.LoadFromTXTFileA(path.c_str(), limit) == 0) {
    port_.LogAppend(store.LoadError());
    // The box names the cause too: the box is what the user reads.
    Fail(Format(failureFormat, path.c_str()) + Format(kLoadFailedReason, store.LoadErrorReason().c_str()));
    return nullptr;
  }
  // Only a successful load is recorded here; ChooseOutput later refuses this path.
  sources_.push_back(store.Path());
  return &store;
}

void RunFrame::ShowCount(uint32_t count, const char* countLineFormat) {
  port_.ProgressShow(true);
  // This replaces whatever the log held, so it belongs after the last load; the loop below also
  // gathers warnings only from stores that exist by now.
  port_.LogReplace(Format(countLineFormat, count));
  // What the loads read past goes right under the count, where the user
  // looks first.
  std::string warnings;
  for (const auto& store : stores_) warnings += store->LoadWarnings();
  if (!warnings.empty()) port_.LogAppend(warnings);
}

bool RunFrame::Confirm(std::string_view question) {
  if (port_.AskYesNo(text::kCaptionQuestion, question)) return true;
  context_.outcome = RunOutcome::Declined;
  return false;
}

std::optional<std::string> RunFrame::ChooseOutput(const SaveDialogSpec& dialog, bool compareDict02) {
  std::optional<std::string> chosen = port_.ChooseSavePath(dialog);
  if (!chosen || chosen->empty()) {
    context_.outcome = RunOutcome::Declined;
    return std::nullopt;
  }
  // Paths are compared as the system compares them (letter case, and on
  // Windows both separators). Besides the texts, compare file identity: the
  // same source may be spelled as a bare name, with "./" or "..", or
  // reached by a link.
  std::vector<std::string> texts{port_.Dict01Text()};
  // Edit 1003 can hold a parameter instead of a path (ParamGbk reads it so), hence the caller says
  // whether to compare it.
  if (compareDict02) texts.push_back(port_.Dict02Text());
  bool same = false;
  for (const std::string& text : texts) same = same || os::SamePathText(*chosen, text);
  for (const std::string& source : sources_)
    same = same || os::SamePathText(*chosen, source) || SameExistingFile(*chosen, source);
  if (same) {
    port_.ShowMessage(text::kCaptionNotice, MessageIcon::Warning, text::kSameAsSource);
    context_.outcome = RunOutcome::Failed;
    return std::nullopt;
  }
  return chosen;
}

bool RunFrame::WriteOutput(const std::string& path, const std::function<bool(OutputFile&)>& produce) {
  std::vector<OutputJob> jobs;
  jobs.push_back({path, produce});
  return WriteOutputs(std::move(jobs));
}

bool RunFrame::WriteOutput(const std::string& path, const std::function<bool(OutputFile&)>& produce,
                           const std::atomic<bool>& gaveUp) {
  std::vector<OutputJob> jobs;
  jobs.push_back({path, produce, &gaveUp});
  return WriteOutputs(std::move(jobs));
}

bool RunFrame::WriteOutputs(std::vector<OutputJob> jobs) {
  std::vector<std::unique_ptr<OutputFile>> files;
  for (const OutputJob& job : jobs) files.push_back(std::make_unique<OutputFile>(job.path));
  // One char per job and not packed bools: threads set neighbouring elements at once, and shared
  // bytes would make that a data race.
  std::vector<char> produced(jobs.size(), 0);
  auto produce = [&](size_t j) {
    try {
      // A file that is not Ok from the start gets no produce call, and the last check catches a
      // write error that the producer did not return.
      produced[j] = files[j]->Ok() && jobs[j].produce(*files[j]) && files[j]->Ok();
    } catch (const std::bad_alloc&) {
      // An exception leaving a helper thread would end the program, so running out of memory
      // becomes a failed job.
      produced[j] = 0;
    }
  };
  std::vector<std::thread> helpers;
  for (size_t j = 1; j < jobs.size(); ++j) {
    try {
      helpers.emplace_back(produce, j);
    } catch (const std::system_error&) {
      produce(j);  // no thread to be had: produce it here
    }
  }
  // Job 0 runs on the calling thread, which lets the producer of a single file call the port.
  if (!jobs.empty()) produce(0);
  for (std::thread& helper : helpers) helper.join();

  CommitResult result;
  // The helpers are joined, so produced is complete; the lowest failing index is the one the
  // message names.
  for (size_t j = 0; j < jobs.size() && result.ok; ++j) {
    if (!produced[j]) {
      result.ok = false;
      result.failed = j;
    }
  }
  // Giving up returns without a message or an outcome; both are left to the caller.
  if (!result.ok && jobs[result.failed].gaveUp != nullptr && jobs[result.failed].gaveUp->load()) return false;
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
  auto list = [&](size_t from, size_t to) {
    std::string lines;
    for (size_t j = from; j < to; ++j) lines += (j > from ? "\n" : "") + jobs[j].path;
    return lines;
  };
  // placed counts the committed files from the front: with 3 jobs and placed = 1, the first list
  // holds job 0 and the second jobs 1 and 2.
  if (jobs.size() == 1)
    Fail(Format(text::kWriteFailed, path, reason));
  else if (result.placed == 0)
    Fail(Format(text::kWriteFailedNoneReplaced, path, reason, list(0, jobs.size()).c_str()));
  else
    Fail(Format(text::kWriteFailedSomeReplaced, path, reason, list(0, result.placed).c_str(),
                list(result.placed, jobs.size()).c_str()));
  return false;
}

void RunFrame::Report(std::string_view text, std::string_view summary) {
  port_.LogAppend(text);
  if (!summary.empty()) port_.LogSummary(summary);
  port_.ShowMessage(text::kCaptionInfo, MessageIcon::Information, text);
  context_.outcome = RunOutcome::Completed;
}

void RunFrame::Fail(std::string_view text, MessageIcon icon) {
  port_.ShowMessage(text::kCaptionError, icon, text);
  context_.outcome = RunOutcome::Failed;
}

void RunFrame::LogAppend(std::string_view text) { port_.LogAppend(text); }
void RunFrame::LogReplace(std::string_view text) { port_.LogReplace(text); }

std::string RunFrame::ParamGbk() { return Utf8ToGbk(port_.Dict02Text()); }

}  // namespace px
