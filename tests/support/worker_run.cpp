/*
 * Ties a temporary folder, a scripted port and a job context into one run. The source file must be
 * written before the run, and the output is read back through the dictionary loader.
 */
#include "tests/support/worker_run.h"

#include <gtest/gtest.h>

#include "dict/string_dict.h"

namespace px::test {

// Both paths need dir, which is declared ahead of them and so built first.
WorkerRun::WorkerRun() : source(dir.File("source.txt")), output(dir.File("output.txt")) {
  port.dict01 = source;
  port.savePath = output;
  context.port = &port;
}

void WorkerRun::Run(Worker worker, const std::vector<Entry>& entries, const std::string& dict02) {
  WriteFileBytes(source, DictBytes(entries));
  port.dict02 = dict02;
  Run(worker);
}

void WorkerRun::Run(Worker worker) { RunNow(worker, context); }

std::string WorkerRun::OutputBytes() const { return ReadFileBytes(output); }

std::vector<Entry> WorkerRun::OutputEntries() const {
  PXCStringDict dict;
  std::vector<Entry> entries;
  // A missing or unreadable output gives an empty list, just like a dictionary without entries.
  if (dict.LoadFromTXTFileA(output.c_str()) == 0) return entries;
  for (uint32_t i = 0; i < dict.Count(); ++i) {
    const StringDictRes& res = dict[i];
    entries.push_back({std::string(res.eng, res.engLength), std::string(res.chi, res.chiLength),
                       std::string(res.remark00, res.remark00Length)});
  }
  return entries;
}

}  // namespace px::test
