#pragma once
// The port through which a worker reaches its front end. A worker never
// touches a widget: the dialog carries each call to its GUI thread, the
// command line answers from the terminal and its arguments, the tests from
// a script. Every call may block until the front end has answered.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace px {

// The dialog's inputs that a run can lock, as bits.
enum Input : unsigned {
  kDict01Edit = 1u << 0,     // edit 1000
  kDict01Browse = 1u << 1,   // button 1001
  kDict02Edit = 1u << 2,     // edit 1003
  kDict02Browse = 1u << 3,   // button 1002
  kFunctionCombo = 1u << 4,  // combo box 1005
  kExecuteButton = 1u << 5,  // button 1006
};
using InputSet = unsigned;
inline constexpr InputSet kAlwaysLocked = kDict01Edit | kDict01Browse | kFunctionCombo | kExecuteButton;

enum class MessageIcon { Stop, Question, Warning, Information };

// One file type of an Open or Save As dialog.
struct FileFilter {
  std::string_view label;     // "字典文件（*.txt）"
  std::string_view patterns;  // "*.txt", several separated by ';'
};

struct SaveDialogSpec {
  FileFilter filter;
  std::string_view defaultExtension;  // "*.txt"; empty when there is no single one
};

inline constexpr SaveDialogSpec kTxtSaveDialog{{"字典文件（*.txt）", "*.txt"}, "*.txt"};

class RunPort {
 public:
  virtual ~RunPort() = default;

  // The texts of edit 1000 and edit 1003, as the front end holds them (UTF-8).
  virtual std::string Dict01Text() = 0;
  virtual std::string Dict02Text() = 0;

  // The log box. Text is UTF-8 with CR LF line breaks.
  virtual void LogReplace(std::string_view text) = 0;
  virtual void LogAppend(std::string_view text) = 0;
  // The run's summary line of counts, after its completion text. A front
  // end that prints only the essentials (pxdict --quiet) keeps this one.
  virtual void LogSummary(std::string_view text) { LogAppend(text); }
  // The loads' warnings, one a line, under the count line. A front end
  // that tells of them elsewhere as well (the dialog's completion box)
  // counts them here.
  virtual void LogWarnings(std::string_view lines) { LogAppend(lines); }

  virtual void ProgressShow(bool visible) = 0;
  virtual void ProgressRange(uint32_t maximum) = 0;  // range 0 to maximum
  virtual void ProgressPosition(uint32_t position) = 0;

  // A message box with OK.
  virtual void ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) = 0;
  // A message box with Yes and No and the question icon; true for Yes.
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
  // The Save As dialog: a full path, or nothing when cancelled.
  virtual std::optional<std::string> ChooseSavePath(const SaveDialogSpec& spec) = 0;

  virtual void SetInputsEnabled(InputSet inputs, bool enabled) = 0;

  virtual std::chrono::system_clock::time_point Now() = 0;
};

}  // namespace px
