# The text transforms (functions 05 to 12 and 15 to 17): each is one pass
# over the bytes, so a whole run should take at most twice the load alone.
# 11 and 16 undo 10 and 15, so each reads the output of the other, where it
# has work to do. Sourced by bench/run.sh; see there for the variables it
# finds.

TRANSFORM_OUT="$WORK/transform.txt"
transform_rss=''
# number, parameter (- for none), and whose output it reads (- for $DICT)
for spec in "05 7C -" "06 - -" "07 - -" "08 - -" "09 - -" "10 - -" "11 - 10" "12 ,.!? -" "15 | -" "16 - 15" \
    "17 - -"; do
  read -r number param source <<<"$spec"
  [[ $param == - ]] && param=''
  input=$DICT
  [[ $source != - ]] && input="$WORK/transform-$source.txt"
  rm -f "$TRANSFORM_OUT"
  # Round by round with the same run stopped at its question (see best_of_pair).
  if [[ -s $input ]] && best_of_pair transform_load transform_best \
      "${UNTIL_QUESTION[@]}" "$PXDICT" run "$number" --dict01 "$input" --dict02 "$param" --output "$TRANSFORM_OUT" \
      -- "$PXDICT" run "$number" --dict01 "$input" --dict02 "$param" --output "$TRANSFORM_OUT" --yes; then
    echo "  function $number: ${transform_best}s, load alone ${transform_load}s," \
         "wrote $(stat -c %s "$TRANSFORM_OUT") bytes ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
    bench_row "function $number / load alone" "$transform_best" "$transform_load" 2
    floor_row "function $number" "$transform_best" "$(stat -c %s "$TRANSFORM_OUT")" "$input"
    [[ -n $BEST_RSS ]] && transform_rss=$(max_of "$transform_rss" "$BEST_RSS")
  else
    bench_ratio "function $number / load alone" n/a 2
    bench_ratio "function $number / I/O floor" n/a 1.5
  fi
  if [[ $number == 10 || $number == 15 ]] && [[ -s $TRANSFORM_OUT ]]; then
    kept="$WORK/transform-$number.txt"
    mv "$TRANSFORM_OUT" "$kept"
    # The escapes make the text longer: past the load limit of 200,000,000
    # bytes, the same run on a smaller generated dictionary stands in.
    if (($(stat -c %s "$kept") > 200000000)); then
      small_bytes=$((FILE_SIZE * 190000000 / $(stat -c %s "$kept")))
      small="$CACHE/tr-gbk-$small_bytes-s$SEED-$GEN_KEY.txt"
      [[ -s $small ]] || { "$GEN" --bytes "$small_bytes" --seed "$SEED" "$small.part" && mv "$small.part" "$small"; }
      "$PXDICT" run "$number" --dict01 "$small" --dict02 "$param" --output "$kept" --yes </dev/null >/dev/null 2>&1 ||
        rm -f "$kept"
      echo "  function $number's output for $((10#$number + 1)) from a $small_bytes-byte dictionary"
    fi
  fi
  rm -f "$TRANSFORM_OUT"
done
rm -f "$WORK"/transform-*.txt
rss_row "peak RSS transforms / file size" "$transform_rss" "$FILE_SIZE" 3
