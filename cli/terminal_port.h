#pragma once
// The port of the command line: inputs from the arguments, the log on
// standard output, messages and progress on standard error, the
// confirmation from --yes or the terminal. The information box that repeats
// the log's last text (the completion text) is not printed again, nor the
// log's line of a failure that the error message says; --quiet leaves out
// the log, that text and the progress bar, but for the summary line, the
// load's warnings (on standard error) and the messages.

#include <cstdio>
#include <optional>
#include <string>

#include "runner/port.h"

namespace px::cli {

struct RunOptions {
  std::string dict01;
  std::string dict02;
  std::optional<std::string> output;
  bool yes = false;
  bool quiet = false;
};

class TerminalPort : public RunPort {
 public:
  TerminalPort(RunOptions options, std::FILE* out, std::FILE* err, std::FILE* in);
  ~TerminalPort() override;

  std::string Dict01Text() override { return options_.dict01; }
  std::string Dict02Text() override { return options_.dict02; }
  void LogReplace(std::string_view text) override;
  void LogAppend(std::string_view text) override;
  void LogWarnings(std::string_view lines) override;
  void LogSummary(std::string_view text) override;
  void ProgressShow(bool visible) override;
  void ProgressRange(uint32_t maximum) override;
  void ProgressPosition(uint32_t position) override;
  void ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> ChooseSavePath(const SaveDialogSpec& spec) override;
  void SetInputsEnabled(InputSet, bool) override {}
  std::chrono::system_clock::time_point Now() override { return std::chrono::system_clock::now(); }

 private:
  void ClearBar();
  void PrintHeld();
  bool HeldIsSaidBy(std::string_view message) const;

  RunOptions options_;
  std::FILE* out_;
  std::FILE* err_;
  std::FILE* in_;
  bool barOnTerminal_;
  bool barVisible_ = false;
  bool barDrawn_ = false;
  uint32_t maximum_ = 0;
  int lastPercent_ = -1;
  std::string lastLog_;
  // The last log text, printed when anything follows it but an error that
  // says the same.
  std::string held_;
};

}  // namespace px::cli
