#pragma once
// The system's Open and Save As dialogs.

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>

#include "runner/port.h"

namespace px::win32 {

struct FileDialogRequest {
  FileFilter filter;                  // one file type, as the catalogue and the port give it
  std::string_view defaultExtension;  // "*.txt"; none when it names no single suffix
  std::wstring folder;                // where the dialog opens; empty for the system's choice
  std::wstring fileName;              // the name it suggests; empty for none
};

// "字典文件（*.txt）", "*.txt" -> L"字典文件（*.txt）\0*.txt\0\0": the label and
// the patterns, each ended by a zero, and an empty string after the last.
std::wstring ToFilterString(const FileFilter& filter);
// "*.txt" -> L"txt"; "*.*", "*.xls;*.xlsx" or "" -> L"" (nothing appended).
std::wstring ToDefaultExtension(std::string_view defaultExtension);

// The full path of the chosen file, or nothing when cancelled.
std::optional<std::wstring> ChooseOpenFile(HWND owner, const FileDialogRequest& request);
std::optional<std::wstring> ChooseSaveFile(HWND owner, const FileDialogRequest& request);

}  // namespace px::win32
