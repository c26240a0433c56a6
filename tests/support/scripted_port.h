#pragma once
// A port for tests: it records what a worker asked of its front end and
// answers from a script. The clock is fixed.

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "runner/port.h"

namespace px::test {

struct Message {
  std::string caption;
  MessageIcon icon;
  std::string text;
};

class ScriptedPort : public RunPort {
 public:
  // Inputs.
  std::string dict01;
  std::string dict02;
  // Answers.
  bool answerYes = true;
  std::optional<std::string> savePath;
  std::chrono::system_clock::time_point now =
      std::chrono::system_clock::time_point(std::chrono::seconds(1'798'749'000));  // 2026-12-31 20:30 UTC
  // Called (on the worker's thread) when the confirmation is asked.
  std::function<void()> onAsk;

  // What the worker did.
  std::string log;                     // the log box's text
  std::vector<std::string> logCalls;   // each replace or append, in order
  std::vector<Message> messages;       // message boxes, the question included
  std::vector<std::string> summaries;  // summary lines, kept apart from the log
  std::vector<SaveDialogSpec> saveDialogs;
  std::vector<uint32_t> ranges;                                  // every range set
  std::vector<std::pair<std::string, uint32_t>> progressEvents;  // "show"/"hide"/"range"/"pos"
  bool progressVisible = false;
  InputSet disabled = 0;  // inputs currently disabled
  InputSet everDisabled = 0;
  bool recordPositions = false;  // positions are many; record only on demand

  std::string Dict01Text() override { return dict01; }
  std::string Dict02Text() override { return dict02; }
  void LogReplace(std::string_view text) override;
  void LogAppend(std::string_view text) override;
  void LogSummary(std::string_view text) override;
  void ProgressShow(bool visible) override;
  void ProgressRange(uint32_t maximum) override;
  void ProgressPosition(uint32_t position) override;
  void ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> ChooseSavePath(const SaveDialogSpec& spec) override;
  void SetInputsEnabled(InputSet inputs, bool enabled) override;
  std::chrono::system_clock::time_point Now() override { return now; }

  // Messages other than the question, with a caption.
  std::vector<Message> MessagesWithCaption(const std::string& caption) const;
};

}  // namespace px::test
