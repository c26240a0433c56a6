#pragma once
// The port through which a worker reaches the main dialog. Workers call it
// from their own thread; every call is carried to the dialog's thread and
// waits for its answer there, except the progress position, which is set
// once per entry and so is only stored and picked up by the dialog.

#include <atomic>

#include "runner/port.h"

class CPX_StringDict_ToolsDlg;

namespace px::ui {

class DialogPort final : public px::RunPort {
 public:
  explicit DialogPort(CPX_StringDict_ToolsDlg& dialog);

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

 private:
  bool OnDialogThread() const;
  // Runs `call` on the dialog's thread and returns its result.
  template <typename Call>
  auto OnDialog(Call&& call);

  CPX_StringDict_ToolsDlg& dialog_;
  std::atomic<uint32_t> latestPosition_{0};
  std::atomic<bool> positionPending_{false};
};

}  // namespace px::ui
