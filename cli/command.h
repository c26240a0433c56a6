#pragma once
// One class per pxdict command, all in one registry.

#include <memory>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace px::cli {

class Command {
 public:
  virtual ~Command() = default;
  virtual std::string_view Name() const = 0;
  virtual std::string_view Usage() const = 0;  // the line shown in the usage text
  // args are the words after the command's name.
  virtual int Execute(std::span<const std::string> args, std::ostream& out, std::ostream& err) = 0;
};

std::unique_ptr<Command> MakeListCommand();
std::unique_ptr<Command> MakeHelpCommand();
std::unique_ptr<Command> MakeRunCommand();

const std::vector<std::unique_ptr<Command>>& Commands();
Command* FindCommand(std::string_view name);
void PrintUsage(std::ostream& stream);

}  // namespace px::cli
