// PX_StringDict_Tools.exe: the main dialog on Windows.
#include <windows.h>

#include <commctrl.h>
#include <shellapi.h>

#include <string>

#include "win32/main_dialog.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES | ICC_PROGRESS_CLASS};
  InitCommonControlsEx(&controls);

  // A file opened with the program (or dropped on its icon) comes as the
  // first argument and fills edit 1000.
  std::wstring dict01;
  int argc = 0;
  if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc)) {
    if (argc > 1) dict01 = argv[1];
    LocalFree(argv);
  }
  px::win32::MainDialog dialog(instance);
  return dialog.Run(dict01);
}
