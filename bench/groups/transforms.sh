# The text transforms (functions 05 to 12 and 15 to 17): each is one pass
# over the bytes, so a whole run should take at most twice the load alone.
# 11 and 16 undo 10 and 15, so each reads the output of the other, where it
# has work to do. Sourced by bench/run.sh; see there for the variables it
# finds.
#
# Every output here is a dictionary, refused past the load limit of
# 200,000,000 bytes: at the largest size each row reads a generated
# dictionary a little smaller (stand_in), by what it adds on the generated
# texts: its header alone (a few dozen bytes; 12 about 0.01 %), or longer
# texts (09 about 1 %, 05 3 %, 17 6 %, 15 9 %, whose output 16 reads).

TRANSFORM_OUT="$WORK/transform.txt"
transform_rss='' transform_read=0
stand_in TR_DICT_HEADER 199900000
stand_in TR_DICT_LONGER 180000000
# number, parameter (- for none), and what it reads: a dictionary, or the
# number of the transform whose output it reads
for spec in "05 7C LONGER" "06 - HEADER" "07 - HEADER" "08 - HEADER" "09 - LONGER" "10 - HEADER" "11 - 10" \
    "12 ,.!? HEADER" "15 | LONGER" "16 - 15" "17 - LONGER"; do
  read -r number param source <<<"$spec"
  [[ $param == - ]] && param=''
  case $source in
    HEADER) input=$TR_DICT_HEADER ;;
    LONGER) input=$TR_DICT_LONGER ;;
    *) input="$WORK/transform-$source.txt" ;;
  esac
  rm -f "$TRANSFORM_OUT"
  # Round by round with the same run stopped at its question (see best_of_pair).
  if [[ -s $input ]] && best_of_pair transform_load transform_best \
      "${UNTIL_QUESTION[@]}" "$PXDICT" run "$number" --dict01 "$input" --dict02 "$param" --output "$TRANSFORM_OUT" \
      -- "$PXDICT" run "$number" --dict01 "$input" --dict02 "$param" --output "$TRANSFORM_OUT" --yes; then
    echo "  function $number: ${transform_best}s, load alone ${transform_load}s, read $(stat -c %s "$input") bytes," \
         "wrote $(stat -c %s "$TRANSFORM_OUT") bytes ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
    bench_row "function $number / load alone" "$transform_best" "$transform_load" 2
    floor_row "function $number" "$transform_best" "$(stat -c %s "$TRANSFORM_OUT")" "$input"
    [[ -n $BEST_RSS ]] && transform_rss=$(max_of "$transform_rss" "$BEST_RSS")
    transform_read=$(max_of "$transform_read" "$(stat -c %s "$input")")
  else
    bench_ratio "function $number / load alone" n/a 2
    bench_ratio "function $number / I/O floor" n/a 1.5
  fi
  if [[ $number == 10 || $number == 15 ]] && [[ -s $TRANSFORM_OUT ]]; then
    mv "$TRANSFORM_OUT" "$WORK/transform-$number.txt"
  fi
  rm -f "$TRANSFORM_OUT"
done
rm -f "$WORK"/transform-*.txt
rss_row "peak RSS transforms / file size" "$transform_rss" "$transform_read" 3
