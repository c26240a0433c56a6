#include "cli/command.h"

namespace px::cli {

const std::vector<std::unique_ptr<Command>>& Commands() {
  static const std::vector<std::unique_ptr<Command>> commands = [] {
    std::vector<std::unique_ptr<Command>> all;
    all.push_back(MakeListCommand());
    all.push_back(MakeHelpCommand());
    all.push_back(MakeRunCommand());
    return all;
  }();
  return commands;
}

Command* FindCommand(std::string_view name) {
  for (const auto& command : Commands())
    if (command->Name() == name) return command.get();
  return nullptr;
}

void PrintUsage(std::ostream& stream) {
  stream << "usage:\n";
  for (const auto& command : Commands()) stream << "  pxdict " << command->Usage() << "\n";
  stream << "  pxdict --version\n";
}

}  // namespace px::cli
