#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "dict/output_file.h"
#include "os/system.h"
#include "px_version.h"

int main(int argc, char** argv) {
  using namespace px::cli;
  namespace os = px::os;
  // An interrupted run leaves no temporary file behind.
  px::InstallTemporaryFileCleanup();
  os::PrepareStandardStreams();
  std::vector<std::string> words = os::CommandLineArguments(argc, argv);
  if (!words.empty()) words.erase(words.begin());
  if (words.empty()) {
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  if (words[0] == "--help" || words[0] == "-h") {
    PrintUsage(std::cout);
    return kExitCompleted;
  }
  if (words[0] == "--version") {
    std::cout << "pxdict " PXDICT_VERSION "\n";
    return kExitCompleted;
  }
  Command* command = FindCommand(words[0]);
  if (command == nullptr) {
    std::cerr << "pxdict: unknown command '" << words[0] << "'\n";
    PrintUsage(std::cerr);
    return kExitUsage;
  }
  std::vector<std::string> args(words.begin() + 1, words.end());
  return command->Execute(args, std::cout, std::cerr);
}
