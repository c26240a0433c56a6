#include "app/application.h"
#include "app/platform_start.h"
#include "dict/output_file.h"

#include <optional>

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary file behind.
  px::InstallTemporaryFileCleanup();
  std::optional<px::ui::PlatformStartGuard> starting(std::in_place);
  CPX_StringDict_ToolsApp app(argc, argv);
  starting.reset();
  return app.InitInstance();
}
