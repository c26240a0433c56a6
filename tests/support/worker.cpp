/*
 * Looks a function up by number and runs it; an unknown number fails the test without running
 * anything.
 */
#include "tests/support/worker.h"

#include <gtest/gtest.h>

#include "catalogue/catalogue.h"

namespace px::test {

void RunNow(Worker worker, JobContext& context) {
  const DictFunction* row = FindFunctionByNumber(worker.number);
  ASSERT_NE(row, nullptr) << worker.number;
  RunFunction(*row, context);
}

}  // namespace px::test
