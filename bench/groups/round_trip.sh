# The translator's round trip: functions 41 and 42 (GBK <-> UTF-8) against
# the load alone of the dictionary each reads, and 43 (workbook back to a
# dictionary) against function 40's export of the same dictionary.
# Sourced by bench/run.sh.


# Each function is timed round by round with its baseline (see best_of_pair).
echo "  function 41"
if best_of_pair RT_LOAD41 T41 "${UNTIL_QUESTION[@]}" "$PXDICT" run 41 --dict01 "$DICT" --output "$WORK/rt41.txt" \
    -- "$PXDICT" run 41 --dict01 "$DICT" --output "$WORK/rt41.txt" --yes; then
  echo "  function 41: ${T41}s (wrote $(stat -c %s "$WORK/rt41.txt") bytes), load alone ${RT_LOAD41}s"
  bench_row "function 41 / load alone" "$T41" "$RT_LOAD41" 2
  floor_row "function 41" "$T41" "$(stat -c %s "$WORK/rt41.txt")" "$DICT"
  rss_row "peak RSS 41 / file size" "$BEST_RSS" "$FILE_SIZE" 3
fi

# The UTF-8 form of the generated dictionary is what 42 and 40 read. Chinese
# takes three bytes in UTF-8 against two in GBK, so at the largest size it
# may pass the load limit of 200,000,000 bytes; a smaller generated
# dictionary then stands in.
RT_UTF8="$WORK/rt41.txt"
if [[ -s $RT_UTF8 && $(stat -c %s "$RT_UTF8") -gt 200000000 ]]; then
  RT_BYTES=$(( FILE_SIZE * 190000000 / $(stat -c %s "$RT_UTF8") ))
  RT_GBK="$CACHE/rt-gbk-$RT_BYTES-s$SEED-$GEN_KEY.txt"
  [[ -s $RT_GBK ]] || { "$GEN" --bytes "$RT_BYTES" --seed "$SEED" "$RT_GBK.part" && mv "$RT_GBK.part" "$RT_GBK"; }
  "$PXDICT" run 41 --dict01 "$RT_GBK" --output "$RT_UTF8" --yes >/dev/null
  echo "  UTF-8 dictionary from a $RT_BYTES-byte GBK dictionary"
fi

if [[ -s $RT_UTF8 ]]; then
  RT_UTF8_SIZE=$(stat -c %s "$RT_UTF8")
  echo "  UTF-8 dictionary: $RT_UTF8_SIZE bytes"
  echo "  function 42"
  if best_of_pair RT_LOAD T42 "${UNTIL_QUESTION[@]}" "$PXDICT" run 42 --dict01 "$RT_UTF8" --output "$WORK/rt42.txt" \
      -- "$PXDICT" run 42 --dict01 "$RT_UTF8" --output "$WORK/rt42.txt" --yes; then
    echo "  load alone of the UTF-8 dictionary: ${RT_LOAD}s"
    echo "  function 42: ${T42}s (wrote $(stat -c %s "$WORK/rt42.txt") bytes)"
    bench_row "function 42 / load alone (UTF-8)" "$T42" "$RT_LOAD" 2
    floor_row "function 42" "$T42" "$(stat -c %s "$WORK/rt42.txt")" "$RT_UTF8"
    rss_row "peak RSS 42 / file size" "$BEST_RSS" "$RT_UTF8_SIZE" 3
  fi
  rm -f "$WORK/rt42.txt"

  # Each round's 43 reads the workbook that the same round's 40 wrote.
  echo "  function 40, then 43 on its workbook"
  if best_of_pair RT_T40 T43 "$PXDICT" run 40 --dict01 "$RT_UTF8" --output "$WORK/rt40.xls" --yes \
      -- "$PXDICT" run 43 --dict01 "$WORK/rt40.xls" --output "$WORK/rt43.txt" --yes; then
    echo "  function 40: ${RT_T40}s (wrote $(stat -c %s "$WORK/rt40.xls") bytes)"
    echo "  function 43: ${T43}s (wrote $(stat -c %s "$WORK/rt43.txt") bytes)"
    bench_row "function 43 / function 40" "$T43" "$RT_T40" 8
    floor_row "function 43" "$T43" "$(stat -c %s "$WORK/rt43.txt")" "$WORK/rt40.xls"
    rss_row "peak RSS 43 / its dictionary" "$BEST_RSS" "$RT_UTF8_SIZE" 3
  fi
  rm -f "$WORK/rt40.xls" "$WORK/rt43.txt"
fi
rm -f "$WORK/rt41.txt"
