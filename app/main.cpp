#include "app/application.h"

int main(int argc, char** argv) {
  CPX_StringDict_ToolsApp app(argc, argv);
  return app.InitInstance();
}
