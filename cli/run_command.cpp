#include <CLI/CLI.hpp>
#include <cstdio>
#include <iomanip>
#include <sstream>

#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/terminal_port.h"
#include "cli/terminal_text.h"
#include "runner/job.h"
#include "runner/job_context.h"

namespace px::cli {
namespace {

// None counts as a failure: a run that ends without having set an outcome must not look like a
// success.
int StatusOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed:
      return kExitCompleted;
    case RunOutcome::Declined:
      return kExitDeclined;
    case RunOutcome::Failed:
    case RunOutcome::None:
      break;
  }
  return kExitFailed;
}

// What a function takes in edit 1003's place, and where its output goes: its
// JobSpec says both, so that a new row needs no line here.
using Second = Dict02Role;

// The defaults describe a row without a job. Otherwise spec points into the row's job and is not
// owned here.
struct Needs {
  Second dict02 = Second::None;
  bool output = false;  // through the save dialog, so --output must name it
  const JobSpec* spec = nullptr;
};

Needs NeedsOf(const DictFunction& row) {
  Needs needs;
  if (row.job == nullptr) return needs;
  needs.spec = &row.job->spec;
  needs.dict02 = row.job->spec.dict02;
  needs.output = row.job->spec.output != OutputKind::DerivedNames;
  return needs;
}

// Brackets mark what may be left out, so only the optional dictionary gets them; a row without a
// job ends up with --dict01 and the two flags.
std::string UsageLine(const DictFunction& row, const Needs& needs) {
  std::string line = "usage: pxdict run " + std::string(row.number) + " --dict01 PATH";
  switch (needs.dict02) {
    case Second::None:
      break;
    case Second::Dictionary:
      line += " --dict02 PATH";
      break;
    case Second::OptionalDictionary:
      line += " [--dict02 PATH]";
      break;
    case Second::Parameter:
      line += " --dict02 TEXT";
      break;
  }
  if (needs.output) line += " --output PATH";
  return line + " [--yes] [--quiet]\n";
}

// Pads the option to 15 columns so the descriptions line up: "--dict01 PATH" has 13 characters and
// gets two spaces. A longer option is not cut, but would run into its description.
std::string OptionLine(std::string_view option, std::string_view what) {
  std::ostringstream line;
  line << "  " << std::left << std::setw(15) << option << what << "\n";
  return line.str();
}

// `pxdict run NN --help`: the help text, then what the run needs.
void PrintFunctionHelp(const DictFunction& row, const Needs& needs, std::ostream& out) {
  std::string text = ToTerminalText(row.help);
  if (text.empty() || text.back() != '\n') text.push_back('\n');
  out << text << "\n" << UsageLine(row, needs);
  std::string dict01 = "dictionary 01";
  if (!row.dict01Filter.patterns.empty()) dict01 += " (" + std::string(row.dict01Filter.patterns) + ")";
  out << OptionLine("--dict01 PATH", dict01);
  switch (needs.dict02) {
    case Second::None:
      break;
    case Second::Dictionary:
      out << OptionLine("--dict02 PATH", "dictionary 02");
      break;
    case Second::OptionalDictionary:
      out << OptionLine("--dict02 PATH", "dictionary 02, read when given");
      break;
    case Second::Parameter:
      out << OptionLine("--dict02 TEXT", "its parameter, in dictionary 02's place (see above)");
      break;
  }
  if (needs.output) {
    out << OptionLine("--output PATH",
                      "the file it writes (" + std::string(needs.spec->saveDialog.filter.patterns) + ")");
    if (needs.spec->besideOutput != nullptr)
      out << "  (and beside it PATH" << needs.spec->besideOutput << ", PATH being --output's)\n";
  } else if (needs.spec != nullptr) {
    std::string names;
    for (const char* suffix : needs.spec->derivedOutputs)
      if (suffix != nullptr) names += (names.empty() ? "PATH" : " and PATH") + std::string(suffix);
    out << "  (no --output: it writes " << names << ", PATH being --dict01's)\n";
  }
  out << OptionLine("--yes", "answers Yes to its question");
  out << OptionLine("--quiet", "prints only the summary line and the messages");
}

class RunCommand : public Command {
 public:
  std::string_view Name() const override { return "run"; }
  std::vector<std::string_view> Usage() const override {
    return {"run NN --dict01 PATH [--dict02 TEXT] [--output PATH] [--yes] [--quiet]", "run NN --help"};
  }

  // Binds the options to members, so this object must outlive the parse. None is marked as
  // required: --help has to work without them, and CheckNeeds reports what a particular function
  // lacks.
  void Define(CLI::App& subcommand) override {
    number_ = subcommand.add_option("NN", numberText_);
    dict01_ = subcommand.add_option("--dict01", options_.dict01);
    dict02_ = subcommand.add_option("--dict02", options_.dict02);
    output_ = subcommand.add_option("--output", outputText_);
    subcommand.add_flag("--yes", options_.yes);
    subcommand.add_flag("--quiet", options_.quiet);
    subcommand.add_flag("-h,--help", help_);
  }

  int Execute(std::ostream& out, std::ostream& err) override {
    // Without a number, --help shows the general usage and succeeds; a bare "run" is a usage
    // error.
    if (number_->count() == 0) {
      if (help_) {
        PrintUsage(out);
        return kExitCompleted;
      }
      return UsageError(err, "expects a function number");
    }
    const DictFunction* row = FindFunction(numberText_);
    if (row == nullptr) return UsageError(err, "unknown function '" + numberText_ + "' (see pxdict list)");
    const Needs needs = NeedsOf(*row);
    // Help comes before CheckNeeds, so that "run NN --help" works with no other option given.
    if (help_) {
      PrintFunctionHelp(*row, needs, out);
      return kExitCompleted;
    }
    if (int status = CheckNeeds(*row, needs, err); status != kExitCompleted) return status;
    // output stays empty unless the option was given; ChooseSavePath passes that on as no path
    // chosen.
    if (output_->count() != 0) options_.output = outputText_;

    // The port writes through C streams, while out is a C++ stream: flushing both first keeps
    // earlier text ahead of the log.
    out.flush();
    std::fflush(stdout);
    // Moves options_ away, so nothing below may read it.
    TerminalPort port(std::move(options_), stdout, stderr, stdin);
    JobContext context;
    // The context only borrows the port, a local of this method, so the worker must be done with
    // it before this method returns.
    context.port = &port;
    // The px:: is needed: a plain Execute would find this member function instead. When the call
    // returns false, neither the wait nor the outcome is reached.
    if (!px::Execute(context, IndexOf(*row))) {
      std::fputs("[错误] 功能函数执行失败！\n", stderr);
      return kExitFailed;
    }
    // The outcome is read only after the worker has ended; read earlier, it might not be the final
    // one.
    WaitForWorker(context);
    std::fflush(stdout);
    return StatusOf(context.outcome.load());
  }

 private:
  // Each option the run cannot go without, named with what it is for; caught
  // here rather than as a cancelled save dialog or a folder taken for a file.
  int CheckNeeds(const DictFunction& row, const Needs& needs, std::ostream& err) {
    const std::string number(row.number);
    std::vector<std::string> missing;
    if (dict01_->count() == 0)
      missing.push_back("--dict01 PATH is missing: dictionary 01, which function " + number + " reads");
    if (dict02_->count() == 0 && needs.dict02 == Second::Dictionary)
      missing.push_back("--dict02 PATH is missing: dictionary 02, which function " + number + " reads");
    if (dict02_->count() == 0 && needs.dict02 == Second::Parameter)
      missing.push_back("--dict02 TEXT is missing: the parameter of function " + number + ", in dictionary 02's place");
    if (output_->count() == 0 && needs.output)
      missing.push_back("--output PATH is missing: the file that function " + number + " writes");
    // An empty name would be taken as the save dialog cancelled.
    if (output_->count() != 0 && outputText_.empty())
      missing.push_back("--output PATH is empty: it names the file that function " + number + " writes");
    if (missing.empty()) return kExitCompleted;
    for (const std::string& line : missing) err << "pxdict run " << number << ": " << line << "\n";
    err << UsageLine(row, needs);
    return kExitUsage;
  }

  int UsageError(std::ostream& err, const std::string& what) {
    err << "pxdict run: " << what << "\n";
    PrintUsage(err);
    return kExitUsage;
  }

  RunOptions options_;
  std::string numberText_;
  std::string outputText_;
  bool help_ = false;
  CLI::Option* number_ = nullptr;
  CLI::Option* dict01_ = nullptr;
  CLI::Option* dict02_ = nullptr;
  CLI::Option* output_ = nullptr;
};

}  // namespace

std::unique_ptr<Command> MakeRunCommand() { return std::make_unique<RunCommand>(); }

}  // namespace px::cli
