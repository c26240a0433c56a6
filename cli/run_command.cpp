#include <cstdio>

#include "cli/command.h"
#include "cli/exit_status.h"
#include "cli/terminal_port.h"
#include "catalogue/catalogue.h"
#include "catalogue/execute.h"
#include "runner/job_context.h"

namespace px::cli {
namespace {

int StatusOf(RunOutcome outcome) {
  switch (outcome) {
    case RunOutcome::Completed: return kExitCompleted;
    case RunOutcome::Declined: return kExitDeclined;
    case RunOutcome::Failed:
    case RunOutcome::None: break;
  }
  return kExitFailed;
}

class RunCommand : public Command {
 public:
  std::string_view Name() const override { return "run"; }
  std::string_view Usage() const override {
    return "run NN --dict01 PATH [--dict02 TEXT] [--output PATH] [--yes]";
  }

  int Execute(std::span<const std::string> args, std::ostream&, std::ostream& err) override {
    if (args.empty()) return UsageError(err, "expects a function number");
    const DictFunction* row = FindFunctionByNumber(args[0]);
    if (row == nullptr) return UsageError(err, "unknown function '" + args[0] + "' (see pxdict list)");

    RunOptions options;
    bool haveDict01 = false;
    for (size_t i = 1; i < args.size(); ++i) {
      const std::string& word = args[i];
      if (word == "--yes") {
        options.yes = true;
        continue;
      }
      if (word != "--dict01" && word != "--dict02" && word != "--output")
        return UsageError(err, "unknown option '" + word + "'");
      if (i + 1 >= args.size()) return UsageError(err, "option " + word + " needs a value");
      const std::string& value = args[++i];
      if (word == "--dict01") {
        options.dict01 = value;
        haveDict01 = true;
      } else if (word == "--dict02") {
        options.dict02 = value;
      } else {
        options.output = value;
      }
    }
    if (!haveDict01) return UsageError(err, "--dict01 PATH is required");

    std::fflush(stdout);
    TerminalPort port(std::move(options), stdout, stderr, stdin);
    JobContext context;
    context.port = &port;
    if (!px::Execute(context, IndexOf(*row))) {
      std::fputs("[错误] 功能函数执行失败！\n", stderr);
      return kExitFailed;
    }
    WaitForWorker(context);
    std::fflush(stdout);
    return StatusOf(context.outcome.load());
  }

 private:
  int UsageError(std::ostream& err, const std::string& what) {
    err << "pxdict run: " << what << "\n";
    PrintUsage(err);
    return kExitUsage;
  }
};

}  // namespace

std::unique_ptr<Command> MakeRunCommand() { return std::make_unique<RunCommand>(); }

}  // namespace px::cli
