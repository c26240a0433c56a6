/*
 * Sets up temporary-file cleanup and the standard streams before it hands the arguments to the
 * command line, whose status becomes the exit code.
 */
#include <iostream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "dict/output_file.h"
#include "os/system.h"

int main(int argc, char** argv) {
  // An interrupted run leaves no temporary file behind.
  px::InstallTemporaryFileCleanup();
  px::os::PrepareStandardStreams();
  std::vector<std::string> words = px::os::CommandLineArguments(argc, argv);
  // The first word is the program's own name; erasing from an empty vector would be undefined.
  if (!words.empty()) words.erase(words.begin());
  return px::cli::RunCommandLine(words, std::cout, std::cerr);
}
