#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "dict/output_file.h"
#include "os/system.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary file behind.
  px::InstallTemporaryFileCleanup();
  px::os::PrepareStandardStreams();
  std::string refused;
  std::vector<std::string> words = px::os::CommandLineArguments(argc, argv, &refused);
  if (!refused.empty()) {
    // Read as something else, the text would reach the function changed.
    std::cerr << "pxdict: " << refused << "; nothing was run\n";
    return px::cli::kExitUsage;
  }
  if (!words.empty()) words.erase(words.begin());
  return px::cli::RunCommandLine(words, std::cout, std::cerr);
}
