#!/usr/bin/env bash
# Benchmarks of the dictionary core. Every figure is a ratio against a
# baseline measured in this same run on this machine, so results carry over
# between machines; nothing here is an absolute time limit.
#
#   bench/run.sh BUILD_DIR
#
# Environment:
#   BENCH_BYTES   dictionary size in bytes (default 200000000; e.g. 20000000
#                 for a quick run)
#   BENCH_SEED    generator seed (default 1)
#   BENCH_RUNS    rounds per timed command, best kept (default 5)
#   BENCH_CACHE   where generated dictionaries are kept (default bench/.cache)
#   BENCH_STRICT  1: exit with status 1 when a ratio misses its target
#   BENCH_GROUPS  names of bench/groups/*.sh to run, space-separated, and
#                 "mechanisms" for bench/mechanisms.sh (default all)
#
# Needs /usr/bin/time (Debian package "time", installed by scripts/setup.sh) for
# the peak memory figure; without it that row reads n/a.
set -euo pipefail

if [[ $# -ne 1 ]]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
BUILD_DIR=$(cd "$1" && pwd)
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BYTES=${BENCH_BYTES:-200000000}
SEED=${BENCH_SEED:-1}
RUNS=${BENCH_RUNS:-5}
CACHE=${BENCH_CACHE:-$BENCH_DIR/.cache}
STRICT=${BENCH_STRICT:-0}

# Executables may sit in the subdirectory's build dir or in a shared bin dir.
find_exe() {
  local name=$1 sub=$2 candidate
  for candidate in "$BUILD_DIR/$sub/$name" "$BUILD_DIR/$name" "$BUILD_DIR/bin/$name"; do
    if [[ -x $candidate && -f $candidate ]]; then
      echo "$candidate"
      return 0
    fi
  done
  return 1
}

GEN=$(find_exe pxdict_gen bench) || { echo "error: pxdict_gen not built in $BUILD_DIR" >&2; exit 1; }
LOAD_BENCH=$(find_exe pxdict_load_bench bench) || LOAD_BENCH=
PXDICT=$(find_exe pxdict cli) || PXDICT=
IO_FLOOR=$(find_exe pxdict_io_floor bench) || { echo "warning: pxdict_io_floor not built; no I/O floors" >&2; IO_FLOOR=; }

TIME_BIN=/usr/bin/time
if [[ ! -x $TIME_BIN ]]; then
  echo "warning: $TIME_BIN is missing (Debian package 'time'; scripts/setup.sh installs it)," \
       "peak memory will not be measured" >&2
  TIME_BIN=
fi


# --- the dictionary ---------------------------------------------------------
# Keyed by size, seed and the generator's source, so a changed generator
# never reuses a stale file.
mkdir -p "$CACHE"
GEN_KEY=$(sha256sum "$BENCH_DIR/gen_dict.cpp" | cut -c1-12)
STEM="dict-$BYTES-s$SEED"
DICT="$CACHE/$STEM-$GEN_KEY.txt"
ENG_LINES="$CACHE/$STEM-$GEN_KEY.eng"
if [[ -s $DICT && -s $ENG_LINES ]]; then
  echo "dictionary: $DICT (cached)"
else
  rm -f "$CACHE/$STEM-"*.txt "$CACHE/$STEM-"*.eng
  echo "dictionary: generating $DICT"
  # Written under temporary names first so an interrupted run leaves no
  # half-written file to be reused.
  "$GEN" --bytes "$BYTES" --seed "$SEED" --eng-lines "$ENG_LINES.part" "$DICT.part"
  mv "$ENG_LINES.part" "$ENG_LINES"
  mv "$DICT.part" "$DICT"
fi
FILE_SIZE=$(stat -c %s "$DICT")

# Function 00 writes its results next to the dictionary; they must not
# outlive the run, even an interrupted one.
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pxdict-bench.XXXXXX")
remove_outputs() { rm -f "$DICT.repeat.txt" "$DICT.sort.txt"; }
trap 'remove_outputs; rm -rf "$WORK"' EXIT

# shellcheck source=bench/lib.sh
source "$BENCH_DIR/lib.sh"

FAILED=0
LOAD_RATIO=n/a
LOAD_FRESH_RATIO=n/a
F00_RATIO=n/a
F00_FLOOR_ROW="function 00 / I/O floor|n/a|1.5|-"
RSS_RATIO=n/a
ENTRIES=n/a

# --- load / read() ----------------------------------------------------------
if [[ -n $LOAD_BENCH ]]; then
  echo
  echo "== load"
  if out=$("$LOAD_BENCH" --rounds "$RUNS" "$DICT"); then
    echo "$out"
    LOAD_RATIO=$(sed -n 's|^load / read() touched = \([0-9.]*\).*|\1|p' <<<"$out")
    LOAD_FRESH_RATIO=$(sed -n 's|^load / read() fresh = \([0-9.]*\).*|\1|p' <<<"$out")
    [[ -n $LOAD_FRESH_RATIO ]] || LOAD_FRESH_RATIO=n/a
    ENTRIES=$(sed -n 's|^entries: \([0-9]*\).*|\1|p' <<<"$out")
    [[ -n $LOAD_RATIO ]] || { LOAD_RATIO=n/a; FAILED=1; }
  else
    echo "pxdict_load_bench failed" >&2
    FAILED=1
  fi
else
  echo "warning: pxdict_load_bench not built; skipping the load ratio" >&2
  FAILED=1
fi

# --- function 00 / sort -u, and its peak memory -----------------------------
if [[ -n $PXDICT ]]; then
  echo
  echo "== function 00 (best of $RUNS)"
  best_sort='' best_f00='' peak_rss='' f00_ok=1
  remove_outputs
  for ((round = 1; round <= RUNS; ++round)); do
    # Alternating the two commands spreads machine noise over both.
    if ! run_measured env LC_ALL=C sort -u "$ENG_LINES" -o /dev/null; then
      echo "sort -u failed:" >&2
      cat "$WORK/last.log" >&2
      f00_ok=0
      break
    fi
    sort_wall=$RUN_WALL
    best_sort=$(min_of "$best_sort" "$RUN_WALL")

    if ! run_measured "$PXDICT" run 00 --dict01 "$DICT" --yes; then
      echo "pxdict run 00 failed:" >&2
      tail -n 20 "$WORK/last.log" >&2
      remove_outputs
      f00_ok=0
      break
    fi
    if ((round == 1)); then
      F00_WRITES=
      for f in "$DICT.repeat.txt" "$DICT.sort.txt"; do
        if [[ -f $f ]]; then
          echo "  wrote $(basename "$f"): $(stat -c %s "$f") bytes"
          F00_WRITES+=${F00_WRITES:+,}$(stat -c %s "$f")
        else
          echo "  warning: $(basename "$f") was not written" >&2
        fi
      done
    fi
    remove_outputs
    best_f00=$(min_of "$best_f00" "$RUN_WALL")
    if [[ -n $RUN_RSS ]]; then
      peak_rss=$(awk -v a="$peak_rss" -v b="$RUN_RSS" 'BEGIN { print (a == "" || b > a) ? b : a }')
    fi
    echo "  round $round: sort -u ${sort_wall}s, function 00 ${RUN_WALL}s" \
         "${RUN_RSS:+(max RSS ${RUN_RSS} KB)}"
  done
  if ((f00_ok)); then
    F00_RATIO=$(ratio "$best_f00" "$best_sort")
    echo "  best: sort -u ${best_sort}s, function 00 ${best_f00}s"
    # Its floor row goes with the fixed rows at the end.
    floor_row "function 00" "$best_f00" "$F00_WRITES" "$DICT"
    F00_FLOOR_ROW=${SUMMARY_ROWS[-1]}
    unset 'SUMMARY_ROWS[-1]'
  else
    FAILED=1
  fi
  if ((f00_ok)) && [[ -n $peak_rss ]]; then
    RSS_RATIO=$(ratio "$((peak_rss * 1024))" "$FILE_SIZE")
    echo "  peak RSS: $peak_rss KB"
  fi
else
  echo "warning: pxdict (cli) not built; skipping function 00" >&2
  FAILED=1
fi

# --- the functions' groups ---------------------------------------------------
# Each script in bench/groups/ is sourced here. It finds $PXDICT, $GEN, $DICT,
# $FILE_SIZE, $WORK, $CACHE, $RUNS and $LOAD_ALONE (the best wall time of a
# pxdict run that loads $DICT and stops at the question: the process and the
# load alone), and adds its rows with bench_row / rss_row.
LOAD_ALONE=
if [[ -n $PXDICT ]]; then
  echo
  echo "== load alone through pxdict (best of $RUNS)"
  if best_of LOAD_ALONE "${UNTIL_QUESTION[@]}" "$PXDICT" run 00 --dict01 "$DICT"; then
    echo "  load alone: ${LOAD_ALONE}s"
  fi
fi
for group in "$BENCH_DIR"/groups/*.sh; do
  [[ -e $group ]] || continue
  [[ -n $LOAD_ALONE ]] || break
  if [[ -n ${BENCH_GROUPS:-} && " $BENCH_GROUPS " != *" $(basename "$group" .sh) "* ]]; then continue; fi
  echo
  echo "== $(basename "$group" .sh)"
  # shellcheck source=/dev/null
  source "$group"
done
if [[ -n $LOAD_ALONE && ( -z ${BENCH_GROUPS:-} || " $BENCH_GROUPS " == *" mechanisms "* ) ]]; then
  echo
  echo "== mechanisms"
  # shellcheck source=bench/mechanisms.sh
  source "$BENCH_DIR/mechanisms.sh"
fi

# --- summary ----------------------------------------------------------------
# The touched read() is the floor of any load; the fresh one is shown for
# comparison (it pays for new memory as the load does).
bench_ratio "load / read() touched" "$LOAD_RATIO" 3
bench_ratio "load / read() fresh" "$LOAD_FRESH_RATIO" -
# A large dictionary leaves the process's fixed costs less room.
if ((FILE_SIZE >= 100000000)); then F00_TARGET=0.9; else F00_TARGET=1.1; fi
bench_ratio "function 00 / sort -u" "$F00_RATIO" "$F00_TARGET"
SUMMARY_ROWS+=("$F00_FLOOR_ROW")
bench_ratio "peak RSS 00 / file size" "$RSS_RATIO" 1.5
# Group rows were added as the groups ran; show the fixed ones first.
SUMMARY_ROWS=("${SUMMARY_ROWS[@]: -5}" "${SUMMARY_ROWS[@]:0:${#SUMMARY_ROWS[@]}-5}")

echo
echo "dictionary: $FILE_SIZE bytes, $ENTRIES entries"
print_summary

if ((FAILED)); then exit 1; fi
if ((STRICT && MISSED)); then exit 1; fi
exit 0
