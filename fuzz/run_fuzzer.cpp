// Fuzzes every function of the catalogue through the scripted port: a
// fuzzed dictionary 01 and a fuzzed text for edit 1003, the answer Yes,
// outputs in a scratch folder. A new catalogue row joins the fuzzing as it
// is added.
//
// Input: byte 0 picks the function among the catalogue's rows (its low seven
// bits) and whether edit 1003 names a file holding the parameter bytes, as a
// second dictionary, or holds those bytes as its text (its top bit); bytes
// 1 and 2 give the parameter's length (little endian); the parameter
// follows, and the rest is dictionary 01.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "fuzz/fuzz_files.h"
#include "runner/job_context.h"
#include "tests/support/scripted_port.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<const px::DictFunction*> CatalogueRows() {
  std::vector<const px::DictFunction*> rows;
  for (const px::DictFunction& row : px::FunctionCatalogue()) rows.push_back(&row);
  return rows;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::vector<const px::DictFunction*> rows = CatalogueRows();
  if (size < 3 || rows.empty()) return 0;
  const px::DictFunction& row = *rows[(data[0] & 0x7F) % rows.size()];
  const bool parameterIsFile = (data[0] & 0x80) != 0;
  size_t parameterLength = data[1] | (size_t{data[2]} << 8);
  if (parameterLength > size - 3) parameterLength = size - 3;
  const char* parameter = reinterpret_cast<const char*>(data + 3);
  const uint8_t* dict01 = data + 3 + parameterLength;

  px::test::ScriptedPort port;
  port.dict01 = px::fuzz::WriteScratchFile("dict01.txt", dict01, size - 3 - parameterLength);
  port.dict02 = parameterIsFile ? px::fuzz::WriteScratchFile("dict02.txt", parameter, parameterLength)
                                : std::string(parameter, parameterLength);
  port.answerYes = true;
  port.savePath = px::fuzz::ScratchDir() + "/output.txt";
  px::JobContext context;
  context.port = &port;
  px::RunFunction(row, context);

  // Every run ends unlocked with the bar hidden, and with an outcome that
  // agrees with its messages.
  const px::RunOutcome outcome = context.outcome.load();
  Check(outcome == px::RunOutcome::Completed || outcome == px::RunOutcome::Failed);
  Check(port.disabled == 0);
  Check(!port.progressVisible);
  const bool failed = !port.MessagesWithCaption("错误").empty() || !port.MessagesWithCaption("提示").empty();
  Check(failed == (outcome == px::RunOutcome::Failed));
  Check(port.MessagesWithCaption("信息").empty() == (outcome != px::RunOutcome::Completed));

  // Nothing half-written is left behind.
  for (const std::string& name : px::fuzz::ClearScratchDir()) Check(name.rfind(".pxtmp", 0) != 0);
  return 0;
}
