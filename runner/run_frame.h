#pragma once
// The frame of one run. Constructing it locks the inputs (step 1); its
// destructor releases every store, hides the progress bar and unlocks
// (step 8), on every path. The steps in between are its members.

#include <atomic>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dict/output_file.h"
#include "dict/string_dict.h"
#include "runner/job_context.h"
#include "runner/port.h"

namespace px {

namespace text {
inline constexpr const char* kLoadFailed = "文件：%s\n\n不存在，或者格式非法，请查询后再试！";
inline constexpr const char* kLoadFailed01 = "字典01 文件：%s\n\n不存在，或者格式非法，请查询后再试！";
inline constexpr const char* kLoadFailed02 = "字典02 文件：%s\n\n不存在，或者格式非法，请查询后再试！";
inline constexpr const char* kCountLine = "资源数量：%d\r\n";
inline constexpr const char* kCountLine01 = "当前字典01资源数量：%d\r\n";
inline constexpr const char* kSameAsSource =
    "保存后的新资源文件不能是来源文件！！！\n\n即：必须保存为新文件！！！防止丢失原版资源！！！";
inline constexpr const char* kSavingLine = "正在保存内存数据到文件中，请等待……\r\n";
inline constexpr const char* kWriteFailed = "写入文件失败：%s\n\n%s\n\n原有文件（如果存在）保持不变。";
// A run with several outputs writes all of them or none; the lists hold one
// path a line.
inline constexpr const char* kWriteFailedNoneReplaced =
    "写入文件失败：%s\n\n%s\n\n本次运行的输出文件都没有写入，原有文件（如果存在）保持不变：\n%s";
inline constexpr const char* kWriteFailedSomeReplaced =
    "写入文件失败：%s\n\n%s\n\n以下文件已经替换为本次运行的结果：\n%s\n\n"
    "以下文件没有写入，原有文件（如果存在）保持不变：\n%s";
inline constexpr const char* kCaptionError = "错误";
inline constexpr const char* kCaptionQuestion = "问题";
inline constexpr const char* kCaptionNotice = "提示";
inline constexpr const char* kCaptionInfo = "信息";
}  // namespace text

enum class DictSource { Dict01, Dict02 };

// One output file of step 6. `produce` writes its bytes; it may run on a
// thread of its own, so it must not call the port.
struct OutputJob {
  std::string path;
  std::function<bool(OutputFile&)> produce;
  // Set by a producer that found on its way that the output must not exist:
  // then nothing is put in place and no write failure is shown.
  const std::atomic<bool>* gaveUp = nullptr;
};

class RunFrame {
 public:
  RunFrame(JobContext& context, InputSet locked);
  // A run that enables other inputs at its end than it disabled at its
  // start (one function re-enables an edit it never disabled).
  RunFrame(JobContext& context, InputSet locked, InputSet unlocked);
  ~RunFrame();
  RunFrame(const RunFrame&) = delete;
  RunFrame& operator=(const RunFrame&) = delete;

  RunPort& Port() { return port_; }

  // Step 2 for one dictionary of at most `limit` bytes: its path from edit
  // 1000 or edit 1003. On failure logs why, shows the load-failure text and
  // returns nullptr.
  PXCStringDict* LoadDict(DictSource source, const char* failureFormat, uint64_t limit = kMaxDictFileSize);
  // An empty store that lives as long as the run.
  PXCStringDict& NewStore();
  // A file read in another way than LoadDict, which an output may not
  // replace either.
  void AddSource(const std::string& path) { sources_.push_back(path); }
  // The end of step 2: progress bar shown, count line written (log replace).
  // Functions that read two dictionaries name dictionary 01 in that line.
  void ShowCount(uint32_t count, const char* countLineFormat = text::kCountLine);

  // Step 3. False for No (the run is then declined).
  bool Confirm(std::string_view question);

  // Step 4: the save dialog; refuses a path equal to a source (in other
  // letter case, or the same file under another spelling).
  std::optional<std::string> ChooseOutput(const SaveDialogSpec& dialog = kTxtSaveDialog, bool compareDict02 = false);

  // Step 6: writes one output file through `produce`, committing it only
  // when every write succeeded. On failure shows the write-failure message.
  // With one file, `produce` runs on the calling thread, so a function that
  // writes while it handles its entries may drive the port from it.
  bool WriteOutput(const std::string& path, const std::function<bool(OutputFile&)>& produce);
  // The same for a producer that may give up (see OutputJob::gaveUp); the
  // caller says why.
  bool WriteOutput(const std::string& path, const std::function<bool(OutputFile&)>& produce,
                   const std::atomic<bool>& gaveUp);
  // Several output files, produced side by side and committed as one: none
  // replaces its target unless every one is complete. On failure shows a
  // message that names every file and which of them were replaced.
  bool WriteOutputs(std::vector<OutputJob> jobs);

  // Step 7: log append, the summary line when there is one, and the
  // information box.
  void Report(std::string_view text, std::string_view summary = {});
  // An error message (caption "错误", stop icon unless another is named);
  // the run has failed.
  void Fail(std::string_view text, MessageIcon icon = MessageIcon::Stop);

  void LogAppend(std::string_view text);
  void LogReplace(std::string_view text);

  // The text of edit 1003 as a GBK parameter.
  std::string ParamGbk();
  std::string Dict01Text() { return port_.Dict01Text(); }
  std::string Dict02Text() { return port_.Dict02Text(); }

 private:
  JobContext& context_;
  RunPort& port_;
  InputSet locked_;
  InputSet unlocked_;
  std::vector<std::unique_ptr<PXCStringDict>> stores_;
  std::vector<std::string> sources_;  // resolved paths of the loaded dictionaries
};

}  // namespace px
