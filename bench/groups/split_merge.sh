# Functions 47 (split into files of N entries), 48 (two dictionaries one
# after the other) and 46 (a checked part merged back), each against the
# load alone of what it reads, round by round. Sourced by bench/run.sh.
# 47 splits $DICT in three; 48 joins two of the parts, and 46 merges the
# first part back into $DICT (by ENG: the parts hold no original numbers).

SM_DIR="$WORK/split_merge"
mkdir -p "$SM_DIR"
SM_COUNT=$(( ${ENTRIES:-0} / 3 + 1 ))
sm_parts() { ls "$SM_DIR"/split.*.txt 2>/dev/null; }
sm_load='' sm_best='' sm_rss=''
for ((round = 1; round <= RUNS; ++round)); do
  # 47's outputs take derived names, which run_measured does not know of.
  rm -f "$SM_DIR"/split.*.txt
  measured_or_failed "${UNTIL_QUESTION[@]}" "$PXDICT" run 47 --dict01 "$DICT" --dict02 "$SM_COUNT" \
    --output "$SM_DIR/split.txt" || break
  sm_load=$(min_of "$sm_load" "$RUN_WALL")
  measured_or_failed "$PXDICT" run 47 --dict01 "$DICT" --dict02 "$SM_COUNT" --output "$SM_DIR/split.txt" --yes || break
  sm_best=$(min_of "$sm_best" "$RUN_WALL")
  [[ -n $RUN_RSS ]] && sm_rss=$(max_of "$sm_rss" "$RUN_RSS")
done
mapfile -t SM_PARTS < <(sm_parts)
if ((${#SM_PARTS[@]} >= 2)) && [[ -n $sm_best ]]; then
  sm_sizes=$(stat -c %s "${SM_PARTS[@]}" | paste -sd,)
  echo "  function 47: ${sm_best}s, load alone ${sm_load}s, wrote ${#SM_PARTS[@]} files ($sm_sizes bytes)"
  bench_row "function 47 / load alone" "$sm_best" "$sm_load" 2
  floor_row "function 47" "$sm_best" "$sm_sizes" "$DICT"
  rss_row "peak RSS 47 / file size" "$sm_rss" "$FILE_SIZE" 3

  # sm_case NUMBER DICT01 DICT02
  sm_case() {
    local number=$1 load='' run=''
    local args=(run "$number" --dict01 "$2" --dict02 "$3" --output "$SM_DIR/out.txt")
    if best_of_pair load run "${UNTIL_QUESTION[@]}" "$PXDICT" "${args[@]}" -- "$PXDICT" "${args[@]}" --yes; then
      echo "  function $number: ${run}s, loads ${load}s, wrote $(stat -c %s "$SM_DIR/out.txt") bytes"
      bench_row "function $number / loads of both" "$run" "$load" 2
      floor_row "function $number" "$run" "$(stat -c %s "$SM_DIR/out.txt")" "$2" "$3"
      rss_row "peak RSS $number / dictionaries read" "$BEST_RSS" "$(($(stat -c %s "$2") + $(stat -c %s "$3")))" 3
    else
      bench_ratio "function $number / loads of both" n/a 2
      bench_ratio "function $number / I/O floor" n/a 1.5
    fi
    rm -f "$SM_DIR/out.txt"
  }
  sm_case 48 "${SM_PARTS[0]}" "${SM_PARTS[1]}"
  sm_case 46 "$DICT" "${SM_PARTS[0]}"
else
  echo "  function 47 wrote no parts" >&2
  FAILED=1
  for number in 47 48 46; do bench_ratio "function $number / I/O floor" n/a 1.5; done
fi
rm -rf "$SM_DIR"
