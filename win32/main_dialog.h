#pragma once
// The main dialog on Windows: template 102 from the resources, the function
// list from the catalogue, Execute on a worker thread, the log box and the
// progress bar. Modeless with a message loop of its own, so that Enter and
// Esc can be taken out before the dialog manager sees them.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "runner/job_context.h"
#include "runner/port.h"
#include "win32/dialog_port.h"

namespace px::win32 {

class MainDialog {
 public:
  explicit MainDialog(HINSTANCE instance);
  ~MainDialog();
  MainDialog(const MainDialog&) = delete;
  MainDialog& operator=(const MainDialog&) = delete;

  // Creates the dialog, fills edit 1000 with `dict01` when it is given (a
  // file opened with the program), and runs until the dialog is closed.
  int Run(const std::wstring& dict01);

  HWND Window() const { return window_; }

  // What a run works on. The port calls these on the dialog's thread.
  std::string Dict01Text() const;
  std::string Dict02Text() const;
  void LogReplace(const std::wstring& text);
  void LogAppend(const std::wstring& text);
  void ShowProgress(bool visible);
  void SetProgressRange(uint32_t maximum);
  void SetProgressPosition(uint32_t position);
  void ShowMessage(const std::wstring& caption, px::MessageIcon icon, const std::wstring& text);
  bool AskYesNo(const std::wstring& caption, const std::wstring& text);
  std::optional<std::string> ChooseSavePath(const px::SaveDialogSpec& spec);
  void SetInputsEnabled(px::InputSet inputs, bool enabled);

 private:
  static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

  void OnInitDialog();
  void OnSelectionChange();
  void OnBrowse(int editId);
  void OnExecute();
  void OnClose();
  void OnDropFiles(HDROP drop);
  void OnSize();
  void OnMinMaxInfo(MINMAXINFO& info) const;
  // The settings of the last session, and this one's when the dialog closes.
  void Restore();
  void Remember();

  // Enter and Esc, as key messages for the dialog or any control in it.
  bool IsConsumedKey(const MSG& message) const;
  HWND Item(int id) const { return GetDlgItem(window_, id); }
  int Selection() const;
  std::wstring ItemText(int id) const;
  void SetItemText(int id, const std::wstring& text);
  void ScrollLogToEnd();

  HINSTANCE instance_;
  HWND window_ = nullptr;
  HICON bigIcon_ = nullptr;
  HICON smallIcon_ = nullptr;
  std::wstring openFolder_;  // of the last Open dialog
  std::wstring saveFolder_;  // of the last Save As dialog
  bool runActive_ = false;
  DialogPort port_{*this};
  px::JobContext context_;
};

}  // namespace px::win32
