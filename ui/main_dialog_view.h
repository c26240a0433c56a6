#pragma once
// What the main dialog's model asks of a window: its controls, its boxes and
// file dialogs, its size, and a way onto its thread. The Qt and the Win32
// dialogs implement it over their widgets, the tests over plain fields. A
// view only shows and forwards: every rule is the model's.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "runner/port.h"

namespace px::ui {

// An Open or Save As dialog. Texts are UTF-8.
struct FileRequest {
  FileFilter filter;
  std::string_view defaultExtension;  // "*.txt"; empty when there is no single one
  std::string folder;                 // where it opens; empty: the system's choice
  std::string fileName;               // the name it offers; empty: none
};

// A client area, in the window's own pixels.
struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};

class MainDialogView {
 public:
  virtual ~MainDialogView() = default;

  // From a worker: runs `call` on the window's thread and waits until it
  // has run. When the window is gone it may not run at all.
  virtual void RunOnWindowThread(const std::function<void()>& call) = 0;
  // From a worker, without waiting: the window's thread is to call
  // MainDialogModel::DeliverProgress soon.
  virtual void WakeForProgress() = 0;

  // Edit 1000 (kDict01Edit) or edit 1003 (kDict02Edit).
  virtual std::string EditText(Input edit) = 0;
  virtual void SetEditText(Input edit, std::string_view text) = 0;
  // The combo box shows this row (-1: none); no selection change comes back.
  virtual void ShowFunction(int index) = 0;
  // Of the four inputs that a function may use (the edits and their browse
  // buttons), those in `shown` show and the others hide.
  virtual void ShowInputs(InputSet shown) = 0;
  // The grey texts of the empty edits 1000 and 1003.
  virtual void SetCues(std::string_view dict01, std::string_view dict02) = 0;
  virtual void EnableInputs(InputSet inputs, bool enabled) = 0;
  // The log box, CR LF line breaks; its last line is brought into view.
  virtual void ReplaceLog(std::string_view text) = 0;
  virtual void AppendLog(std::string_view text) = 0;
  virtual void ShowProgress(bool visible) = 0;
  virtual void SetProgressRange(uint32_t maximum) = 0;
  // A position past the range fills the bar.
  virtual void SetProgressPosition(uint32_t position) = 0;

  // Boxes and file dialogs owned by the window.
  virtual void ShowMessage(std::string_view caption, MessageIcon icon, std::string_view text) = 0;
  virtual bool AskYesNo(std::string_view caption, std::string_view text) = 0;
  virtual std::optional<std::string> ChooseOpenFile(const FileRequest& request) = 0;
  virtual std::optional<std::string> ChooseSaveFile(const FileRequest& request) = 0;

  // The client area when neither maximised nor minimised; the largest that
  // the window's screen holds; and a new size, which the window never lets
  // go below its least.
  virtual WindowSize NormalSize() = 0;
  virtual WindowSize ScreenSize() = 0;
  virtual void Resize(WindowSize size) = 0;
};

}  // namespace px::ui
