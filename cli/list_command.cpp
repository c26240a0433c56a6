/*
 * Prints the function catalogue for the user, one line per row with the number, a space and the
 * title; Define registers no options, and the run always ends with the completed status.
 */
#include <CLI/CLI.hpp>

#include "catalogue/catalogue.h"
#include "cli/command.h"
#include "cli/exit_status.h"

namespace px::cli {
namespace {

class ListCommand : public Command {
 public:
  std::string_view Name() const override { return "list"; }
  std::vector<std::string_view> Usage() const override { return {"list"}; }
  void Define(CLI::App&) override {}
  int Execute(std::ostream& out, std::ostream&) override {
    for (const DictFunction& row : FunctionCatalogue()) out << row.number << ' ' << row.title << '\n';
    return kExitCompleted;
  }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace px::cli
