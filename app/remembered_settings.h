#pragma once
// What the dialog remembers between sessions (ui/remembered.h), kept with
// QSettings under the framework's key.

#include "ui/remembered.h"

namespace px::ui {

Remembered LoadRemembered();
void SaveRemembered(const Remembered& remembered);

}  // namespace px::ui
