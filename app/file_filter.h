#pragma once
// Qt's file dialog wants "label (patterns)" and a bare suffix.

#include <QString>
#include <string_view>

#include "runner/port.h"

namespace px::ui {

// {"字典文件（*.txt）", "*.txt"} -> "字典文件（*.txt） (*.txt)"; patterns
// separated by ';' become space separated.
QString ToQtNameFilter(const FileFilter& filter);

// "*.txt" -> "txt"; an extension that names no single suffix ("*.*", "")
// gives an empty suffix, so nothing is appended.
QString ToDefaultSuffix(std::string_view defaultExtension);

}  // namespace px::ui
