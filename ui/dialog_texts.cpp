/*
 * Formats the main window's title around the program's version; snprintf cuts it at 127 bytes.
 */
#include "ui/dialog_texts.h"

#include <cstdio>

#include "px_version.h"

namespace px::ui {

std::string WindowTitle() {
  constexpr const char* kTitleFormat = "Pemberlux 字符串字典工具 %s";
  char title[128];
  std::snprintf(title, sizeof title, kTitleFormat, "Ver." PXDICT_VERSION);
  return title;
}

}  // namespace px::ui
