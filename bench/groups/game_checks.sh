# Function 44, the checks of a translation: one scan of each ENG and CHI and
# the flagged entries written, so a run should take at most three times the
# load alone. The generated texts carry %d, %s, {0} and {1} on either side
# independently, so a good share of the entries is flagged and written.
# Sourced by bench/run.sh; see there for the variables it finds.

GAME_CHECKS_OUT="$WORK/game_checks.txt"
rm -f "$GAME_CHECKS_OUT"
# Round by round with the same run stopped at its question (see best_of_pair),
# which writes nothing.
if best_of_pair game_checks_load game_checks_best \
    "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$DICT" --output "$GAME_CHECKS_OUT" \
    -- "$PXDICT" run 44 --dict01 "$DICT" --output "$GAME_CHECKS_OUT" --yes; then
  echo "  function 44: ${game_checks_best}s, load alone ${game_checks_load}s," \
       "wrote $(stat -c %s "$GAME_CHECKS_OUT") bytes ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
  bench_row "function 44 / load alone" "$game_checks_best" "$game_checks_load" 3
  floor_row "function 44" "$game_checks_best" "$(stat -c %s "$GAME_CHECKS_OUT")" "$DICT"
  rss_row "peak RSS function 44 / file size" "$BEST_RSS" "$FILE_SIZE" 3
else
  bench_ratio "function 44 / load alone" n/a 3
  bench_ratio "function 44 / I/O floor" n/a 1.5
fi
rm -f "$GAME_CHECKS_OUT"
