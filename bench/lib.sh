# Helpers shared by bench/run.sh and the group scripts in bench/groups/.
# Sourced, not run. Every figure is a ratio against a baseline measured in
# the same run; nothing here is an absolute time limit.

now() { local t=$EPOCHREALTIME; echo "${t/,/.}"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "n/a" }'; }
min_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b < a) ? b : a }'; }
max_of() { awk -v a="$1" -v b="$2" 'BEGIN { print (a == "" || b > a) ? b : a }'; }

# Runs a command once with stdin from /dev/null; sets RUN_WALL (seconds) and
# RUN_RSS (KB, empty without /usr/bin/time). Output goes to $WORK/last.log.
# The file after an --output argument is removed first, outside the timing:
# replacing an earlier round's output would add the file system's freeing of
# it (tens of milliseconds for 200 MB) to every round but the first.
run_measured() {
  local t0 t1 status=0 arg previous=''
  for arg in "$@"; do
    [[ $previous == --output ]] && rm -f -- "$arg"
    previous=$arg
  done
  t0=$(now)
  if [[ -n $TIME_BIN ]]; then
    "$TIME_BIN" -f %M -o "$WORK/rss" "$@" </dev/null >"$WORK/last.log" 2>&1 || status=$?
  else
    "$@" </dev/null >"$WORK/last.log" 2>&1 || status=$?
  fi
  t1=$(now)
  RUN_WALL=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.4f", b - a }')
  RUN_RSS=
  if [[ -n $TIME_BIN ]]; then RUN_RSS=$(tail -n 1 "$WORK/rss"); fi
  return "$status"
}

# measured_or_failed COMMAND...: run_measured, and where the command fails,
# its log on stderr, FAILED set and status 1.
measured_or_failed() {
  if ! run_measured "$@"; then
    echo "failed: $*" >&2
    tail -n 20 "$WORK/last.log" >&2
    FAILED=1
    return 1
  fi
}

# best_of VAR COMMAND...: runs COMMAND $RUNS times and stores the best wall
# time in VAR and the highest peak RSS (KB) in BEST_RSS. A command that fails
# prints its log and returns 1. Outputs a command writes must be removed by
# the caller between rounds when they would change the next round.
best_of() {
  local var=$1 best='' round
  shift
  BEST_RSS=''
  for ((round = 1; round <= RUNS; ++round)); do
    measured_or_failed "$@" || return 1
    best=$(min_of "$best" "$RUN_WALL")
    [[ -n $RUN_RSS ]] && BEST_RSS=$(max_of "$BEST_RSS" "$RUN_RSS")
  done
  printf -v "$var" '%s' "$best"
}

# best_of_pair BASE_VAR RUN_VAR BASE_COMMAND... -- RUN_COMMAND...: runs the
# two commands in turn, $RUNS rounds, and stores each one's best wall time;
# BEST_RSS is the run command's highest peak RSS (KB). A ratio of the two is
# then measured under the same conditions: this machine's speed drifts by
# tens of percent over seconds, and two series run one after the other can
# land on different sides of a drift.
best_of_pair() {
  # The locals' names must not be the caller's variables.
  local _pair_base_var=$1 _pair_run_var=$2 _pair_best_base='' _pair_best_run='' _pair_round _pair_i
  shift 2
  local _pair_base=()
  for ((_pair_i = 1; _pair_i <= $#; ++_pair_i)); do
    [[ ${!_pair_i} == -- ]] && break
    _pair_base+=("${!_pair_i}")
  done
  local _pair_run=("${@:_pair_i+1}")
  BEST_RSS=''
  for ((_pair_round = 1; _pair_round <= RUNS; ++_pair_round)); do
    measured_or_failed "${_pair_base[@]}" || return 1
    _pair_best_base=$(min_of "$_pair_best_base" "$RUN_WALL")
    measured_or_failed "${_pair_run[@]}" || return 1
    _pair_best_run=$(min_of "$_pair_best_run" "$RUN_WALL")
    [[ -n $RUN_RSS ]] && BEST_RSS=$(max_of "$BEST_RSS" "$RUN_RSS")
  done
  printf -v "$_pair_base_var" '%s' "$_pair_best_base"
  printf -v "$_pair_run_var" '%s' "$_pair_best_run"
}

# A pxdict run without --yes and without a terminal loads its dictionaries,
# asks, takes the answer as No and exits with status 3: to time it, prefix
# it with "${UNTIL_QUESTION[@]}", which takes that status as success.
# shellcheck disable=SC2016
UNTIL_QUESTION=(bash -c '"$@"; [[ $? -eq 3 ]]' until-question)

# stand_in VAR BYTES: sets VAR to $DICT, or where $DICT is larger than BYTES,
# to a dictionary of BYTES generated with the same seed (kept in $CACHE). A
# run that writes a dictionary writes its own header, and often longer
# texts: past the load limit of 200,000,000 bytes it is refused (rightly),
# so such a run reads a dictionary a little smaller at the largest size.
stand_in() {
  local _stand_in_file="$CACHE/stand-in-$2-s$SEED-$GEN_KEY.txt"
  if ((FILE_SIZE <= $2)); then
    printf -v "$1" '%s' "$DICT"
    return
  fi
  if [[ ! -s $_stand_in_file ]]; then
    "$GEN" --bytes "$2" --seed "$SEED" "$_stand_in_file.part" >/dev/null &&
      mv "$_stand_in_file.part" "$_stand_in_file" || { rm -f "$_stand_in_file.part"; FAILED=1; }
  fi
  printf -v "$1" '%s' "$_stand_in_file"
}

# The summary table: rows are collected here and printed at the end.
SUMMARY_ROWS=()
MISSED=0
# A target of - marks a figure shown for comparison; +T means at least T.
status_of() {  # ratio target
  if [[ $2 == - ]]; then
    echo "info"
  elif [[ $1 == n/a ]]; then
    echo "-"
  elif [[ $2 == +* ]]; then
    if awk -v r="$1" -v t="${2#+}" 'BEGIN { exit !(r >= t) }'; then echo "ok"; else echo "MISSED"; fi
  elif awk -v r="$1" -v t="$2" 'BEGIN { exit !(r <= t) }'; then
    echo "ok"
  else
    echo "MISSED"
  fi
}
# bench_ratio LABEL RATIO TARGET: one row of the summary.
bench_ratio() {
  local s
  s=$(status_of "$2" "$3")
  [[ $s == MISSED ]] && MISSED=1
  SUMMARY_ROWS+=("$1|$2|$3|$s")
}
# bench_row LABEL MEASURED BASELINE TARGET: the ratio of two timings.
bench_row() { bench_ratio "$1" "$(ratio "$2" "$3")" "$4"; }
# rss_row LABEL RSS_KB BYTES TARGET: peak memory against the input's size.
rss_row() {
  if [[ -n $2 ]]; then bench_ratio "$1" "$(ratio "$(($2 * 1024))" "$3")" "$4"; else bench_ratio "$1" n/a "$4"; fi
}
# The best time of each function, by the label floor_row was given, for
# bench/mechanisms.sh to set its figures against.
declare -A RUN_SECONDS=()
# floor_row LABEL SECONDS WRITES INPUT...: the run's time against its I/O
# floor, what reading INPUT... into touched memory and writing its outputs
# (synced and renamed into place) takes alone, measured now by
# pxdict_io_floor, best of twice $RUNS rounds and at least five: a synced
# write's time swings with the other writers of the disk, more than a
# run's. WRITES holds the sizes in bytes of the files the run wrote,
# comma-separated (empty: it wrote none). Adds the row "LABEL / I/O floor";
# a function should stay within 1.5 times its floor.
floor_row() {
  local label=$1 seconds=$2 writes=$3 out floor size sizes n=0
  shift 3
  [[ -n $seconds ]] && RUN_SECONDS[$label]=$seconds
  local args=(--rounds "$((RUNS * 2 > 5 ? RUNS * 2 : 5))")
  if [[ -n $writes ]]; then
    IFS=, read -r -a sizes <<<"$writes"
    for size in "${sizes[@]}"; do args+=(--write "$WORK/floor-out-$((n++))" "$size"); done
  fi
  if [[ -z ${IO_FLOOR:-} || -z $seconds ]] || ! out=$("$IO_FLOOR" "${args[@]}" "$@"); then
    bench_ratio "$label / I/O floor" n/a 1.5
    return
  fi
  floor=$(sed -n 's|^io floor: \([0-9.]*\) s$|\1|p' <<<"$out")
  echo "  $label: I/O floor ${floor}s"
  bench_row "$label / I/O floor" "$seconds" "$floor" 1.5
}

# The × and ≤ signs are two bytes wide in UTF-8, so they stay out of the
# printf field widths.
print_summary() {
  local row label value target s sign
  printf '%-50s %8s  %-6s %s\n' "ratio" "measured" "target" ""
  for row in "${SUMMARY_ROWS[@]}"; do
    IFS='|' read -r label value target s <<<"$row"
    sign=≤
    [[ $target == +* ]] && sign=≥ target=${target#+}
    if [[ $target == - ]]; then
      printf '%-50s %7s×  %-6s %s\n' "$label" "$value" "" "$s"
    elif [[ $value == n/a ]]; then
      printf '%-50s %7s   %s %-4s %s\n' "$label" "n/a" "$sign" "$target×" "$s"
    else
      printf '%-50s %7s×  %s %-4s %s\n' "$label" "$value" "$sign" "$target×" "$s"
    fi
  done
}
