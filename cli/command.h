#pragma once
// One class per pxdict command, each a subcommand of one CLI11 parser.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace px {
struct DictFunction;
}

namespace px::cli {

class Command {
 public:
  virtual ~Command() = default;
  virtual std::string_view Name() const = 0;
  // Its lines of the usage text, each after "pxdict ".
  virtual std::vector<std::string_view> Usage() const = 0;
  // Declares its arguments and options on its subcommand; parsing fills them in.
  virtual void Define(CLI::App& subcommand) = 0;
  // Runs it once the whole command line is parsed.
  virtual int Execute(std::ostream& out, std::ostream& err) = 0;
};

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeHelpCommand();
std::unique_ptr<Command> MakeRunCommand();

const std::vector<std::unique_ptr<Command>>& Commands();
void PrintUsage(std::ostream& stream);

// The row of a function number as a user types it: "04", or "4" without the
// leading zero; nullptr when there is none.
const DictFunction* FindFunction(std::string_view word);

// Parses the words after the program's name, runs the command they name and
// returns the exit status.
int RunCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err);

}  // namespace px::cli
