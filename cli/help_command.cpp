/*
 * Prints the help text of one catalogue row, looked up by the number the user typed, or the
 * general usage when no number is given. Define has to run before Execute, which asks the option
 * whether it was used.
 */
#include <CLI/CLI.hpp>

#include "catalogue/catalogue.h"
#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/terminal_text.h"

namespace px::cli {
namespace {

class HelpCommand : public Command {
 public:
  std::string_view Name() const override { return "help"; }
  std::vector<std::string_view> Usage() const override { return {"help NN"}; }
  void Define(CLI::App& subcommand) override { numberOption_ = subcommand.add_option("NN", number_); }
  int Execute(std::ostream& out, std::ostream& err) override {
    if (numberOption_->count() == 0) {
      PrintUsage(out);
      return kExitCompleted;
    }
    const DictFunction* row = FindFunction(number_);
    if (row == nullptr) {
      err << "pxdict help: unknown function '" << number_ << "' (see pxdict list)\n";
      return kExitUsage;
    }
    std::string text = ToTerminalText(row->help);
    // Some rows, such as "10", end their text without a line break; this keeps the shell prompt
    // off the last line.
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    out << text;
    return kExitCompleted;
  }

 private:
  std::string number_;
  CLI::Option* numberOption_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeHelpCommand() { return std::make_unique<HelpCommand>(); }

}  // namespace px::cli
