# Functions 46, 47 and 48 on the benchmark dictionary, each timed against
# the same run's loads of its dictionaries (the run stopped at its
# question). They write what they read, with a lookup by number or ENG at
# most, so each should take at most three times the loads. Sourced by
# bench/run.sh; see there for the variables it finds.

SJ_DIR="$WORK/split_join"
mkdir -p "$SJ_DIR"

# sj_case LABEL TARGET RSS_BYTES FUNCTION ARGS...: the function with --yes
# against the same command stopping at its question, and against its I/O
# floor (the files after --dict01 and --dict02 read, the output written, or
# 47's parts, whose names it derives from the output's).
sj_case() {
  local label=$1 target=$2 bytes=$3 loads='' run='' previous='' arg output='' inputs=() written
  shift 3
  local args=(run "$@")
  for arg in "$@"; do
    [[ $previous == --dict0[12] && -f $arg ]] && inputs+=("$arg")
    [[ $previous == --output ]] && output=$arg
    previous=$arg
  done
  local floor_label="function $1"
  [[ $label == *")" ]] && floor_label+=" (${label##*(}"
  if best_of_pair loads run "${UNTIL_QUESTION[@]}" "$PXDICT" "${args[@]}" -- "$PXDICT" "${args[@]}" --yes; then
    echo "  $1: ${run}s, loads ${loads}s ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
    bench_row "$label" "$run" "$loads" "$target"
    if [[ -f $output ]]; then
      written=$(stat -c %s "$output")
    else
      written=$(stat -c %s "${output%.txt}".*.txt 2>/dev/null | paste -sd,)
    fi
    floor_row "$floor_label" "$run" "$written" "${inputs[@]}"
    rss_row "peak RSS $1 / dictionaries read" "$BEST_RSS" "$bytes" 3
  else
    bench_ratio "$label" n/a "$target"
    bench_ratio "$floor_label / I/O floor" n/a 1.5
  fi
}

# Three parts, then the first two joined: the whole dictionary joined with
# anything, or merged into with its own header, would pass the load limit.
SJ_COUNT=$(LC_ALL=C grep -c '^kqmrt_res_No\.' "$DICT" || true)
SJ_PART=$(((${SJ_COUNT:-3} + 2) / 3))
sj_case "47 / load (3 parts)" 3 "$FILE_SIZE" 47 --dict01 "$DICT" --dict02 "$SJ_PART" --output "$SJ_DIR/part.txt"
sj_case "48 / loads of both (2 parts)" 3 $((FILE_SIZE * 2 / 3)) 48 --dict01 "$SJ_DIR/part.01.txt" \
  --dict02 "$SJ_DIR/part.02.txt" --output "$SJ_DIR/two.txt"
rm -f "$SJ_DIR"/part.*.txt

# 46 on those two thirds: the reviewed entries are function 44's output,
# every one numbered; then the same dictionary again, every entry found by
# its ENG.
if [[ -f $SJ_DIR/two.txt ]]; then
  SJ_SIZE=$(stat -c %s "$SJ_DIR/two.txt")
  "$PXDICT" run 44 --dict01 "$SJ_DIR/two.txt" --output "$SJ_DIR/reviewed.txt" --yes </dev/null >/dev/null 2>&1 || FAILED=1
  cp "$SJ_DIR/two.txt" "$SJ_DIR/again.txt"
  SJ_REVIEWED_SIZE=$(stat -c %s "$SJ_DIR/reviewed.txt" 2>/dev/null || echo 0)
  sj_case "46 / loads of both (44's output)" 3 $((SJ_SIZE + SJ_REVIEWED_SIZE)) 46 --dict01 "$SJ_DIR/two.txt" \
    --dict02 "$SJ_DIR/reviewed.txt" --output "$SJ_DIR/out.txt"
  sj_case "46 / loads of both (all by ENG)" 3 $((SJ_SIZE * 2)) 46 --dict01 "$SJ_DIR/two.txt" \
    --dict02 "$SJ_DIR/again.txt" --output "$SJ_DIR/out.txt"
else
  bench_ratio "46 / loads of both" n/a 3
fi
rm -rf "$SJ_DIR"
