#!/usr/bin/env bash
# Builds and runs the whole suite twice: a normal build with warnings as
# errors, then under AddressSanitizer and UndefinedBehaviorSanitizer; then a
# few seconds of each fuzzing target, so that one that no longer builds or
# crashes at once fails.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/check-format.sh

scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPXDICT_WERROR=ON -DPXDICT_BUILD_GUI=ON -DPXDICT_BUILD_TESTS=ON
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

scripts/build.sh build-asan -DCMAKE_BUILD_TYPE=Debug -DPXDICT_SANITIZE=ON -DPXDICT_BUILD_GUI=ON -DPXDICT_BUILD_TESTS=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)"

scripts/fuzz.sh "${FUZZ_SMOKE_SECONDS:-5}"
