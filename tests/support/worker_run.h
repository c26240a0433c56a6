#pragma once
// One run of a worker on a small dictionary, answered Yes and saved to a
// fresh file, with what it wrote read back.

#include <string>
#include <vector>

#include "catalogue/catalogue.h"
#include "runner/job_context.h"
#include "tests/support/dict_fixture.h"
#include "tests/support/scripted_port.h"
#include "tests/support/temp_dir.h"
#include "tests/support/worker.h"

namespace px::test {

struct WorkerRun {
  WorkerRun();
  // Writes `entries` as dictionary 01, puts `dict02` in edit 1003 and runs
  // `worker`; the worker must return 1.
  void Run(Worker worker, const std::vector<Entry>& entries, const std::string& dict02 = "");
  // The same with dictionary 01's file as it stands.
  void Run(Worker worker);
  // The output file's bytes and its entries as read back.
  std::string OutputBytes() const;
  std::vector<Entry> OutputEntries() const;

  TempDir dir;
  std::string source;
  std::string output;
  ScriptedPort port;
  JobContext context;
};

}  // namespace px::test
