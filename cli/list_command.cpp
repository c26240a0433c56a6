#include "cli/command.h"
#include "cli/exit_status.h"
#include "catalogue/catalogue.h"

namespace px::cli {
namespace {

class ListCommand : public Command {
 public:
  std::string_view Name() const override { return "list"; }
  std::string_view Usage() const override { return "list"; }
  int Execute(std::span<const std::string> args, std::ostream& out, std::ostream& err) override {
    if (!args.empty()) {
      err << "pxdict list: takes no arguments\n";
      return kExitUsage;
    }
    for (const DictFunction& row : FunctionCatalogue()) out << row.number << ' ' << row.title << '\n';
    return kExitCompleted;
  }
};

}  // namespace

std::unique_ptr<Command> MakeListCommand() { return std::make_unique<ListCommand>(); }

}  // namespace px::cli
