#pragma once
// LibreOffice Calc is the real client of the workbooks. Its tests skip on a
// machine without it, but fail under CI (CI=true), where a skip would let
// the suite pass without ever asking it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#define PX_REQUIRE_SOFFICE()                                                                       \
  do {                                                                                             \
    if (std::system("command -v soffice >/dev/null 2>&1") != 0) {                                  \
      const char* ci = std::getenv("CI");                                                          \
      if (ci != nullptr && std::strcmp(ci, "true") == 0)                                           \
        FAIL() << "soffice (LibreOffice Calc) is missing under CI; scripts/setup.sh installs it";  \
      GTEST_SKIP() << "soffice (LibreOffice Calc) is not installed; scripts/setup.sh installs it"; \
    }                                                                                              \
  } while (0)
