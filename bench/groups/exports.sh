# Exports: functions 19 (partner text), 50 (dat) and 40 (spreadsheet).
# Sourced by bench/run.sh. 19 and 50 are timed against the load alone of
# $DICT; 40 reads UTF-8, so it gets a mostly Chinese UTF-8 dictionary of the
# same size and is timed against the load alone of that one.


# Each is timed round by round with its own run stopped at the question
# (see best_of_pair).
echo "  function 19"
if best_of_pair LOAD19 T19 "${UNTIL_QUESTION[@]}" "$PXDICT" run 19 --dict01 "$DICT" --output "$WORK/out19.txt" \
    -- "$PXDICT" run 19 --dict01 "$DICT" --output "$WORK/out19.txt" --yes; then
  echo "  function 19: ${T19}s (wrote $(stat -c %s "$WORK/out19.txt") bytes), load alone ${LOAD19}s"
  bench_row "function 19 / load alone" "$T19" "$LOAD19" 2
  floor_row "function 19" "$T19" "$(stat -c %s "$WORK/out19.txt")" "$DICT"
  rss_row "peak RSS 19 / file size" "$BEST_RSS" "$FILE_SIZE" 3
fi
rm -f "$WORK/out19.txt"

echo "  function 50"
if best_of_pair LOAD50 T50 "${UNTIL_QUESTION[@]}" "$PXDICT" run 50 --dict01 "$DICT" --output "$WORK/out50.dat" \
    -- "$PXDICT" run 50 --dict01 "$DICT" --output "$WORK/out50.dat" --yes; then
  echo "  function 50: ${T50}s (wrote $(stat -c %s "$WORK/out50.dat") bytes), load alone ${LOAD50}s"
  bench_row "function 50 / load alone" "$T50" "$LOAD50" 2
  floor_row "function 50" "$T50" "$(stat -c %s "$WORK/out50.dat")" "$DICT"
  rss_row "peak RSS 50 / file size" "$BEST_RSS" "$FILE_SIZE" 3
fi
rm -f "$WORK/out50.dat"

GEN_UTF8="$(dirname "$GEN")/pxdict_gen_utf8"
UTF8_KEY=$(sha256sum "$BENCH_DIR/gen_utf8_dict.cpp" | cut -c1-12)
UTF8_DICT="$CACHE/utf8-$FILE_SIZE-s$SEED-$UTF8_KEY.txt"
if [[ ! -x $GEN_UTF8 ]]; then
  echo "warning: pxdict_gen_utf8 not built; skipping function 40" >&2
  FAILED=1
else
  if [[ ! -s $UTF8_DICT ]]; then
    rm -f "$CACHE/utf8-$FILE_SIZE-s$SEED-"*.txt
    "$GEN_UTF8" --bytes "$FILE_SIZE" --seed "$SEED" "$UTF8_DICT.part" && mv "$UTF8_DICT.part" "$UTF8_DICT"
  fi
  echo "  UTF-8 dictionary: $(stat -c %s "$UTF8_DICT") bytes"
  if best_of_pair LOAD_UTF8 T40 "${UNTIL_QUESTION[@]}" "$PXDICT" run 40 --dict01 "$UTF8_DICT" --output "$WORK/out40.xls" \
      -- "$PXDICT" run 40 --dict01 "$UTF8_DICT" --output "$WORK/out40.xls" --yes; then
    echo "  load alone of the UTF-8 dictionary: ${LOAD_UTF8}s"
    echo "  function 40: ${T40}s (wrote $(stat -c %s "$WORK/out40.xls") bytes)"
    bench_row "function 40 / load alone (UTF-8)" "$T40" "$LOAD_UTF8" 4
    floor_row "function 40" "$T40" "$(stat -c %s "$WORK/out40.xls")" "$UTF8_DICT"
    rss_row "peak RSS 40 / file size" "$BEST_RSS" "$(stat -c %s "$UTF8_DICT")" 3
  fi
  rm -f "$WORK/out40.xls"
fi
