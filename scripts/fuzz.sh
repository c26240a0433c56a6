#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz and runs each one.
#   fuzz.sh [SECONDS]   fuzz each target for SECONDS (default: $FUZZ_SECONDS or 60)
# Each target first replays the inputs kept under tests/data/fuzz/<target>
# (inputs that once crashed it), then fuzzes from its corpus in
# build-fuzz/corpus/<target>, seeded with the test fixtures. A crash stops
# the script with a non-zero status and leaves the input in
# build-fuzz/artifacts/.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
seconds="${1:-${FUZZ_SECONDS:-60}}"
dir="${FUZZ_BUILD_DIR:-build-fuzz}"

scripts/build.sh "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DPXDICT_FUZZ=ON -DPXDICT_WERROR=ON -DPXDICT_BUILD_GUI=OFF -DPXDICT_BUILD_TESTS=OFF

# Seeds: every dictionary among the test fixtures. The run target reads a
# three-byte prefix first (function, parameter length), so its seeds get one
# that spreads them over the functions, with no parameter, and
# with the fixture itself as the parameter (or second dictionary).
seeds="$dir/seeds"
rm -rf "$seeds"
mkdir -p "$seeds/load_fuzzer" "$seeds/workbook_fuzzer" "$seeds/run_fuzzer" "$dir/artifacts"
n=0
while IFS= read -r -d '' fixture; do
  n=$((n + 1))
  cp "$fixture" "$seeds/load_fuzzer/$n"
  pick=$(printf %02x $((n % 128)))
  { printf "\\x$pick\\x00\\x00"; cat "$fixture"; } >"$seeds/run_fuzzer/$n"
  size=$(stat -c %s "$fixture")
  if [ "$size" -lt 65536 ]; then
    low=$(printf %02x $((size % 256))) high=$(printf %02x $((size / 256)))
    pick=$(printf %02x $((128 + n % 128)))
    { printf "\\x$pick\\x$low\\x$high"; cat "$fixture" "$fixture"; } >"$seeds/run_fuzzer/$n.two"
  fi
done < <(find tests/data -name '*.txt' -not -path 'tests/data/fuzz/*' -print0 | sort -z)

# The workbook targets' seeds: the workbook fixtures, and the hostile shapes
# that workbook_seeds makes (for run_fuzzer, prefixed to run function 43).
while IFS= read -r -d '' fixture; do
  cp "$fixture" "$seeds/workbook_fuzzer/"
done < <(find tests/data \( -name '*.xml' -o -name '*.xls' \) -not -path 'tests/data/fuzz/*' -print0 | sort -z)
"$dir/fuzz/workbook_seeds" "$seeds/workbook_fuzzer" "$seeds/run_fuzzer"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
for target in load_fuzzer workbook_fuzzer run_fuzzer; do
  kept="tests/data/fuzz/$target"
  if [ -d "$kept" ] && [ -n "$(ls -A "$kept")" ]; then
    echo "fuzz: $target replays $kept"
    "$dir/fuzz/$target" "$kept"/*
  fi
  corpus="$dir/corpus/$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  "$dir/fuzz/$target" -max_total_time="$seconds" -max_len=65536 -timeout=60 -rss_limit_mb=4096 \
    -artifact_prefix="$dir/artifacts/$target-" -print_final_stats=1 \
    "$corpus" "$seeds/$target"
done
