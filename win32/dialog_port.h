#pragma once
// The port through which a worker reaches the Win32 dialog. Every call is
// carried to the dialog's thread as a sent message (thread_call.h) and waits
// for its answer there, except the progress position: it is set once per
// entry, so it is only stored, and one posted message at a time tells the
// dialog to pick up the newest.

#include <atomic>

#include "runner/port.h"

namespace px::win32 {

class MainDialog;

class DialogPort final : public px::RunPort {
 public:
  explicit DialogPort(MainDialog& dialog) : dialog_(dialog) {}

  std::string Dict01Text() override;
  std::string Dict02Text() override;

  void LogReplace(std::string_view text) override;
  void LogAppend(std::string_view text) override;

  void ProgressShow(bool visible) override;
  void ProgressRange(uint32_t maximum) override;
  void ProgressPosition(uint32_t position) override;

  void ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> ChooseSavePath(const px::SaveDialogSpec& spec) override;

  void SetInputsEnabled(px::InputSet inputs, bool enabled) override;

  std::chrono::system_clock::time_point Now() override;

  // On the dialog's thread: sets the bar to the newest stored position if
  // one is waiting. The dialog calls it for the posted message and before
  // every carried call, so that a position never lands after a later call.
  void DeliverPosition();

 private:
  template <typename Call>
  auto OnDialog(Call&& call);

  MainDialog& dialog_;
  std::atomic<uint32_t> latestPosition_{0};
  std::atomic<bool> positionPending_{false};
};

}  // namespace px::win32
