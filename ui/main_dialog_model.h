#pragma once
// The main dialog without any toolkit: the function selected (whose help the
// log shows and which Execute runs: one value), the inputs shown, the run in
// progress and the refusal to close during it, what is remembered, and the
// port of a run, carried to the window's thread, with the progress position
// coalesced. The Qt and Win32 dialogs forward their events here.

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "runner/job_context.h"
#include "runner/port.h"
#include "ui/main_dialog_view.h"
#include "ui/remembered.h"

namespace px {
struct DictFunction;
}  // namespace px

namespace px::ui {

// Under the completion text, when the run's loads warned.
inline constexpr const char* kLoadWarningsNote = "\n\n读入时有 %u 个警告，见日志";

class MainDialogModel final : public RunPort {
 public:
  // Made on the window's thread; the window's events come on it alone.
  explicit MainDialogModel(MainDialogView& view);
  // Joins the last worker. A worker that still runs waits on the window's
  // thread, so the window serves it until RunActive() is false first.
  ~MainDialogModel() override;
  MainDialogModel(const MainDialogModel&) = delete;
  MainDialogModel& operator=(const MainDialogModel&) = delete;

  // The window's events.
  // What the last session left: the function, the edits, the folders and
  // the size (bounded by the screen).
  void Start(const Remembered& remembered);
  // The combo box's selection changed to row `index` (-1: none).
  void SelectFunction(int index);
  // The combo box's list closed. It may then show another row than the one
  // selected last (a cancelled list goes back to where it opened): it is
  // made to show the selected one again.
  void FunctionListClosed();
  // Button 1001 (kDict01Edit) or 1002 (kDict02Edit).
  void Browse(Input edit);
  void Execute();
  // False, after saying why, while a run is going.
  bool MayClose();
  Remembered ToRemember();
  // Sets the bar to the newest position from a worker, if one is waiting.
  void DeliverProgress();

  int Selected() const { return selected_; }
  const DictFunction* SelectedRow() const;
  // From a successful Execute until the run unlocks the Execute button.
  bool RunActive() const { return runActive_; }

  // The port of a run, from its worker.
  std::string Dict01Text() override;
  std::string Dict02Text() override;
  void LogReplace(std::string_view text) override;
  void LogAppend(std::string_view text) override;
  void LogWarnings(std::string_view lines) override;
  void ProgressShow(bool visible) override;
  void ProgressRange(uint32_t maximum) override;
  void ProgressPosition(uint32_t position) override;
  void ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> ChooseSavePath(const SaveDialogSpec& spec) override;
  void SetInputsEnabled(InputSet inputs, bool enabled) override;
  std::chrono::system_clock::time_point Now() override;

 private:
  // Runs `call` on the window's thread, after any waiting position, so
  // that a position never lands after a later call.
  template <typename Call>
  auto OnWindow(Call&& call);
  // Where the Save As dialog opens for this dictionary 01.
  std::string SaveFolderFor(const std::string& dict01) const;

  MainDialogView& view_;
  const std::thread::id windowThread_;
  int selected_ = -1;
  bool runActive_ = false;
  unsigned loadWarnings_ = 0;  // lines the run's loads warned with
  std::string openFolder_;
  std::string saveFolder_;
  std::string saveFolderDict01_;  // the dictionary 01 that saveFolder_ was chosen for
  std::atomic<uint32_t> latestPosition_{0};
  std::atomic<bool> positionPending_{false};
  JobContext context_;
};

}  // namespace px::ui
