#include "catalogue/execute.h"

#include <system_error>

#include "catalogue/catalogue.h"

namespace px {

void WaitForWorker(JobContext& context) {
  // A finished run's last call to its front end is the unlock, so joining
  // it here never waits on the front end.
  if (context.worker.joinable()) context.worker.join();
}

bool Execute(JobContext& context, int index) {
  WaitForWorker(context);
  auto catalogue = FunctionCatalogue();
  if (index < 0 || index >= static_cast<int>(catalogue.size())) return false;
  context.outcome = RunOutcome::None;
  try {
    const DictFunction& row = catalogue[static_cast<size_t>(index)];
    context.worker = std::thread([&row, &context] { RunFunction(row, context); });
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

}  // namespace px
