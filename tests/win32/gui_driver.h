#pragma once
// Drives the Win32 dialog of another process as a user would, through
// window messages: finds its windows, types into edits, picks from the
// combo box, presses buttons and answers the boxes and the Save As dialog.
// The waits have generous limits that only turn a hang into a failure.

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace px::test {

std::wstring WindowText(HWND window);
std::wstring ClassOf(HWND window);
// The dialogs (class "#32770") of a process that are shown.
std::vector<HWND> DialogsOf(DWORD processId);
// Polls `ready` until it holds; false after `seconds`.
bool WaitUntil(const std::function<bool()>& ready, double seconds = 60);

// A key press as the dialog's message loop receives it.
void PostKey(HWND window, WPARAM key);
// Selects all of an edit's text and types `text` over it, one character at a time.
void Type(HWND edit, const std::wstring& text);
// A left click in the middle of `window` with the system's mouse, as a user
// clicks: it goes wherever the system sends it (to an open list first).
void Click(HWND window);
// A key pressed and released on the system's keyboard: it goes to the
// window that has the focus.
void Press(WORD key);

// What the run showed: each box's caption and text, in order.
struct Box {
  std::wstring caption;
  std::wstring text;
};

class DialogApp {
 public:
  // Starts `exe` with %APPDATA% set to `appData`, and waits for its dialog.
  DialogApp(const std::wstring& exe, const std::wstring& appData);
  ~DialogApp();
  DialogApp(const DialogApp&) = delete;
  DialogApp& operator=(const DialogApp&) = delete;

  HWND Main() const { return main_; }
  HWND Item(int id) const { return GetDlgItem(main_, id); }
  bool Running() const;
  DWORD ProcessId() const { return process_.dwProcessId; }

  // Chooses the function whose title starts with its number, as picking it
  // in the list does (the dialog hears of the selection change).
  void ChooseFunction(const std::string& number);
  // Presses Execute and plays the run: Yes at the question, `savePath` in
  // the Save As dialog (Yes at its overwrite question), OK at every other
  // box. Returns the boxes other than the question once the run is over.
  std::vector<Box> Execute(const std::wstring& savePath);
  // Closes the dialog with its close box and waits for the process to end.
  bool Close();

 private:
  HWND WaitForPopup();
  PROCESS_INFORMATION process_{};
  HWND main_ = nullptr;
};

}  // namespace px::test
