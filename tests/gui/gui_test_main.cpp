#include <QApplication>

#include "tests/gui/gui_tests.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  using namespace px::ui::test;
  int failed = 0;
  for (auto run :
       {RunDialogLayoutTest, RunMainDialogTest, RunFunctionRunTest, RunDialogPortTest, RunFileDialogSetupTest})
    failed += run(argc, argv) != 0 ? 1 : 0;
  return failed == 0 ? 0 : 1;
}
