#pragma once
// One function = one JobSpec (its texts and the order of its steps, as data)
// and one Body (its own rule). RunJob carries every step that functions
// share: lock, load, count, confirm, choose the output, start the pass, and
// after the body write, report and unlock. A body only handles the entries,
// drives the progress bar, and says how to write the output.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "dict/huge_page_allocator.h"
#include "dict/output_file.h"
#include "dict/string_dict.h"
#include "runner/job_context.h"
#include "runner/port.h"
#include "runner/progress_chunk.h"
#include "runner/run_frame.h"
#include "runner/summary.h"

namespace px {

class Job;

// How a run's output is written once its body has handled the entries.
struct Produce {
  using Writer = std::function<bool(OutputFile&)>;
  Produce() = default;
  // One output, and the number its completion text names.
  Produce(Writer writer, uint32_t doneCount) : count(doneCount) { writers.push_back(std::move(writer)); }

  // One writer per output path, in the order of the paths. A writer may run on
  // a thread of its own beside the others, so only the first may call the
  // port.
  std::vector<Writer> writers;
  // The number that the completion text names.
  uint32_t count = 0;
  // A writer that may find on its way that the output must not exist sets
  // this; the run then calls `whenGivenUp` instead of reporting a write
  // failure.
  const std::atomic<bool>* gaveUp = nullptr;
  std::function<void()> whenGivenUp;
  // The summary line (SummaryLine), asked for once every output is in
  // place: counts that the writers find on their way are known by then.
  std::function<std::string()> summary;
};

// The body of a function: its rule. Nothing means it has shown why it
// stopped (Job::Fail); the run then ends without writing.
using Body = std::optional<Produce> (*)(Job&);
// A check of the inputs: the failure text, or nothing when the run goes on.
using Check = std::optional<std::string> (*)(Job&);
// Reads dictionary 01 from something other than a dictionary file; false
// when it failed and has said so.
using Loader = bool (*)(Job&);

// When a function's check runs.
enum class CheckAt { BeforeLoad, AfterLoad, AfterCount };

struct JobSpec {
  // Step 1: the inputs disabled, and those enabled at the end (zero: the
  // same ones).
  InputSet locked = kAlwaysLocked;
  InputSet unlocked = 0;

  // Step 2: the dictionaries read and their load-failure texts.
  bool readsDict02 = false;
  // Dictionary 02 is read only when edit 1003 names one.
  bool dict02Optional = false;
  Loader loadDict01 = nullptr;
  const char* loadFailed01 = text::kLoadFailed01;
  const char* loadFailed02 = text::kLoadFailed02;
  // The largest dictionary file it loads.
  uint64_t loadLimit = kMaxDictFileSize;
  Check check = nullptr;
  CheckAt checkAt = CheckAt::AfterLoad;
  // The count line names dictionary 02's count instead of dictionary 01's.
  bool countDict02 = false;
  const char* countLine = text::kCountLine;

  // Step 3, before the count line when set.
  const char* question = "";
  bool confirmBeforeCount = false;

  // Step 4: the save dialog, or output names derived from dictionary 01's
  // path with these suffixes (no dialog).
  SaveDialogSpec saveDialog = kTxtSaveDialog;
  bool compareDict02 = false;
  std::array<const char*, 2> derivedOutputs = {};

  // Step 5.
  const char* startLine = "";

  // Step 6: the RunHeader format (its title lines in UTF-8 in the file when
  // headerUtf8; with edit 1003's text for a %s when headerParam), and
  // whether "正在保存…" is logged before the writing.
  const char* header = nullptr;
  bool headerUtf8 = false;
  bool headerParam = false;
  bool savingLine = false;

  // Step 7: formatted with the output path (or the two derived paths) and
  // Produce::count.
  const char* done = "";

  // The largest dictionary file it may write, for a function whose output
  // another one loads with a limit other than its own load limit (0: none).
  // The function checks it itself, before its output is put in place.
  uint64_t outputLimit = 0;
};

// A function's row data and its rule.
struct FunctionJob {
  JobSpec spec;
  Body body;
};

class Job {
 public:
  Job(JobContext& context, const JobSpec& spec);

  const JobSpec& Spec() const { return spec_; }
  PXCStringDict& Dict01() { return *dict01_; }
  PXCStringDict& Dict02() { return *dict02_; }
  bool HasDict02() const { return dict02_ != nullptr; }
  // Edit 1003's text as GBK bytes, read once.
  const std::string& ParamGbk();
  std::string Dict01Text() { return frame_.Dict01Text(); }
  std::string Dict02Text() { return frame_.Dict02Text(); }

  // The progress bar of the pass over dictionary 01's entries.
  ProgressChunk& Progress() { return *progress_; }
  // The bar run over every entry at once, with its window lines, for work
  // that is then done in one piece (the window lines come before it).
  void ProgressOverAll();

  void Log(std::string_view text) { frame_.LogAppend(text); }
  void Fail(std::string_view text, MessageIcon icon = MessageIcon::Stop) { frame_.Fail(text, icon); }

  // The RunHeader of the output, and the time it carries (the time of the
  // start of the pass), for writers that stamp a header line of their own.
  const std::string& Header() const { return header_; }
  std::chrono::system_clock::time_point Now() const { return now_; }
  const std::string& OutputPath() const { return outputs_.front(); }

  // A store that lives as long as the run.
  PXCStringDict& NewStore() { return frame_.NewStore(); }
  // For a loader: the store that stands for dictionary 01, and the file it
  // was read from (an output may not replace it).
  void UseAsDict01(PXCStringDict& store, const std::string& sourcePath);
  // For a loader: what it read beside the store that the body needs again;
  // it lives as long as the run, and Loaded<T>() finds it.
  template <typename T, typename... Args>
  T& KeepLoaded(Args&&... args) {
    auto kept = std::make_shared<T>(std::forward<Args>(args)...);
    loaded_ = kept;
    return *kept;
  }
  template <typename T>
  T& Loaded() {
    return *static_cast<T*>(loaded_.get());
  }

  // For functions that turn escapes or groups back into bytes: false, with
  // the error shown and logged, when a text of `entries` would be cut by
  // the next load (see FindMarkerCut); nothing is written then.
  bool RefuseMarkerCuts(std::span<const StringDictRes> entries);

  // The usual outputs: the header, then these entries of dictionary 01 in
  // the written form with the writer's own header line. Its summary counts
  // the entries read, kept and the others, in these words.
  Produce WriteEntries(BigVector<uint32_t> order, uint32_t count, std::string_view keptWord = "保留",
                       std::string_view othersWord = "删除");
  // The header, then every entry of `dict` in the written form.
  Produce WriteAll(const PXCStringDict& dict, uint32_t count);

  RunFrame& Frame() { return frame_; }

 private:
  friend void RunJob(JobContext& context, const FunctionJob& function);
  bool Load();
  bool RunCheck(CheckAt at);
  bool ChooseOutputs();
  void StartPass();
  void Finish(Produce& produce);

  const JobSpec& spec_;
  RunFrame frame_;
  PXCStringDict* dict01_ = nullptr;
  PXCStringDict* dict02_ = nullptr;
  std::optional<std::string> param_;
  std::vector<std::string> outputs_;
  std::optional<ProgressChunk> progress_;
  std::chrono::system_clock::time_point now_;
  std::string header_;
  // Declared after frame_, so released before the stores it may refer to.
  std::shared_ptr<void> loaded_;
};

// One whole run of a function on the calling thread.
void RunJob(JobContext& context, const FunctionJob& function);

}  // namespace px
