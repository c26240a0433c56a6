#pragma once
// The core names file types the Windows way ("label|pattern||", "*.txt");
// Qt's file dialog wants "label (pattern)" and a bare suffix.

#include <QString>
#include <string_view>

namespace px::ui {

// "字典文件（*.txt）|*.txt||" -> "字典文件（*.txt） (*.txt)". Several pairs are
// joined with ";;", and patterns separated by ';' become space separated.
QString ToQtNameFilter(std::string_view barFilter);

// "*.txt" -> "txt"; an extension that names no single suffix ("*.*", "")
// gives an empty suffix, so nothing is appended.
QString ToDefaultSuffix(std::string_view defaultExtension);

}  // namespace px::ui
