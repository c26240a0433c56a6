# The speed mechanisms against their plain alternatives (sourced by
# bench/run.sh after the groups, whose function times it needs). Each row
# asks what a function's run would take with the alternative in place of the
# mechanism: for the keyword matcher and the ENG index, timed in one process
# by pxdict_mechanism_bench, the function's best time less the mechanism's
# plus the alternative's, against its best time; for the ordered composing,
# the whole run with one thread composing against the run as it is. A
# mechanism keeps its place where that is at least 1.15 (it saves 15 % of
# its function's time); the mechanism's time against the alternative's is
# shown beside it.

MECH_BENCH=$(find_exe pxdict_mechanism_bench bench) || MECH_BENCH=
MECH_KEYWORDS="$CACHE/eng-keywords-50000-$GEN_KEY.txt"
if [[ -z $MECH_BENCH ]]; then
  echo "warning: pxdict_mechanism_bench not built (libvectorscan-dev, libboost1.81-dev); no mechanism rows" >&2
  FAILED=1
elif [[ ! -s $MECH_KEYWORDS ]]; then
  echo "warning: no keyword dictionary (the merge_lookup group makes it); no mechanism rows" >&2
  FAILED=1
elif mech_out=$("$MECH_BENCH" --rounds "$RUNS" "$DICT" "$MECH_KEYWORDS"); then
  echo "$mech_out" | sed 's/^/  /'
  mech_time() { sed -n "s|^$1: \\([0-9.]*\\)$|\\1|p" <<<"$mech_out"; }
  # mech_rows MECHANISM ALTERNATIVE FUNCTION OURS_LINE THEIRS_LINE
  mech_rows() {
    local mechanism=$1 alternative=$2 function=$3 ours theirs whole
    ours=$(mech_time "$4")
    theirs=$(mech_time "$5")
    whole=${RUN_SECONDS[$function]:-}
    bench_row "$mechanism / $alternative" "$ours" "$theirs" -
    if [[ -n $whole && -n $ours && -n $theirs ]]; then
      bench_ratio "$function with $alternative / as is" \
        "$(awk -v w="$whole" -v o="$ours" -v t="$theirs" 'BEGIN { printf "%.2f", (w - o + t) / w }')" +1.15
    else
      bench_ratio "$function with $alternative / as is" n/a +1.15
    fi
  }
  mech_rows "KeywordMatcher" Vectorscan "function 13" "keywords KeywordMatcher" "keywords Vectorscan"
  mech_rows "KeywordMatcher" "plain Aho-Corasick" "function 13" "keywords KeywordMatcher" "keywords plain Aho-Corasick"
  mech_rows "EngIndex (18)" unordered_flat_map "function 18" "index 18 EngIndex" "index 18 unordered_flat_map"
  mech_rows "EngIndex (04)" unordered_flat_map "function 04" "index 04 EngIndex" "index 04 unordered_flat_map"
else
  echo "pxdict_mechanism_bench failed" >&2
  FAILED=1
fi

# The ordered composing, on whole runs: pxdict against pxdict_compose_alone,
# which composes on one thread, round by round. 04 looks its entries up and
# 41 converts them as they are composed; 05 only copies them.
COMPOSE_ALONE=$(find_exe pxdict_compose_alone bench) || COMPOSE_ALONE=
if [[ -z $COMPOSE_ALONE ]]; then
  echo "warning: pxdict_compose_alone not built; no composing rows" >&2
  FAILED=1
else
  MECH_SORTED="$WORK/mechanism-sorted.txt"
  rm -f "$DICT.repeat.txt" "$DICT.sort.txt"
  "$PXDICT" run 00 --dict01 "$DICT" --yes </dev/null >/dev/null 2>&1 && mv "$DICT.sort.txt" "$MECH_SORTED" || FAILED=1
  rm -f "$DICT.repeat.txt" "$DICT.sort.txt"
  for spec in "04 --dict02 $MECH_SORTED" "41" "05 --dict02 7C"; do
    read -r number rest <<<"$spec"
    # shellcheck disable=SC2086  # the arguments hold no blanks
    if best_of_pair mech_two mech_one "$PXDICT" run "$number" --dict01 "$DICT" $rest --output "$WORK/mechanism-out.txt" --yes \
        -- "$COMPOSE_ALONE" run "$number" --dict01 "$DICT" $rest --output "$WORK/mechanism-out.txt" --yes; then
      echo "  function $number: ${mech_two}s composing on two threads, ${mech_one}s on one"
      # 05 shows what the composing costs where nothing but copying runs in it.
      [[ $number == 05 ]] && target=- || target=+1.15
      bench_row "function $number with one-thread composing / as is" "$mech_one" "$mech_two" "$target"
    else
      bench_ratio "function $number with one-thread composing / as is" n/a +1.15
    fi
  done
  rm -f "$MECH_SORTED" "$WORK/mechanism-out.txt"
fi
