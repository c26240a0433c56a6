/*
 * Tells the user, in a warning that carries the function's catalogue number, that the function
 * cannot be run, and records that outcome.
 */
#include "runner/not_available.h"

#include <string>

#include "dict/format.h"
#include "runner/catalogue.h"
#include "runner/run_frame.h"

namespace px {

uint32_t RunNotAvailable(JobContext* context) {
  if (context == nullptr || context->dialog == nullptr) return 0;
  auto catalogue = FunctionCatalogue();
  std::string number = context->functionIndex >= 0 && context->functionIndex < static_cast<int>(catalogue.size())
                           ? std::string(catalogue[static_cast<size_t>(context->functionIndex)].number)
                           : std::string("??");
  RunFrame frame(*context, kAlwaysLocked);
  frame.Port().ShowMessage(text::kCaptionNotice, MessageIcon::Warning, Format(text::kNotAvailable, number.c_str()));
  context->outcome = RunOutcome::NotAvailable;
  return 1;
}

}  // namespace px
