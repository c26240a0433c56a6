#pragma once
// One function = one JobSpec (its texts, what it takes and writes, and the
// order of its steps, as data) and one Body (its own rule). A Job is the
// frame of one run: constructing it locks the inputs; RunJob carries every
// step that functions share (load, count, confirm, choose the output, start
// the pass, and after the body write and report); its destructor releases
// every store, hides the progress bar and unlocks, on every path. A body
// only handles the entries, drives the progress bar, and says how to write
// the output.

#include <any>
#include <array>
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
#include "dict/written.h"
#include "runner/job_context.h"
#include "runner/port.h"
#include "runner/progress_chunk.h"
#include "runner/run_texts.h"
#include "runner/summary.h"

namespace px {

class Job;

// What edit 1003 holds for a function: nothing it reads, the path of
// dictionary 02 (always, or only when the edit names one), or a parameter
// text. The front ends' usage lines, cues and checks read it.
enum class Dict02Role { None, Dictionary, OptionalDictionary, Parameter };

// The encoding of the dictionaries that a function reads. The frame refuses
// a dictionary that is UTF-8 (LooksUtf8) to a function that reads GBK; a
// function that reads UTF-8 checks its texts itself.
enum class TextEncoding { Gbk, Utf8 };

// What a function writes: a dictionary in GBK or in UTF-8 through the save
// dialog, a workbook, a dat file, a translation exchange file (PO, XLIFF,
// TMX), or dictionaries under names derived from dictionary 01's path
// (JobSpec::derivedOutputs, no dialog).
enum class OutputKind { DictionaryGbk, DictionaryUtf8, Workbook, Dat, Exchange, DerivedNames };

// One output file of the write: `produce` writes its bytes; it may run on a
// thread of its own, so it must not call the port.
struct OutputJob {
  std::string path;
  std::function<Written(OutputFile&)> produce;
  // A dictionary of the run's output kind, held to its load limit
  // (OutputLimit); a file of the function's own beside it (besideOutput, a
  // report) is not.
  bool bounded = true;
};

// How a run's output is written once its body has handled the entries.
struct Produce {
  using Writer = std::function<Written(OutputFile&)>;
  Produce() = default;
  // One output, and the number its completion text names.
  Produce(Writer writer, uint32_t doneCount) : count(doneCount) { writers.push_back(std::move(writer)); }

  // One writer per output path, in the order of the paths. A writer may run on
  // a thread of its own beside the others, so only the first may call the
  // port.
  std::vector<Writer> writers;
  // The number that the completion text names.
  uint32_t count = 0;
  // The summary line (SummaryLine), asked for once every output is in
  // place: counts that the writers find on their way are known by then.
  std::function<std::string()> summary;
  // The paths of the outputs, for a function whose number of outputs comes
  // from its entries (named after the chosen path); empty: the chosen path.
  // A path that names a source is refused as the chosen one would be, and
  // the completion text names the first path and `count`.
  std::vector<std::string> paths;
  // The writers run one after another on this thread, not side by side:
  // there may be hundreds of them.
  bool inTurn = false;
};

// The body of a function: its rule. Nothing means it has shown why it
// stopped (Job::Refuse or Job::Fail); the run then ends without writing.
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

  // Step 2: what edit 1003 holds, the dictionaries read and their
  // load-failure texts.
  Dict02Role dict02 = Dict02Role::None;
  TextEncoding reads = TextEncoding::Gbk;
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

  // Step 4: what it writes; the save dialog (whose path may be neither
  // dictionary's), or for DerivedNames the suffixes of the output names
  // derived from dictionary 01's path.
  OutputKind output = OutputKind::DictionaryGbk;
  SaveDialogSpec saveDialog = kTxtSaveDialog;
  std::array<const char*, 2> derivedOutputs = {};
  // A second output beside the chosen one: its path with this suffix. Both
  // are put in place together or neither.
  const char* besideOutput = nullptr;
  // The chosen path only names the outputs (Produce::paths) and is never
  // written itself, so it may be a source's ("game.txt" split into
  // "game.01.txt" ...).
  bool choiceNamesOutputs = false;

  // Step 5.
  const char* startLine = "";

  // Step 6: the function's title lines of the RunHeader (UTF-8, without
  // line breaks at the end; the frame writes the common first line before
  // them and the blank lines after), with the parameter for a %s when
  // edit 1003 holds one; and whether "正在保存…" is logged before the
  // writing.
  // A UTF-8 dictionary's header stays in UTF-8.
  const char* header = nullptr;
  bool savingLine = false;

  // Step 7: formatted with the output path (or the two derived paths) and
  // Produce::count.
  const char* done = "";

  // The largest file it may write; 0: the load limit of the dictionaries it
  // writes (OutputLimit). Tests lower it to reach the bound with small
  // files.
  uint64_t outputLimit = 0;
};

// The most bytes an output of this spec may have: what the functions that
// read it again can load (0: no bound, for workbooks and dat files).
uint64_t OutputLimit(const JobSpec& spec);

// A function's row data and its rule.
struct FunctionJob {
  JobSpec spec;
  Body body;
};

enum class DictSource { Dict01, Dict02 };

class Job {
 public:
  // Locks the inputs that the function's JobSpec names; the destructor unlocks them.
  Job(JobContext& context, const JobSpec& spec);
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  const JobSpec& Spec() const { return spec_; }
  RunPort& Port() { return port_; }
  PXCStringDict& Dict01() { return *dict01_; }
  PXCStringDict& Dict02() { return *dict02_; }
  bool HasDict02() const { return dict02_ != nullptr; }
  // Edit 1003's text as GBK bytes, read once.
  const std::string& ParamGbk();
  std::string Dict01Text() { return port_.Dict01Text(); }
  std::string Dict02Text() { return port_.Dict02Text(); }

  // The progress bar of the pass over dictionary 01's entries.
  ProgressChunk& Progress() { return *progress_; }
  // The bar run over every entry at once, with its window lines, for work
  // that is then done in one piece (the window lines come before it).
  void ProgressOverAll();
  // A second pass over dictionary 01's entries on a bar of its own.
  void RestartProgress();

  void Log(std::string_view text) { port_.LogAppend(text); }
  void LogReplace(std::string_view text) { port_.LogReplace(text); }
  // An error message (caption "错误", stop icon unless another is named);
  // the run has failed.
  void Fail(std::string_view text, MessageIcon icon = MessageIcon::Stop);
  // A refusal that the log keeps too: logged, then shown as an error.
  void Refuse(std::string_view text, MessageIcon icon = MessageIcon::Stop);

  // The RunHeader of the output, and the time it carries (the time of the
  // start of the pass), for writers that stamp a header line of their own.
  const std::string& Header() const { return header_; }
  std::chrono::system_clock::time_point Now() const { return now_; }
  const std::string& OutputPath() const { return outputs_.front(); }

  // A store that lives as long as the run.
  PXCStringDict& NewStore();
  // For a loader: the store that stands for dictionary 01, and the file it
  // was read from (an output may not replace it).
  void UseAsDict01(PXCStringDict& store, const std::string& sourcePath);
  // A file read in another way than LoadDict, which an output may not
  // replace either.
  void AddSource(const std::string& path) { sources_.push_back(path); }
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
    // The type is checked: asking for another than was kept throws.
    return *std::any_cast<std::shared_ptr<T>&>(loaded_);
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

  // The steps, for RunJob and for the frame's tests.
  //
  // Step 2 for one dictionary of at most `limit` bytes: its path from edit
  // 1000 or edit 1003. On failure logs why, shows the load-failure text and
  // returns nullptr.
  PXCStringDict* LoadDict(DictSource source, const char* failureFormat, uint64_t limit = kMaxDictFileSize);
  // The end of step 2: progress bar shown, count line written (log replace).
  // Functions that read two dictionaries name dictionary 01 in that line.
  void ShowCount(uint32_t count, const char* countLineFormat = text::kCountLine);
  // Step 3. False for No (the run is then declined).
  bool Confirm(std::string_view question);
  // Step 4: the save dialog; refuses a path equal to a source (in other
  // letter case, or the same file under another spelling).
  std::optional<std::string> ChooseOutput(const SaveDialogSpec& dialog = kTxtSaveDialog, bool compareDict02 = false);
  // The same refusal for outputs named otherwise: false, with the notice
  // shown, when one of `paths` is a source.
  bool RefuseSources(const std::vector<std::string>& paths, bool compareDict02 = false);
  // Step 6: several output files, produced side by side (or, `inTurn`, one
  // after another on this thread, each with a small buffer, since all stay
  // open until the last is complete) and committed as one: none replaces
  // its target unless every one is complete. With one
  // file, its producer runs on the calling thread, so a function that
  // writes while it handles its entries may drive the port from it. On
  // failure shows a message that names every file and which of them were
  // replaced; on a refusal, the refusal.
  bool WriteOutputs(std::vector<OutputJob> jobs, bool inTurn = false);
  // Step 7: log append, the summary line when there is one, and the
  // information box.
  void Report(std::string_view text, std::string_view summary = {});

 private:
  friend void RunJob(JobContext& context, const FunctionJob& function);
  bool Load();
  bool IsSource(const std::string& path, bool compareDict02);
  // An output may not be dictionary 02's file, by its text too.
  bool ComparesDict02() const {
    return spec_.dict02 == Dict02Role::Dictionary || spec_.dict02 == Dict02Role::OptionalDictionary;
  }
  bool RunCheck(CheckAt at);
  bool ChooseOutputs();
  void StartPass();
  void Finish(Produce& produce);

  JobContext& context_;
  RunPort& port_;
  const JobSpec spec_;
  std::vector<std::unique_ptr<PXCStringDict>> stores_;
  std::vector<std::string> sources_;  // resolved paths of the loaded dictionaries
  PXCStringDict* dict01_ = nullptr;
  PXCStringDict* dict02_ = nullptr;
  std::optional<std::string> param_;
  std::vector<std::string> outputs_;
  std::optional<ProgressChunk> progress_;
  std::chrono::system_clock::time_point now_;
  std::string header_;
  // Declared after stores_, so released before the stores it may refer to.
  std::any loaded_;  // a std::shared_ptr<T> of KeepLoaded's T
};

// One whole run of a function on the calling thread.
void RunJob(JobContext& context, const FunctionJob& function);

}  // namespace px
