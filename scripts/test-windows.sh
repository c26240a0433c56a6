#!/usr/bin/env bash
# Cross-builds the core, pxdict and the test suite for Windows and runs the
# suite under Wine through ctest, with the project's own Wine prefix.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"

scripts/setup-windows.sh
scripts/build-windows.sh -DPXDICT_BUILD_TESTS=ON

# The outputs of pxdict on Linux are compared with those of pxdict.exe: the
# Linux pxdict and the dictionary generator come from a small native build.
scripts/build.sh build-host -DCMAKE_BUILD_TYPE=Release -DPXDICT_BUILD_GUI=OFF -DPXDICT_BUILD_TESTS=OFF \
  -DPXDICT_WERROR=ON >/dev/null
cmake --build build-host --target pxdict pxdict_gen >/dev/null

export WINEPREFIX="$root/build-windows/wineprefix"
export WINEDEBUG=-all
# The prefix made, and the Wine server started apart from ctest's pipes
# (wine-run.sh starts it with `wineserver -p3`, kept 3 seconds after its
# last program): otherwise the first test starts it, and it holds them.
scripts/wine-run.sh cmd /c exit 0 >/dev/null 2>&1 || true

# A test is run a second time when it fails: under load a Wine program now
# and then dies as it starts (seen: a failure in 0.01 s with no output at
# all); a real fault fails both times.
PXDICT_HOST_BUILD="$root/build-host" \
  ctest --test-dir build-windows --output-on-failure --parallel "$(nproc)" --repeat until-pass:2
