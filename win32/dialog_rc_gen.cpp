// Writes dialog template 102 as a DIALOGEX resource script, from the one
// description of the dialog that the Qt dialog is built from too. It runs on
// the build machine (the resource compiler needs the script before the
// Windows program exists): dialog_rc_gen OUTPUT.rc
#include <cstdio>
#include <string>

#include "ui/dialog_layout.h"

namespace {

struct Win32Control {
  const char* className;
  const char* style;
};

// The window class and styles of each kind, as the template gives them.
Win32Control Win32Of(px::ui::ControlKind kind) {
  switch (kind) {
    case px::ui::ControlKind::Edit:
      return {"Edit", "ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP"};
    case px::ui::ControlKind::Button:
      return {"Button", "BS_PUSHBUTTON | WS_TABSTOP"};
    case px::ui::ControlKind::ComboBox:
      return {"ComboBox", "CBS_DROPDOWNLIST | CBS_SORT | CBS_DISABLENOSCROLL | WS_VSCROLL | WS_TABSTOP"};
    case px::ui::ControlKind::LogBox:
      return {"Edit", "ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP"};
    case px::ui::ControlKind::ProgressBar:
      return {"msctls_progress32", "PBS_SMOOTH"};
  }
  return {"Static", "0"};
}

// A resource script's string: quotes doubled, the UTF-8 bytes as they are
// (the script declares code page 65001).
std::string Quoted(const char* text) {
  std::string out = "\"";
  for (const char* p = text; *p; ++p) out += *p == '"' ? std::string("\"\"") : std::string(1, *p);
  return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dialog_rc_gen OUTPUT.rc\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "wb");
  if (!out) {
    std::perror(argv[1]);
    return 1;
  }
  const px::ui::DialogTemplate& dialog = px::ui::MainDialogTemplate();
  std::fprintf(out, "// Written by win32/dialog_rc_gen.cpp from ui/dialog_layout.cpp; not to be edited.\n");
  std::fprintf(out, "#pragma code_page(65001)\n");
  std::fprintf(out, "LANGUAGE LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED\n");
  std::fprintf(out, "%d DIALOGEX 0, 0, %d, %d\n", dialog.id, dialog.width, dialog.height);
  // The template's frame, made resizable: its size is the least size, and
  // the window may be enlarged and maximised.
  std::fprintf(out,
               "STYLE DS_MODALFRAME | WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX"
               " | WS_MAXIMIZEBOX | WS_THICKFRAME\n");
  std::fprintf(out, "EXSTYLE WS_EX_APPWINDOW | WS_EX_ACCEPTFILES\n");
  std::fprintf(out, "CAPTION %s\n", Quoted(dialog.caption).c_str());
  std::fprintf(out, "FONT %d, %s, 0, 0, 0x1\n", dialog.fontPoints, Quoted(dialog.fontName).c_str());
  std::fprintf(out, "BEGIN\n");
  for (const px::ui::TemplateControl& item : dialog.controls) {
    const Win32Control win32 = Win32Of(item.kind);
    std::fprintf(out, "  CONTROL %s, %d, %s, %s, %d, %d, %d, %d\n", Quoted(item.text).c_str(), item.id,
                 Quoted(win32.className).c_str(), win32.style, item.x, item.y, item.width, item.height);
  }
  std::fprintf(out, "END\n");
  return std::fclose(out) == 0 ? 0 : 1;
}
