#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/terminal_text.h"
#include "catalogue/catalogue.h"

namespace px::cli {
namespace {

class HelpCommand : public Command {
 public:
  std::string_view Name() const override { return "help"; }
  std::string_view Usage() const override { return "help NN"; }
  int Execute(std::span<const std::string> args, std::ostream& out, std::ostream& err) override {
    if (args.empty()) {
      PrintUsage(out);
      return kExitCompleted;
    }
    if (args.size() != 1) {
      err << "pxdict help: expects one function number\n";
      return kExitUsage;
    }
    const DictFunction* row = FindFunctionByNumber(args[0]);
    if (row == nullptr) {
      err << "pxdict help: unknown function '" << args[0] << "' (see pxdict list)\n";
      return kExitUsage;
    }
    std::string text = ToTerminalText(row->help);
    if (text.empty() || text.back() != '\n') text.push_back('\n');
    out << text;
    return kExitCompleted;
  }
};

}  // namespace

std::unique_ptr<Command> MakeHelpCommand() { return std::make_unique<HelpCommand>(); }

}  // namespace px::cli
