/*
 * Runs the dialog program as a separate process and works its windows through messages and system
 * input. The constructor starts the process and keeps the window that holds the Execute control;
 * Item then reaches the controls inside it. ChooseFunction and Type fill the inputs, Execute
 * starts a run and answers its popups until none is left, and Close ends the process, which the
 * destructor otherwise kills. Messages are posted where the handler may open a modal box and sent
 * where the next step needs the effect.
 */
#include "tests/win32/gui_driver.h"

#include <chrono>
#include <thread>

namespace px::test {
namespace {

constexpr int kComboId = 1005;
constexpr int kExecuteId = 1006;
// The file name field of the Save As dialog: an edit (edt1) or the
// Explorer-style combo box (cmb13), whichever the system shows.
constexpr int kFileNameEditId = 0x480;
constexpr int kFileNameComboId = 0x47c;

// EnumChildWindows also visits nested children, which GetDlgItem does not, so a field deep inside
// the Save As dialog is found. Hidden controls with the same id are passed over.
HWND FindDescendant(HWND parent, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  EnumChildWindows(
      parent,
      [](HWND child, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (GetDlgCtrlID(child) == s->id && IsWindowVisible(child)) {
          s->found = child;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Null means that the popup is no Save As dialog; Execute relies on this to tell the two kinds
// apart.
HWND FileNameField(HWND dialog) {
  if (HWND combo = FindDescendant(dialog, kFileNameComboId)) return combo;
  return FindDescendant(dialog, kFileNameEditId);
}

// The longest static text of a message box is its message.
std::wstring MessageOf(HWND box) {
  std::wstring longest;
  EnumChildWindows(
      box,
      [](HWND child, LPARAM data) -> BOOL {
        auto* text = reinterpret_cast<std::wstring*>(data);
        if (ClassOf(child) == L"Static") {
          std::wstring t = WindowText(child);
          if (t.size() > text->size()) *text = t;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&longest));
  return longest;
}

// Posted, because a sent command would return only after its handler, which may itself wait on
// another box.
void PressDialogButton(HWND dialog, int id) {
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

}  // namespace

std::wstring WindowText(HWND window) {
  DWORD_PTR length = 0;
  if (!SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &length)) return {};
  // WM_GETTEXTLENGTH leaves out the terminator, hence one character more here; the count
  // WM_GETTEXT returns cuts it off again.
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()), SMTO_ABORTIFHUNG, 10000,
                      &copied);
  text.resize(copied);
  return text;
}

std::wstring ClassOf(HWND window) {
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  return name;
}

std::vector<HWND> DialogsOf(DWORD processId) {
  struct Search {
    DWORD processId;
    std::vector<HWND> found;
  } search{processId, {}};
  EnumWindows(
      [](HWND window, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == s->processId && IsWindowVisible(window) && ClassOf(window) == L"#32770")
          s->found.push_back(window);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

bool WaitUntil(const std::function<bool()>& ready, double seconds) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!ready()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// The key code doubles as the character in WM_CHAR, which holds for Enter (13) and Esc (27) but
// not for keys in general. Bits 30 and 31 mark the release.
void PostKey(HWND window, WPARAM key) {
  const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
  PostMessageW(window, WM_KEYDOWN, key, 1 | (static_cast<LPARAM>(scan) << 16));
  PostMessageW(window, WM_CHAR, key, 1 | (static_cast<LPARAM>(scan) << 16));
  PostMessageW(window, WM_KEYUP, key, 1 | (static_cast<LPARAM>(scan) << 16) | (3LL << 30));
}

void Type(HWND edit, const std::wstring& text) {
  SendMessageW(edit, EM_SETSEL, 0, -1);
  SendMessageW(edit, WM_CLEAR, 0, 0);
  for (wchar_t c : text) SendMessageW(edit, WM_CHAR, c, 1);
}

// SendInput returns before the target has handled the click, so callers wait for its effect.
void Click(HWND window) {
  RECT rect{};
  GetWindowRect(window, &rect);
  SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_MOUSE;
  press[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  press[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, press, sizeof(INPUT));
}

void Press(WORD key) {
  INPUT press[2] = {};
  press[0].type = press[1].type = INPUT_KEYBOARD;
  press[0].ki.wVk = press[1].ki.wVk = key;
  press[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, press, sizeof(INPUT));
}

DialogApp::DialogApp(const std::wstring& exe, const std::wstring& appData) {
  // Set in the test's own environment, which the child inherits because CreateProcessW gets no
  // environment block.
  SetEnvironmentVariableW(L"APPDATA", appData.c_str());
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  std::wstring commandLine = L"\"" + exe + L"\"";
  if (!CreateProcessW(exe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process_))
    return;
  // On a timeout main_ stays null, so callers check Main() first.
  WaitUntil([this] {
    for (HWND dialog : DialogsOf(process_.dwProcessId))
      if (GetDlgItem(dialog, kExecuteId)) main_ = dialog;
    return main_ != nullptr;
  });
}

DialogApp::~DialogApp() {
  if (!process_.hProcess) return;
  if (Running()) {
    TerminateProcess(process_.hProcess, 1);
    WaitForSingleObject(process_.hProcess, 10000);
  }
  CloseHandle(process_.hThread);
  CloseHandle(process_.hProcess);
}

bool DialogApp::Running() const {
  return process_.hProcess && WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT;
}

void DialogApp::ChooseFunction(const std::string& number) {
  const HWND combo = Item(kComboId);
  const std::wstring prefix = L"功能号" + std::wstring(number.begin(), number.end());
  const LRESULT index =
      SendMessageW(combo, CB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str()));
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // CB_SETCURSEL sends no CBN_SELCHANGE, so the dialog is told by hand.
  SendMessageW(main_, WM_COMMAND, MAKEWPARAM(kComboId, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
}

// Null once the run is over, the process has ended or the wait has timed out.
HWND DialogApp::WaitForPopup() {
  HWND popup = nullptr;
  WaitUntil([&] {
    for (HWND dialog : DialogsOf(process_.dwProcessId))
      if (dialog != main_) popup = dialog;
    // The run is over when the inputs are back and no box is open.
    return popup != nullptr || IsWindowEnabled(Item(kExecuteId)) || !Running();
  });
  return popup;
}

std::vector<Box> DialogApp::Execute(const std::wstring& savePath) {
  std::vector<Box> boxes;
  PostMessageW(Item(kExecuteId), BM_CLICK, 0, 0);
  // Every run locks Execute and then waits on a box, so this cannot miss it.
  if (!WaitUntil([this] { return !IsWindowEnabled(Item(kExecuteId)) || !Running(); })) return boxes;
  while (HWND popup = WaitForPopup()) {
    // An overwrite question is owned by the Save As dialog, so it is answered inside the wait for
    // that dialog to go.
    if (HWND field = FileNameField(popup)) {
      SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(savePath.c_str()));
      PressDialogButton(popup, IDOK);
      // Naming an existing file brings the system's own question.
      WaitUntil([&] {
        for (HWND dialog : DialogsOf(process_.dwProcessId))
          if (GetWindow(dialog, GW_OWNER) == popup) PressDialogButton(dialog, IDYES);
        return !IsWindow(popup);
      });
      continue;
    }
    const Box box{WindowText(popup), MessageOf(popup)};
    if (box.caption == L"问题") {
      PressDialogButton(popup, IDYES);
    } else {
      boxes.push_back(box);
      PressDialogButton(popup, IDOK);
    }
    // Without this wait the loop could find the same box again and record it twice.
    WaitUntil([&] { return !IsWindow(popup) || !IsWindowVisible(popup); });
  }
  return boxes;
}

bool DialogApp::Close() {
  // SC_CLOSE is what the close box sends. False after a minute leaves the process to the
  // destructor.
  PostMessageW(main_, WM_SYSCOMMAND, SC_CLOSE, 0);
  return WaitForSingleObject(process_.hProcess, 60000) == WAIT_OBJECT_0;
}

}  // namespace px::test
