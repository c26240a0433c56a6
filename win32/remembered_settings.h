#pragma once
// What the dialog remembers between sessions (ui/remembered.h), kept on
// Windows in a UTF-8 ini file in the user's roaming profile:
// %APPDATA%\<organization>\PX_StringDict_Tools.ini. A file rather than the
// registry, so that it goes with the profile and a test can point %APPDATA%
// at a folder of its own.

#include <string>

#include "ui/remembered.h"

namespace px::win32 {

// The file's full path; empty when the profile's folder is unknown.
std::wstring RememberedFile();

px::ui::Remembered LoadRemembered();
// Replaces the file as a whole (written beside it, then renamed over it);
// nothing is kept when that fails, which the dialog may ignore.
bool SaveRemembered(const px::ui::Remembered& remembered);

}  // namespace px::win32
