#pragma once
// Every Qt Test class of the GUI tests, run one after another by one
// program so that they share one QApplication.

namespace px::ui::test {

int RunDialogLayoutTest(int argc, char** argv);
int RunMainDialogTest(int argc, char** argv);
int RunFunctionRunTest(int argc, char** argv);
int RunDialogPortTest(int argc, char** argv);
int RunFileDialogSetupTest(int argc, char** argv);
int RunDialogGuidanceTest(int argc, char** argv);

}  // namespace px::ui::test
