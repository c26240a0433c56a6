#pragma once
// The main dialog on Windows: template 102 from the resources, whose
// controls show what the model (ui/main_dialog_model.h) says and forward the
// user's events to it. Modeless with a message loop of its own, so that
// Enter and Esc can be taken out before the dialog manager sees them.

#include <windows.h>

#include <string>

#include "ui/main_dialog_model.h"
#include "ui/main_dialog_view.h"

namespace px::win32 {

class MainDialog final : private px::ui::MainDialogView {
 public:
  explicit MainDialog(HINSTANCE instance);
  ~MainDialog() override;
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Creates the dialog, fills edit 1000 with `dict01` when it is given (a
  // file opened with the program), and runs until the dialog is closed.
  int Run(const std::wstring& dict01);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);
  bool HandleCommand(WORD id, WORD code);

  void OnInitDialog();
  void OnClose();
  void OnDropFiles(HDROP drop);
  void OnSize();
  void OnMinMaxInfo(MINMAXINFO& info) const;
  // The drop-down list as wide as the longest title, so none is cut.
  void WidenFunctionList();

  // Enter and Esc, as key messages for the dialog or any control in it.
  bool IsConsumedKey(const MSG& message) const;
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  std::wstring ItemText(int id) const;
  void SetItemText(int id, const std::wstring& text);
  void ScrollLogToEnd();
  // The frame around a client area of this window's style.
  RECT Frame() const;

  // The view, over the controls.
  void RunOnWindowThread(const std::function<void()>& call) override;
  void WakeForProgress() override;
  std::string EditText(px::Input edit) override;
  void SetEditText(px::Input edit, std::string_view text) override;
  void ShowFunction(int index) override;
  void ShowInputs(px::InputSet shown) override;
  void SetCues(std::string_view dict01, std::string_view dict02) override;
  void EnableInputs(px::InputSet inputs, bool enabled) override;
  void ReplaceLog(std::string_view text) override;
  void AppendLog(std::string_view text) override;
  void ShowProgress(bool visible) override;
  void SetProgressRange(uint32_t maximum) override;
  void SetProgressPosition(uint32_t position) override;
  void ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) override;
  bool AskYesNo(std::string_view caption, std::string_view text) override;
  std::optional<std::string> ChooseOpenFile(const px::ui::FileRequest& request) override;
  std::optional<std::string> ChooseSaveFile(const px::ui::FileRequest& request) override;
  px::ui::WindowSize NormalSize() override;
  px::ui::WindowSize ScreenSize() override;
  void Resize(px::ui::WindowSize size) override;

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  px::ui::MainDialogModel model_{*this};
};

}  // namespace px::win32
