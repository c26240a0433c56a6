#include <QApplication>
#include <QSettings>
#include <QTemporaryDir>

#include "tests/gui/gui_tests.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // What the dialog remembers goes to a folder of the run's own, never to
  // the user's settings.
  QTemporaryDir settings;
  if (!settings.isValid()) return 1;
  QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
  using namespace px::ui::test;
  int failed = 0;
  for (auto run : {RunDialogLayoutTest, RunMainDialogTest, RunFunctionRunTest, RunDialogPortTest,
                   RunFileDialogSetupTest, RunDialogGuidanceTest})
    failed += run(argc, argv) != 0 ? 1 : 0;
  return failed == 0 ? 0 : 1;
}
