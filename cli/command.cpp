#include "cli/command.h"

#include <CLI/CLI.hpp>
#include <algorithm>

#include "catalogue/catalogue.h"
#include "cli/exit_status.h"
#include "px_version.h"

namespace px::cli {

const std::vector<std::unique_ptr<Command>>& Commands() {
  // Built on first use and kept for the program's life. The list order is also the order of the
  // usage text. The lambda is needed because an initialiser list cannot hand over unique_ptrs.
  static const std::vector<std::unique_ptr<Command>> commands = [] {
    std::vector<std::unique_ptr<Command>> all;
    all.push_back(MakeListCommand());
    all.push_back(MakeHelpCommand());
    all.push_back(MakeRunCommand());
    return all;
  }();
  return commands;
}

void PrintUsage(std::ostream& stream) {
  stream << "usage:\n";
  for (const auto& command : Commands())
    for (std::string_view line : command->Usage()) stream << "  pxdict " << line << "\n";
  stream << "  pxdict --version\n";
}

const DictFunction* FindFunction(std::string_view word) {
  // No row has such a number, so the lookup yields nullptr.
  if (word.empty() || word.size() > 2) return FindFunctionByNumber(word);
  for (char c : word)
    if (c < '0' || c > '9') return nullptr;
  return FindFunctionByNumber(word.size() == 1 ? "0" + std::string(word) : std::string(word));
}

int RunCommandLine(const std::vector<std::string>& words, std::ostream& out, std::ostream& err) {
  if (words.empty()) {
    PrintUsage(err);
    return kExitUsage;
  }
  // The usage text is our own, the same bytes whatever CLI11's version.
  CLI::App app("", "pxdict");
  app.set_help_flag();
  bool help = false;
  bool version = false;
  app.add_flag("-h,--help", help);
  app.add_flag("--version", version);
  app.require_subcommand(0, 1);
  std::vector<std::pair<CLI::App*, Command*>> subcommands;
  for (const auto& command : Commands()) {
    CLI::App* subcommand = app.add_subcommand(std::string(command->Name()));
    subcommand->set_help_flag();
    command->Define(*subcommand);
    subcommands.emplace_back(subcommand, command.get());
  }
  // CLI11 would only say that the word was not expected.
  const auto named = [&](const auto& entry) { return entry.second->Name() == words[0]; };
  if (!words[0].starts_with('-') && std::none_of(subcommands.begin(), subcommands.end(), named)) {
    err << "pxdict: unknown command '" << words[0] << "'\n";
    PrintUsage(err);
    return kExitUsage;
  }
  try {
    // CLI11 reads "--dict02=" as the option with no value and then takes the
    // next word as its value; split there, "" is a value of its own.
    std::vector<std::string> reversed;  // as CLI11 takes them
    for (auto word = words.rbegin(); word != words.rend(); ++word) {
      if (word->starts_with("--") && word->size() > 3 && word->ends_with('=') && word->find('=') == word->size() - 1) {
        reversed.emplace_back();
        reversed.push_back(word->substr(0, word->size() - 1));
      } else {
        reversed.push_back(*word);
      }
    }
    app.parse(reversed);
  } catch (const CLI::ExtrasError&) {
    // CLI11 lists them last word first; the user typed them the other way.
    std::string where = "pxdict";
    std::vector<std::string> extras = app.remaining(false);
    for (const auto& [subcommand, command] : subcommands) {
      if (!subcommand->parsed()) continue;
      where += " " + std::string(command->Name());
      const std::vector<std::string> own = subcommand->remaining(false);
      extras.insert(extras.end(), own.begin(), own.end());
    }
    err << where << ": "
        << (extras.size() > 1 ? "The following arguments were not expected:"
                              : "The following argument was not expected:");
    for (const std::string& word : extras) err << " " << word;
    err << "\n";
    PrintUsage(err);
    return kExitUsage;
  } catch (const CLI::ParseError& error) {
    std::string where = "pxdict";
    for (const auto& [subcommand, command] : subcommands)
      if (subcommand->parsed()) where += " " + std::string(command->Name());
    err << where << ": " << error.what() << "\n";
    PrintUsage(err);
    return kExitUsage;
  }
  for (const auto& [subcommand, command] : subcommands)
    if (subcommand->parsed()) return command->Execute(out, err);
  if (version) {
    out << "pxdict " PXDICT_VERSION "\n";
    return kExitCompleted;
  }
  if (help) {
    PrintUsage(out);
    return kExitCompleted;
  }
  PrintUsage(err);
  return kExitUsage;
}

}  // namespace px::cli
