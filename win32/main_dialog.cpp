#include "win32/main_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <utility>

#include "catalogue/catalogue.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_texts.h"
#include "win32/file_dialogs.h"
#include "win32/remembered_settings.h"
#include "win32/thread_call.h"
#include "win32/wide_text.h"

namespace px::win32 {
namespace {

constexpr int kIconResource = 128;

UINT IconStyle(px::MessageIcon icon) {
  switch (icon) {
    case px::MessageIcon::Stop:
      return MB_ICONSTOP;
    case px::MessageIcon::Question:
      return MB_ICONQUESTION;
    case px::MessageIcon::Warning:
      return MB_ICONWARNING;
    case px::MessageIcon::Information:
      return MB_ICONINFORMATION;
  }
  // A value outside the four adds no icon flag, so the message box shows without an icon.
  return 0;
}

FileDialogRequest ToRequest(const px::ui::FileRequest& request) {
  return {request.filter, request.defaultExtension, Wide(request.folder), Wide(request.fileName)};
}

std::optional<std::string> ToUtf8(const std::optional<std::wstring>& path) {
  if (!path) return std::nullopt;
  return Utf8(*path);
}

// A template rectangle in this dialog's pixels (its font and DPI).
RECT ToPixels(HWND dialog, int x, int y, int width, int height) {
  // MapDialogRect converts dialog units to pixels in place and works on edges, not sizes, so width
  // and height go in as right and bottom.
  RECT rect{x, y, x + width, y + height};
  MapDialogRect(dialog, &rect);
  return rect;
}

}  // namespace

MainDialog::MainDialog(HINSTANCE instance) : instance_(instance) {}

MainDialog::~MainDialog() {
  // A run still going waits on this thread for its answers: serve them
  // until it unlocks, so that the model's join cannot wait forever.
  MSG message;
  while (model_.RunActive() && window_ && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

// Returns the exit code for the process: 0 from WM_DESTROY's PostQuitMessage, or 1 when the dialog
// cannot be created or GetMessageW fails.
int MainDialog::Run(const std::wstring& dict01) {
  const px::ui::DialogTemplate& layout = px::ui::MainDialogTemplate();
  window_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(layout.id), nullptr, &MainDialog::DialogProc,
                               reinterpret_cast<LPARAM>(this));
  if (!window_) return 1;
  // Creation has already run OnInitDialog and with it Restore, so a file given at the start
  // replaces the remembered path in this edit.
  if (!dict01.empty()) SetItemText(px::ui::kIdDict01Edit, dict01);

  MSG message;
  int status;
  // GetMessageW returns -1 on an error, which a plain true/false test would take for another
  // message.
  while ((status = GetMessageW(&message, nullptr, 0, 0)) > 0) {
    // This test has to come before IsDialogMessageW, which would turn Enter into a press of the
    // default button and Esc into an IDCANCEL command, and so into OnClose.
    if (IsConsumedKey(message)) continue;
    if (window_ && IsDialogMessageW(window_, &message)) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return status < 0 ? 1 : static_cast<int>(message.wParam);
}

bool MainDialog::IsConsumedKey(const MSG& message) const {
  switch (message.message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
      break;
    default:
      return false;
  }
  // For WM_CHAR wParam is a character code and not a virtual key, but one test serves both:
  // carriage return and VK_RETURN are 13, escape and VK_ESCAPE are 27.
  if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE) return false;
  // Message boxes and file dialogs are windows of their own and keep their
  // Enter and Esc.
  return window_ && (message.hwnd == window_ || IsChild(window_, message.hwnd));
}

INT_PTR CALLBACK MainDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    // CreateDialogParamW has not returned yet, so Run has not stored the handle, while
    // OnInitDialog already needs it for Item().
    self->window_ = window;
  }
  auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  // Some messages, such as WM_SETFONT, arrive before WM_INITDIALOG. DWLP_USER is still zero then,
  // and FALSE leaves them to the default handling.
  return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR MainDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case kMsgThreadCall:
      HandleThreadCall(message, lParam);
      return TRUE;
    case kMsgProgressPosition:
      model_.DeliverProgress();
      return TRUE;
    case WM_COMMAND:
      return HandleCommand(LOWORD(wParam), HIWORD(wParam)) ? TRUE : FALSE;
    case WM_CLOSE:
      OnClose();
      return TRUE;
    case WM_DESTROY:
      PostQuitMessage(0);
      return TRUE;
    case WM_SIZE:
      OnSize();
      return TRUE;
    case WM_GETMINMAXINFO:
      OnMinMaxInfo(*reinterpret_cast<MINMAXINFO*>(lParam));
      return TRUE;
    case WM_DROPFILES:
      OnDropFiles(reinterpret_cast<HDROP>(wParam));
      return TRUE;
    default:
      return FALSE;
  }
}

bool MainDialog::HandleCommand(WORD id, WORD code) {
  switch (id) {
    case px::ui::kIdDict01Browse:
      if (code == BN_CLICKED) model_.Browse(px::kDict01Edit);
      return true;
    case px::ui::kIdDict02Browse:
      if (code == BN_CLICKED) model_.Browse(px::kDict02Edit);
      return true;
    case px::ui::kIdExecuteButton:
      if (code == BN_CLICKED) model_.Execute();
      return true;
    case px::ui::kIdFunctionCombo:
      if (code == CBN_SELCHANGE) model_.SelectFunction(static_cast<int>(SendMessageW(Item(id), CB_GETCURSEL, 0, 0)));
      // A list closed by a click elsewhere goes back to the row it opened
      // on, without a selection change: the model puts back the one whose
      // help the log shows.
      if (code == CBN_CLOSEUP) model_.FunctionListClosed();
      return true;
    case IDCANCEL:  // the close box's way in a dialog; Esc never gets here
      OnClose();
      return true;
    default:
      return false;
  }
}

void MainDialog::OnInitDialog() {
  bigIcon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                           GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON), 0));
  smallIcon_ = static_cast<HICON>(LoadImageW(instance_, MAKEINTRESOURCEW(kIconResource), IMAGE_ICON,
                                             GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  SendMessageW(window_, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon_));
  SendMessageW(window_, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon_));
  SetWindowTextW(window_, Wide(px::ui::WindowTitle()).c_str());

  // The log keeps the whole run, past the edit's default limit.
  SendMessageW(Item(px::ui::kIdLogBox), EM_SETLIMITTEXT, 0, 0);
  const HWND combo = Item(px::ui::kIdFunctionCombo);
  for (const px::DictFunction& row : px::FunctionCatalogue())
    SendMessageW(combo, CB_INSERTSTRING, static_cast<WPARAM>(px::IndexOf(row)),
                 reinterpret_cast<LPARAM>(Wide(row.title).c_str()));
  WidenFunctionList();
  model_.Start(LoadRemembered());
  OnSize();
}

void MainDialog::WidenFunctionList() {
  const HWND combo = Item(px::ui::kIdFunctionCombo);
  const HDC dc = GetDC(combo);
  if (!dc) return;
  const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(combo, WM_GETFONT, 0, 0)));
  LONG widest = 0;
  for (const px::DictFunction& row : px::FunctionCatalogue()) {
    const std::wstring title = Wide(row.title);
    SIZE extent{};
    if (GetTextExtentPoint32W(dc, title.c_str(), static_cast<int>(title.size()), &extent))
      widest = std::max(widest, extent.cx);
  }
  SelectObject(dc, before);
  ReleaseDC(combo, dc);
  // The list's borders, its scroll bar and the items' margins besides the
  // text; never wider than the screen.
  const int margins = 2 * GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXVSCROLL) + 8;
  const int width = std::min(static_cast<int>(widest) + margins, GetSystemMetrics(SM_CXSCREEN));
  SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(width), 0);
}

std::wstring MainDialog::ItemText(int id) const {
  const HWND item = Item(id);
  // The buffer needs room for the terminator, which the result of GetWindowTextW leaves out: 5
  // characters take a buffer of 6 and resize to 5. The resize also covers a reported length
  // greater than the real one.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

void MainDialog::SetItemText(int id, const std::wstring& text) { SetWindowTextW(Item(id), text.c_str()); }

void MainDialog::OnClose() {
  if (!model_.MayClose()) return;
  SaveRemembered(model_.ToRemember());
  DestroyWindow(window_);
}

void MainDialog::OnDropFiles(HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);
  // With a null buffer DragQueryFileW gives the length without the terminator, hence the extra
  // character below. Index 0 takes the first file when several are dropped.
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
  // The path is copied by now, so the drop can be released before the early returns.
  DragFinish(drop);
  if (path.empty()) return;
  // The edit under the drop takes the file; anywhere else, edit 1000 does.
  int target = px::ui::kIdDict01Edit;
  // The drop point and this call both use client coordinates. Skipping invisible windows means an
  // edit hidden for the current function is not found under the drop.
  const HWND under = ChildWindowFromPointEx(window_, at, CWP_SKIPINVISIBLE);
  if (under == Item(px::ui::kIdDict02Edit) && IsWindowEnabled(under)) target = px::ui::kIdDict02Edit;
  // A disabled edit 02 has already passed the file on to edit 01; when the target itself is
  // disabled, the file is ignored.
  if (!IsWindowEnabled(Item(target))) return;
  SetItemText(target, path);
}

// Works out each control's place from the template and not from where it stands now, so rounding
// does not build up over many resizes.
void MainDialog::OnSize() {
  const px::ui::DialogTemplate& layout = px::ui::MainDialogTemplate();
  RECT client{};
  GetClientRect(window_, &client);
  const RECT least = ToPixels(window_, 0, 0, layout.width, layout.height);
  // Growth is measured against the template's size: a client area 500 pixels wide over a template
  // of 400 gives a growX of 100, which FollowResize applies according to the control's anchors.
  const int growX = client.right - least.right;
  const int growY = client.bottom - least.bottom;
  // Moves the controls in one batch. DeferWindowPos may return a different handle, so each result
  // replaces the last; a null ends the batch, and the remaining calls are skipped.
  HDWP moves = BeginDeferWindowPos(static_cast<int>(layout.controls.size()));
  for (const px::ui::TemplateControl& item : layout.controls) {
    const RECT at = ToPixels(window_, item.x, item.y, item.width, item.height);
    const px::ui::Rect placed =
        px::ui::FollowResize({at.left, at.top, at.right - at.left, at.bottom - at.top}, item.anchors, growX, growY);
    if (moves)
      moves = DeferWindowPos(moves, Item(item.id), nullptr, placed.x, placed.y, placed.width, placed.height,
                             SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (moves) EndDeferWindowPos(moves);
  InvalidateRect(window_, nullptr, TRUE);
}

RECT MainDialog::Frame() const {
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  return frame;
}

void MainDialog::OnMinMaxInfo(MINMAXINFO& info) const {
  // The template's size is the least: the window may grow, never shrink
  // below it (in this dialog's font and DPI).
  const px::ui::DialogTemplate& layout = px::ui::MainDialogTemplate();
  const RECT least = ToPixels(window_, 0, 0, layout.width, layout.height);
  const RECT frame = Frame();
  info.ptMinTrackSize.x = least.right - least.left + frame.right - frame.left;
  info.ptMinTrackSize.y = least.bottom - least.top + frame.bottom - frame.top;
}

void MainDialog::RunOnWindowThread(const std::function<void()>& call) { CallOnWindowThread(window_, call); }

void MainDialog::WakeForProgress() { PostMessageW(window_, kMsgProgressPosition, 0, 0); }

std::string MainDialog::EditText(px::Input edit) {
  return Utf8(ItemText(edit == px::kDict02Edit ? px::ui::kIdDict02Edit : px::ui::kIdDict01Edit));
}

void MainDialog::SetEditText(px::Input edit, std::string_view text) {
  SetItemText(edit == px::kDict02Edit ? px::ui::kIdDict02Edit : px::ui::kIdDict01Edit, Wide(text));
}

void MainDialog::ShowFunction(int index) {
  SendMessageW(Item(px::ui::kIdFunctionCombo), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

void MainDialog::ShowInputs(px::InputSet shown) {
  const std::pair<px::Input, int> items[] = {{px::kDict01Edit, px::ui::kIdDict01Edit},
                                             {px::kDict01Browse, px::ui::kIdDict01Browse},
                                             {px::kDict02Edit, px::ui::kIdDict02Edit},
                                             {px::kDict02Browse, px::ui::kIdDict02Browse}};
  for (const auto& [input, id] : items) ShowWindow(Item(id), (shown & input) ? SW_SHOW : SW_HIDE);
}

void MainDialog::SetCues(std::string_view dict01, std::string_view dict02) {
  // The cues show also while an edit has the focus, until something is typed.
  SendMessageW(Item(px::ui::kIdDict01Edit), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Wide(dict01).c_str()));
  SendMessageW(Item(px::ui::kIdDict02Edit), EM_SETCUEBANNER, TRUE, reinterpret_cast<LPARAM>(Wide(dict02).c_str()));
}

void MainDialog::EnableInputs(px::InputSet inputs, bool enabled) {
  const std::pair<px::Input, int> items[] = {
      {px::kDict01Edit, px::ui::kIdDict01Edit},       {px::kDict01Browse, px::ui::kIdDict01Browse},
      {px::kDict02Edit, px::ui::kIdDict02Edit},       {px::kDict02Browse, px::ui::kIdDict02Browse},
      {px::kFunctionCombo, px::ui::kIdFunctionCombo}, {px::kExecuteButton, px::ui::kIdExecuteButton}};
  for (const auto& [input, id] : items)
    if (inputs & input) EnableWindow(Item(id), enabled);
}

void MainDialog::ReplaceLog(std::string_view text) {
  SetItemText(px::ui::kIdLogBox, ToEditText(text));
  ScrollLogToEnd();
}

void MainDialog::AppendLog(std::string_view text) {
  const HWND log = Item(px::ui::kIdLogBox);
  const LRESULT end = GetWindowTextLengthW(log);
  SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(ToEditText(text).c_str()));
  ScrollLogToEnd();
}

void MainDialog::ScrollLogToEnd() {
  const HWND log = Item(px::ui::kIdLogBox);
  const LRESULT lines = SendMessageW(log, EM_GETLINECOUNT, 0, 0);
  // Scrolls down by the count of all lines, which is more than can remain below; the edit control
  // stops at the end by itself.
  SendMessageW(log, EM_LINESCROLL, 0, lines);
}

void MainDialog::ShowProgress(bool visible) { ShowWindow(Item(px::ui::kIdProgressBar), visible ? SW_SHOW : SW_HIDE); }

void MainDialog::SetProgressRange(uint32_t maximum) {
  // The bar's limits are signed 32-bit numbers. A count of 3000000000 would turn negative, so it
  // is held at 2147483647, the same cap the position gets.
  const auto top = static_cast<LPARAM>(std::min<uint32_t>(maximum, 0x7fffffff));
  SendMessageW(Item(px::ui::kIdProgressBar), PBM_SETRANGE32, 0, top);
}

void MainDialog::SetProgressPosition(uint32_t position) {
  // The bar clamps a position outside its range.
  SendMessageW(Item(px::ui::kIdProgressBar), PBM_SETPOS, static_cast<WPARAM>(std::min<uint32_t>(position, 0x7fffffff)),
               0);
}

void MainDialog::ShowMessage(std::string_view caption, px::MessageIcon icon, std::string_view text) {
  MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), MB_OK | IconStyle(icon));
}

bool MainDialog::AskYesNo(std::string_view caption, std::string_view text) {
  return MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<std::string> MainDialog::ChooseOpenFile(const px::ui::FileRequest& request) {
  return ToUtf8(px::win32::ChooseOpenFile(window_, ToRequest(request)));
}

std::optional<std::string> MainDialog::ChooseSaveFile(const px::ui::FileRequest& request) {
  return ToUtf8(px::win32::ChooseSaveFile(window_, ToRequest(request)));
}

px::ui::WindowSize MainDialog::NormalSize() {
  // A maximised or minimised window comes back at its normal size.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window_, &placement);
  const RECT& normal = placement.rcNormalPosition;
  const RECT frame = Frame();
  return {(normal.right - normal.left) - (frame.right - frame.left),
          (normal.bottom - normal.top) - (frame.bottom - frame.top)};
}

px::ui::WindowSize MainDialog::ScreenSize() {
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromWindow(window_, MONITOR_DEFAULTTOPRIMARY), &monitor)) return {};
  const RECT& work = monitor.rcWork;
  const RECT frame = Frame();
  return {(work.right - work.left) - (frame.right - frame.left), (work.bottom - work.top) - (frame.bottom - frame.top)};
}

void MainDialog::Resize(px::ui::WindowSize size) {
  const RECT frame = Frame();
  SetWindowPos(window_, nullptr, 0, 0, size.width + frame.right - frame.left, size.height + frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace px::win32
