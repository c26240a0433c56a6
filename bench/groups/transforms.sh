# The text transforms (functions 05, 07, 10, 12 and 15): each is one pass
# over the bytes, so a whole run should take at most twice the load alone.
# Sourced by bench/run.sh; see there for the variables it finds.

TRANSFORM_OUT="$WORK/transform.txt"
transform_rss=''
for spec in "05 7C" "07 -" "10 -" "12 ,.!?" "15 |"; do
  read -r number param <<<"$spec"
  [[ $param == - ]] && param=''
  rm -f "$TRANSFORM_OUT"
  # Round by round with the same run stopped at its question (see best_of_pair).
  if best_of_pair transform_load transform_best \
      "${UNTIL_QUESTION[@]}" "$PXDICT" run "$number" --dict01 "$DICT" --dict02 "$param" --output "$TRANSFORM_OUT" \
      -- "$PXDICT" run "$number" --dict01 "$DICT" --dict02 "$param" --output "$TRANSFORM_OUT" --yes; then
    echo "  function $number: ${transform_best}s, load alone ${transform_load}s," \
         "wrote $(stat -c %s "$TRANSFORM_OUT") bytes ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
    bench_row "function $number / load alone" "$transform_best" "$transform_load" 2
    [[ -n $BEST_RSS ]] && transform_rss=$(max_of "$transform_rss" "$BEST_RSS")
  else
    bench_ratio "function $number / load alone" n/a 2
  fi
  rm -f "$TRANSFORM_OUT"
done
rss_row "peak RSS transforms / file size" "$transform_rss" "$FILE_SIZE" 3
