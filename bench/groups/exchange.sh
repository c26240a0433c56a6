# Functions 51 and 52, the translation exchange formats, each way on $DICT
# (a million entries at the full size). 51 is timed against 41, which reads
# the same dictionary, turns the same texts from GBK into UTF-8 and writes a
# file of about the same size: the floor of the reading, converting and
# writing that 51 does. 52, given the exported dictionary as its reference,
# is timed against 42 on 41's output, the same way back from UTF-8 to a GBK
# dictionary, plus the load alone of the reference that 52 reads beside
# it; beyond that 52 parses the format (PO line by line, XLIFF and TMX with
# the XML parser, which perf shows taking about half of 52's time).
# Sourced by bench/run.sh.

# The way back ends in a GBK dictionary, which 42 refuses past 200,000,000
# bytes: its header and 41's differ by a few bytes, so at the largest size
# a generated dictionary a little smaller stands in, for both ways.
stand_in EX_DICT 190000000
EX_SIZE=$(stat -c %s "$EX_DICT")
[[ $EX_DICT == "$DICT" ]] || echo "  a dictionary of $EX_SIZE bytes stands in for the generated one"
EX_UTF8="$WORK/ex41.txt"
EX_FORMATS=(po xlf tmx)
# PO is read line by line; XLIFF and TMX go through the XML parser.
EX_IMPORT_TARGETS=(1.5 3 3)
for format in "${EX_FORMATS[@]}"; do
  echo "  function 51 to .$format"
  if best_of_pair EX_T41 EX_T51 "$PXDICT" run 41 --dict01 "$EX_DICT" --output "$EX_UTF8" --yes \
      -- "$PXDICT" run 51 --dict01 "$EX_DICT" --output "$WORK/ex.$format" --yes; then
    echo "  function 51: ${EX_T51}s (wrote $(stat -c %s "$WORK/ex.$format") bytes), function 41 ${EX_T41}s"
    bench_row "function 51 .$format / function 41" "$EX_T51" "$EX_T41" 1.5
    rss_row "peak RSS 51 .$format / file size" "$BEST_RSS" "$EX_SIZE" 3
  fi
done

EX_LOAD=
best_of EX_LOAD "${UNTIL_QUESTION[@]}" "$PXDICT" run 00 --dict01 "$EX_DICT" || EX_LOAD=
for i in "${!EX_FORMATS[@]}"; do
  format=${EX_FORMATS[i]}
  [[ -n $EX_LOAD ]] || break
  [[ -s $WORK/ex.$format && -s $EX_UTF8 ]] || continue
  EX_FILES=$(($(stat -c %s "$WORK/ex.$format") + EX_SIZE))
  echo "  function 52 from .$format, with the reference"
  if best_of_pair EX_T42 EX_T52 "$PXDICT" run 42 --dict01 "$EX_UTF8" --output "$WORK/ex42.txt" --yes \
      -- "$PXDICT" run 52 --dict01 "$WORK/ex.$format" --dict02 "$EX_DICT" --output "$WORK/ex52.txt" --yes; then
    EX_FLOOR=$(awk -v a="$EX_T42" -v b="$EX_LOAD" 'BEGIN { printf "%.4f", a + b }')
    echo "  function 52: ${EX_T52}s (wrote $(stat -c %s "$WORK/ex52.txt") bytes)," \
      "function 42 ${EX_T42}s, the reference's load alone ${EX_LOAD}s"
    bench_row "function 52 .$format / 42 + load" "$EX_T52" "$EX_FLOOR" "${EX_IMPORT_TARGETS[i]}"
    rss_row "peak RSS 52 .$format / its files" "$BEST_RSS" "$EX_FILES" 3
  fi
done
rm -f "$WORK"/ex.* "$EX_UTF8" "$WORK/ex42.txt" "$WORK/ex52.txt"
