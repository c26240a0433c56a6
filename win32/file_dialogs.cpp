/*
 * Shows the system's Open and Save As dialogs and hands back the chosen path. Both public choosers
 * go through one routine, which turns the request's UTF-8 filter and extension into the forms the
 * common dialog takes and lends it a buffer for the path. Cancelling, a dialog error and an empty
 * path all come back as nullopt.
 */
#include "win32/file_dialogs.h"

#include <commdlg.h>

#include <vector>

#include "win32/wide_text.h"

namespace px::win32 {
namespace {

// Long paths are allowed (the manifest says so); the buffer takes the longest.
constexpr DWORD kPathBufferSize = 32768;

std::optional<std::wstring> RunFileDialog(HWND owner, const FileDialogRequest& request, bool save) {
  // Named locals, because the dialog structure holds bare pointers into them until the call
  // returns.
  const std::wstring filter = ToFilterString(request.filter);
  const std::wstring extension = ToDefaultExtension(request.defaultExtension);
  std::vector<wchar_t> path(kPathBufferSize, L'\0');
  // copy() adds no terminator. Stopping one short keeps the buffer's last zero, so a name of 40000
  // characters is cut to 32767.
  request.fileName.copy(path.data(), std::min<size_t>(request.fileName.size(), kPathBufferSize - 1));

  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.hwndOwner = owner;
  dialog.lpstrFilter = filter.c_str();
  dialog.nFilterIndex = 1;
  dialog.lpstrFile = path.data();
  dialog.nMaxFile = kPathBufferSize;
  dialog.lpstrInitialDir = request.folder.empty() ? nullptr : request.folder.c_str();
  dialog.lpstrDefExt = extension.empty() ? nullptr : extension.c_str();
  // The dialogs must not move the process's current folder under a run
  // that resolves a bare file name in it.
  dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST;
  const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
  if (!chosen || path[0] == L'\0') return std::nullopt;
  return std::wstring(path.data());
}

}  // namespace

std::wstring ToFilterString(const FileFilter& filter) {
  std::wstring out = Wide(filter.label);
  out += L'\0';
  out += Wide(filter.patterns);
  out += L'\0';
  out += L'\0';
  return out;
}

std::wstring ToDefaultExtension(std::string_view defaultExtension) {
  std::wstring extension = Wide(defaultExtension);
  // "*.txt" loses its star, then its dot. "*.*" shrinks to "*", which the wildcard test below
  // turns into no extension.
  if (extension.starts_with(L'*')) extension.erase(0, 1);
  if (extension.starts_with(L'.')) extension.erase(0, 1);
  if (extension.find_first_of(L"*?;") != std::wstring::npos) return {};
  return extension;
}

std::optional<std::wstring> ChooseOpenFile(HWND owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, false);
}

std::optional<std::wstring> ChooseSaveFile(HWND owner, const FileDialogRequest& request) {
  return RunFileDialog(owner, request, true);
}

}  // namespace px::win32
