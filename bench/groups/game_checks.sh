# Function 44, the checks of a translation: one scan of each ENG and CHI and
# the flagged entries written, so a run should take at most three times the
# load alone. The generated texts carry %d, %s, {0} and {1} on either side
# independently, so a good share of the entries is flagged and written.
# Sourced by bench/run.sh; see there for the variables it finds.

GAME_CHECKS_OUT="$WORK/game_checks.txt"
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"
# Round by round with the same run stopped at its question (see best_of_pair),
# which writes nothing.
if best_of_pair game_checks_load game_checks_best \
    "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$DICT" --output "$GAME_CHECKS_OUT" \
    -- "$PXDICT" run 44 --dict01 "$DICT" --output "$GAME_CHECKS_OUT" --yes; then
  echo "  function 44: ${game_checks_best}s, load alone ${game_checks_load}s," \
       "wrote $(stat -c %s "$GAME_CHECKS_OUT") bytes ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
  bench_row "function 44 / load alone" "$game_checks_best" "$game_checks_load" 3
  floor_row "function 44" "$game_checks_best" \
    "$(stat -c %s "$GAME_CHECKS_OUT"),$(stat -c %s "$GAME_CHECKS_OUT.html")" "$DICT"
  rss_row "peak RSS function 44 / file size" "$BEST_RSS" "$FILE_SIZE" 3
else
  bench_ratio "function 44 / load alone" n/a 3
  bench_ratio "function 44 / I/O floor" n/a 1.5
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# 44 checks its entries and composes its report's rows on all the cores,
# batch by batch (functions/game_parts.h); the plain alternative is all of
# it on one core, here the same run held to one by taskset. The parts keep
# their place where that takes at least 1.15 times as long.
if command -v taskset >/dev/null &&
  best_of_pair game_parts_one game_parts_all \
    taskset -c 0 "$PXDICT" run 44 --dict01 "$DICT" --output "$GAME_CHECKS_OUT" --yes \
    -- "$PXDICT" run 44 --dict01 "$DICT" --output "$GAME_CHECKS_OUT" --yes; then
  bench_row "function 44 on one core / as is" "$game_parts_one" "$game_parts_all" +1.15
else
  bench_ratio "function 44 on one core / as is" n/a +1.15
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# With a glossary of 20,000 terms as dictionary 02: each ENG is searched for
# all of them at once (the keyword matcher) before its words are looked up.
GAME_GLOSSARY="$WORK/game_glossary.txt"
GAME_TAGS="$WORK/game_tags.txt"
python3 "$BENCH_DIR/gen_game_inputs.py" "$ENG_LINES" 20000 "$GAME_GLOSSARY" tags $((FILE_SIZE / 7)) "$GAME_TAGS"
if best_of_pair game_glossary_load game_glossary_best \
    "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$DICT" --dict02 "$GAME_GLOSSARY" --output "$GAME_CHECKS_OUT" \
    -- "$PXDICT" run 44 --dict01 "$DICT" --dict02 "$GAME_GLOSSARY" --output "$GAME_CHECKS_OUT" --yes; then
  bench_row "function 44 with 20,000 glossary terms / load alone" "$game_glossary_best" "$game_glossary_load" 3
else
  bench_ratio "function 44 with 20,000 glossary terms / load alone" n/a 3
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# One entry of equal tags, ENG against CHI with one more: linear in their
# number, and in memory within the file's few times.
TAGS_SIZE=$(stat -c %s "$GAME_TAGS")
if best_of_pair game_tags_load game_tags_best \
    "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$GAME_TAGS" --output "$GAME_CHECKS_OUT" \
    -- "$PXDICT" run 44 --dict01 "$GAME_TAGS" --output "$GAME_CHECKS_OUT" --yes; then
  bench_row "function 44 on one entry of equal tags / load alone" "$game_tags_best" "$game_tags_load" 3
  rss_row "peak RSS function 44 on equal tags / file size" "$BEST_RSS" "$TAGS_SIZE" 3
else
  bench_ratio "function 44 on one entry of equal tags / load alone" n/a 3
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html" "$GAME_GLOSSARY" "$GAME_TAGS"

# On real translations: the machine's zh_CN catalogs as a dictionary, 300
# entries spoiled the ways that break games, against pofilter.
echo "  function 44 against pofilter on the zh_CN catalogs:"
python3 "$BENCH_DIR/compare_pofilter.py" "$PXDICT" "$WORK/pofilter" 300 44 || true
rm -rf "$WORK/pofilter"
