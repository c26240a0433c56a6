#pragma once
// Runs a program as a user would from a shell, for end-to-end tests.

#include <string>
#include <vector>

namespace px::test {

struct ProgramResult {
  int status = -1;  // the exit status; -1 when it did not exit normally
  std::string out;
  std::string err;
};

// Runs `program` with `args` in folder `cwd`, standard input from the null
// device, standard output and error captured through files in `cwd`. On
// Windows the program gets no console (the null device is none either), and
// the arguments travel as UTF-16.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& cwd);

}  // namespace px::test
