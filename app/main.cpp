#include "app/application.h"
#include "dict/output_file.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary file behind.
  px::InstallTemporaryFileCleanup();
  CPX_StringDict_ToolsApp app(argc, argv);
  return app.InitInstance();
}
