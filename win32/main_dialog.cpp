#include "win32/main_dialog.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <vector>

#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "ui/cues.h"
#include "ui/dialog_layout.h"
#include "ui/dialog_texts.h"
#include "ui/remembered.h"
#include "ui/suggested_name.h"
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
  return 0;
}

const px::DictFunction* RowAt(int index) {
  const auto catalogue = px::FunctionCatalogue();
  if (index < 0 || index >= static_cast<int>(catalogue.size())) return nullptr;
  return &catalogue[static_cast<size_t>(index)];
}

// A template rectangle in this dialog's pixels (its font and DPI).
RECT ToPixels(HWND dialog, int x, int y, int width, int height) {
  RECT rect{x, y, x + width, y + height};
  MapDialogRect(dialog, &rect);
  return rect;
}

}  // namespace

MainDialog::MainDialog(HINSTANCE instance) : instance_(instance) { context_.port = &port_; }

MainDialog::~MainDialog() {
  // A run still going waits on this thread for its answers: serve them
  // until it unlocks, so that the join below cannot wait forever.
  MSG message;
  while (runActive_ && window_ && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
  px::WaitForWorker(context_);
  if (bigIcon_) DestroyIcon(bigIcon_);
  if (smallIcon_) DestroyIcon(smallIcon_);
}

int MainDialog::Run(const std::wstring& dict01) {
  const px::ui::DialogTemplate& layout = px::ui::MainDialogTemplate();
  window_ = CreateDialogParamW(instance_, MAKEINTRESOURCEW(layout.id), nullptr, &MainDialog::DialogProc,
                               reinterpret_cast<LPARAM>(this));
  if (!window_) return 1;
  if (!dict01.empty()) SetItemText(px::ui::kIdDict01Edit, dict01);

  MSG message;
  int status;
  while ((status = GetMessageW(&message, nullptr, 0, 0)) > 0) {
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
  if (message.wParam != VK_RETURN && message.wParam != VK_ESCAPE) return false;
  // Message boxes, file dialogs and the combo box's open list are windows
  // of their own and keep their Enter and Esc.
  return window_ && (message.hwnd == window_ || IsChild(window_, message.hwnd));
}

INT_PTR CALLBACK MainDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_INITDIALOG) {
    auto* self = reinterpret_cast<MainDialog*>(lParam);
    SetWindowLongPtrW(window, DWLP_USER, lParam);
    self->window_ = window;
  }
  auto* self = reinterpret_cast<MainDialog*>(GetWindowLongPtrW(window, DWLP_USER));
  return self ? self->Handle(message, wParam, lParam) : FALSE;
}

INT_PTR MainDialog::Handle(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      OnInitDialog();
      return TRUE;
    case kMsgThreadCall:
      port_.DeliverPosition();
      HandleThreadCall(message, lParam);
      return TRUE;
    case kMsgProgressPosition:
      port_.DeliverPosition();
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case px::ui::kIdDict01Browse:
          if (HIWORD(wParam) == BN_CLICKED) OnBrowse(px::ui::kIdDict01Edit);
          return TRUE;
        case px::ui::kIdDict02Browse:
          if (HIWORD(wParam) == BN_CLICKED) OnBrowse(px::ui::kIdDict02Edit);
          return TRUE;
        case px::ui::kIdExecuteButton:
          if (HIWORD(wParam) == BN_CLICKED) OnExecute();
          return TRUE;
        case px::ui::kIdFunctionCombo:
          if (HIWORD(wParam) == CBN_SELCHANGE) OnSelectionChange();
          return TRUE;
        case IDCANCEL:  // the close box's way in a dialog; Esc never gets here
          OnClose();
          return TRUE;
        default:
          return FALSE;
      }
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
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  OnSelectionChange();
  Restore();
  OnSize();
}

void MainDialog::Restore() {
  const px::ui::Remembered remembered = LoadRemembered();
  SendMessageW(Item(px::ui::kIdFunctionCombo), CB_SETCURSEL, static_cast<WPARAM>(px::ui::RememberedIndex(remembered)),
               0);
  OnSelectionChange();
  SetItemText(px::ui::kIdDict01Edit, Wide(remembered.dict01));
  SetItemText(px::ui::kIdDict02Edit, Wide(remembered.dict02));
  openFolder_ = Wide(remembered.openFolder);
  saveFolder_ = Wide(remembered.saveFolder);
  if (remembered.width <= 0 || remembered.height <= 0) return;
  // The remembered client area, never below the least size.
  RECT frame{0, 0, remembered.width, remembered.height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  SetWindowPos(window_, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void MainDialog::Remember() {
  px::ui::Remembered remembered;
  if (const px::DictFunction* row = RowAt(Selection())) remembered.function = row->number;
  remembered.dict01 = Utf8(ItemText(px::ui::kIdDict01Edit));
  remembered.dict02 = Utf8(ItemText(px::ui::kIdDict02Edit));
  remembered.openFolder = Utf8(openFolder_);
  remembered.saveFolder = Utf8(saveFolder_);
  // A maximised or minimised window comes back at its normal size.
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  GetWindowPlacement(window_, &placement);
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  remembered.width = (placement.rcNormalPosition.right - placement.rcNormalPosition.left) - (frame.right - frame.left);
  remembered.height = (placement.rcNormalPosition.bottom - placement.rcNormalPosition.top) - (frame.bottom - frame.top);
  SaveRemembered(remembered);
}

int MainDialog::Selection() const {
  return static_cast<int>(SendMessageW(Item(px::ui::kIdFunctionCombo), CB_GETCURSEL, 0, 0));
}

std::wstring MainDialog::ItemText(int id) const {
  const HWND item = Item(id);
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(item)) + 1, L'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(item, text.data(), static_cast<int>(text.size()))));
  return text;
}

void MainDialog::SetItemText(int id, const std::wstring& text) { SetWindowTextW(Item(id), text.c_str()); }

void MainDialog::OnSelectionChange() {
  for (int id : {px::ui::kIdDict01Edit, px::ui::kIdDict02Edit, px::ui::kIdDict01Browse, px::ui::kIdDict02Browse,
                 px::ui::kIdProgressBar})
    ShowWindow(Item(id), SW_HIDE);
  const px::DictFunction* row = RowAt(Selection());
  if (!row) return;
  const std::pair<px::Input, int> shown[] = {{px::kDict01Edit, px::ui::kIdDict01Edit},
                                             {px::kDict01Browse, px::ui::kIdDict01Browse},
                                             {px::kDict02Edit, px::ui::kIdDict02Edit},
                                             {px::kDict02Browse, px::ui::kIdDict02Browse}};
  for (const auto& [input, id] : shown)
    if (row->inputsShown & input) ShowWindow(Item(id), SW_SHOW);
  // The cues show also while an edit has the focus, until something is typed.
  SendMessageW(Item(px::ui::kIdDict01Edit), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(Wide(px::ui::Dict01Cue(*row)).c_str()));
  SendMessageW(Item(px::ui::kIdDict02Edit), EM_SETCUEBANNER, TRUE,
               reinterpret_cast<LPARAM>(Wide(px::ui::Dict02Cue(*row)).c_str()));
  SetItemText(px::ui::kIdLogBox, ToEditText(row->help));
}

void MainDialog::OnBrowse(int editId) {
  FileDialogRequest request{px::kTxtSaveDialog.filter, px::kTxtSaveDialog.defaultExtension, openFolder_, {}};
  // A function that reads something other than a dictionary names its own
  // filter for button 1001; there is then no single extension to add.
  const px::DictFunction* row = RowAt(Selection());
  if (editId == px::ui::kIdDict01Edit && row && !row->dict01Filter.label.empty()) {
    request.filter = row->dict01Filter;
    request.defaultExtension = {};
  }
  const std::optional<std::wstring> path = ChooseOpenFile(window_, request);
  if (!path) return;
  openFolder_ = Wide(px::ui::FolderOf(Utf8(*path)));
  SetItemText(editId, *path);
}

void MainDialog::OnExecute() {
  // A second click queued before the run's lock arrived must not start
  // another run: Execute would join a worker that waits on this thread.
  if (runActive_) return;
  if (!px::Execute(context_, Selection())) {
    ShowMessage(Wide(px::ui::kExecuteFailedCaption), px::MessageIcon::Stop, Wide(px::kExecuteFailedText));
    return;
  }
  runActive_ = true;
}

void MainDialog::OnClose() {
  if (runActive_) {
    ShowMessage(Wide(px::ui::kRunningOnCloseCaption), px::MessageIcon::Warning, Wide(px::ui::kRunningOnCloseText));
    return;
  }
  Remember();
  DestroyWindow(window_);
}

void MainDialog::OnDropFiles(HDROP drop) {
  POINT at{};
  DragQueryPoint(drop, &at);
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  path.resize(DragQueryFileW(drop, 0, path.data(), length + 1));
  DragFinish(drop);
  if (path.empty()) return;
  // The edit under the drop takes the file; anywhere else, edit 1000 does.
  int target = px::ui::kIdDict01Edit;
  const HWND under = ChildWindowFromPointEx(window_, at, CWP_SKIPINVISIBLE);
  if (under == Item(px::ui::kIdDict02Edit) && IsWindowEnabled(under)) target = px::ui::kIdDict02Edit;
  if (!IsWindowEnabled(Item(target))) return;
  SetItemText(target, path);
}

void MainDialog::OnSize() {
  const px::ui::DialogTemplate& layout = px::ui::MainDialogTemplate();
  RECT client{};
  GetClientRect(window_, &client);
  const RECT least = ToPixels(window_, 0, 0, layout.width, layout.height);
  const int growX = client.right - least.right;
  const int growY = client.bottom - least.bottom;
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

void MainDialog::OnMinMaxInfo(MINMAXINFO& info) const {
  // The template's size is the least: the window may grow, never shrink
  // below it (in this dialog's font and DPI).
  const px::ui::DialogTemplate& layout = px::ui::MainDialogTemplate();
  RECT least = ToPixels(window_, 0, 0, layout.width, layout.height);
  AdjustWindowRectEx(&least, static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
  info.ptMinTrackSize.x = least.right - least.left;
  info.ptMinTrackSize.y = least.bottom - least.top;
}

std::string MainDialog::Dict01Text() const { return Utf8(ItemText(px::ui::kIdDict01Edit)); }
std::string MainDialog::Dict02Text() const { return Utf8(ItemText(px::ui::kIdDict02Edit)); }

void MainDialog::LogReplace(const std::wstring& text) {
  SetItemText(px::ui::kIdLogBox, text);
  ScrollLogToEnd();
}

void MainDialog::LogAppend(const std::wstring& text) {
  const HWND log = Item(px::ui::kIdLogBox);
  const LRESULT end = GetWindowTextLengthW(log);
  SendMessageW(log, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessageW(log, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  ScrollLogToEnd();
}

void MainDialog::ScrollLogToEnd() {
  const HWND log = Item(px::ui::kIdLogBox);
  const LRESULT lines = SendMessageW(log, EM_GETLINECOUNT, 0, 0);
  SendMessageW(log, EM_LINESCROLL, 0, lines);
}

void MainDialog::ShowProgress(bool visible) { ShowWindow(Item(px::ui::kIdProgressBar), visible ? SW_SHOW : SW_HIDE); }

void MainDialog::SetProgressRange(uint32_t maximum) {
  const auto top = static_cast<LPARAM>(std::min<uint32_t>(maximum, 0x7fffffff));
  SendMessageW(Item(px::ui::kIdProgressBar), PBM_SETRANGE32, 0, top);
}

void MainDialog::SetProgressPosition(uint32_t position) {
  // The bar clamps a position outside its range, as runs expect when they
  // set the count after a shorter last window.
  SendMessageW(Item(px::ui::kIdProgressBar), PBM_SETPOS, static_cast<WPARAM>(std::min<uint32_t>(position, 0x7fffffff)),
               0);
}

void MainDialog::ShowMessage(const std::wstring& caption, px::MessageIcon icon, const std::wstring& text) {
  MessageBoxW(window_, text.c_str(), caption.c_str(), MB_OK | IconStyle(icon));
}

bool MainDialog::AskYesNo(const std::wstring& caption, const std::wstring& text) {
  return MessageBoxW(window_, text.c_str(), caption.c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
}

std::optional<std::string> MainDialog::ChooseSavePath(const px::SaveDialogSpec& spec) {
  // The last Save As dialog's folder, or else dictionary 01's, and a name
  // made from dictionary 01's and the function's number.
  const std::string dict01 = Dict01Text();
  FileDialogRequest request{spec.filter, spec.defaultExtension, saveFolder_, {}};
  if (request.folder.empty()) request.folder = Wide(px::ui::FolderOf(dict01));
  if (const px::DictFunction* row = RowAt(Selection()))
    request.fileName = Wide(px::ui::SuggestedOutputName(dict01, *row));
  const std::optional<std::wstring> path = ChooseSaveFile(window_, request);
  if (!path) return std::nullopt;
  const std::string chosen = Utf8(*path);
  saveFolder_ = Wide(px::ui::FolderOf(chosen));
  return chosen;
}

void MainDialog::SetInputsEnabled(px::InputSet inputs, bool enabled) {
  const std::pair<px::Input, int> items[] = {
      {px::kDict01Edit, px::ui::kIdDict01Edit},       {px::kDict01Browse, px::ui::kIdDict01Browse},
      {px::kDict02Edit, px::ui::kIdDict02Edit},       {px::kDict02Browse, px::ui::kIdDict02Browse},
      {px::kFunctionCombo, px::ui::kIdFunctionCombo}, {px::kExecuteButton, px::ui::kIdExecuteButton}};
  for (const auto& [input, id] : items)
    if (inputs & input) EnableWindow(Item(id), enabled);
  // Unlocking the Execute button is a run's last call to the dialog.
  if (enabled && (inputs & px::kExecuteButton)) runActive_ = false;
}

}  // namespace px::win32
