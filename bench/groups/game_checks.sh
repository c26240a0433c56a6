# Function 44, the checks of a translation: one scan of each ENG and CHI and
# the flagged entries written. On a translation that was checked, where a
# few entries in a hundred are flagged, a run should take at most three
# times the load alone, with a glossary of 20,000 terms too. The common
# bench dictionary's CHI is random, blind to its ENG (its tokens, its line
# breaks, one translation per text), so half its entries are flagged and
# written, report and all: there the run is held to its I/O floor instead.
# Sourced by bench/run.sh; see there for the variables it finds.

GAME_CHECKS_OUT="$WORK/game_checks.txt"
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# game_checks_pair DICT [ARGS...]: 44 on DICT, round by round with the same
# run stopped at its question (see best_of_pair), which writes nothing; sets
# game_checks_load and game_checks_best.
game_checks_pair() {
  local dict=$1
  shift
  best_of_pair game_checks_load game_checks_best \
    "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$dict" "$@" --output "$GAME_CHECKS_OUT" \
    -- "$PXDICT" run 44 --dict01 "$dict" "$@" --output "$GAME_CHECKS_OUT" --yes
}
# What the last run found (from its log) and wrote.
game_checks_found() {
  local flagged checked
  flagged=$(sed -n 's/^有问题的资源数量：\([0-9]*\)$/\1/p' "$WORK/last.log")
  checked=$(sed -n 's/^检查资源 完成，检查了CHI不为空的资源：\([0-9]*\)$/\1/p' "$WORK/last.log")
  echo "${flagged:-?} of ${checked:-?} entries flagged" \
       "($(awk -v f="${flagged:-0}" -v c="${checked:-0}" 'BEGIN { if (c > 0) printf "%.1f", 100 * f / c; else print "?" }') %)," \
       "wrote $(stat -c %s "$GAME_CHECKS_OUT") + $(stat -c %s "$GAME_CHECKS_OUT.html") bytes"
}
game_checks_writes() { echo "$(stat -c %s "$GAME_CHECKS_OUT"),$(stat -c %s "$GAME_CHECKS_OUT.html")"; }
# The last run's counts per check that found something.
game_checks_tally() { grep '^  .*：[1-9]' "$WORK/last.log" | sed 's/^/    /' || true; }

# A checked translation of the same size, made by pxdict_gen --translated
# with the glossary of 20,000 terms that it follows; kept in $CACHE as the
# common dictionary is, under temporary names until complete.
TRANSLATED_STEM="translated-$BYTES-s$SEED"
TRANSLATED="$CACHE/$TRANSLATED_STEM-$GEN_KEY.txt"
TRANSLATED_GLOSSARY="$CACHE/$TRANSLATED_STEM-$GEN_KEY.glossary"
if [[ -s $TRANSLATED && -s $TRANSLATED_GLOSSARY ]]; then
  echo "  translated dictionary: $TRANSLATED (cached)"
else
  rm -f "$CACHE/$TRANSLATED_STEM-"*
  echo "  translated dictionary: generating $TRANSLATED"
  if "$GEN" --bytes "$BYTES" --seed "$SEED" --translated --glossary-out "$TRANSLATED_GLOSSARY.part" 20000 \
      "$TRANSLATED.part"; then
    mv "$TRANSLATED_GLOSSARY.part" "$TRANSLATED_GLOSSARY"
    mv "$TRANSLATED.part" "$TRANSLATED"
  else
    rm -f "$TRANSLATED.part" "$TRANSLATED_GLOSSARY.part"
    FAILED=1
  fi
fi

if [[ -s $TRANSLATED ]] && game_checks_pair "$TRANSLATED"; then
  echo "  function 44 on a checked translation: ${game_checks_best}s, load alone ${game_checks_load}s," \
       "$(game_checks_found) ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
  game_checks_tally
  bench_row "function 44 on a checked translation / load alone" "$game_checks_best" "$game_checks_load" 3
  floor_row "function 44 on a checked translation" "$game_checks_best" "$(game_checks_writes)" "$TRANSLATED"
  rss_row "peak RSS function 44 on a translation / file size" "$BEST_RSS" "$(stat -c %s "$TRANSLATED")" 3
else
  bench_ratio "function 44 on a checked translation / load alone" n/a 3
  bench_ratio "function 44 on a checked translation / I/O floor" n/a 1.5
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# With the glossary as dictionary 02: each ENG is searched for all its terms
# at once (the keyword matcher) before its words are looked up.
if [[ -s $TRANSLATED_GLOSSARY ]] && game_checks_pair "$TRANSLATED" --dict02 "$TRANSLATED_GLOSSARY"; then
  echo "  function 44 with 20,000 glossary terms on a checked translation: ${game_checks_best}s," \
       "load alone ${game_checks_load}s, $(game_checks_found)"
  game_checks_tally
  bench_row "function 44 with 20,000 glossary terms on a checked translation / load alone" \
    "$game_checks_best" "$game_checks_load" 3
else
  bench_ratio "function 44 with 20,000 glossary terms on a checked translation / load alone" n/a 3
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# The common dictionary: writing and syncing the flagged half and its
# report is most of the run, so the load ratio is shown, not held.
if game_checks_pair "$DICT"; then
  echo "  function 44 on random CHI: ${game_checks_best}s, load alone ${game_checks_load}s," \
       "$(game_checks_found) ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
  bench_row "function 44 on random CHI (half flagged) / load alone" "$game_checks_best" "$game_checks_load" -
  floor_row "function 44 on random CHI" "$game_checks_best" "$(game_checks_writes)" "$DICT"
  rss_row "peak RSS function 44 on random CHI / file size" "$BEST_RSS" "$FILE_SIZE" 3
else
  bench_ratio "function 44 on random CHI / I/O floor" n/a 1.5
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

# The common dictionary with a glossary of 20,000 terms made of its ENG
# words, whose translations its CHI never holds: every entry with a term is
# flagged as well.
GAME_GLOSSARY="$WORK/game_glossary.txt"
GAME_TAGS="$WORK/game_tags.txt"
python3 "$BENCH_DIR/gen_game_inputs.py" "$ENG_LINES" 20000 "$GAME_GLOSSARY" tags $((FILE_SIZE / 7)) "$GAME_TAGS"
if game_checks_pair "$DICT" --dict02 "$GAME_GLOSSARY"; then
  echo "  function 44 with 20,000 glossary terms on random CHI: ${game_checks_best}s," \
       "load alone ${game_checks_load}s, $(game_checks_found)"
  bench_row "function 44 with 20,000 glossary terms on random CHI / load alone" \
    "$game_checks_best" "$game_checks_load" -
  floor_row "function 44 with 20,000 glossary terms on random CHI" "$game_checks_best" "$(game_checks_writes)" \
    "$DICT" "$GAME_GLOSSARY"
else
  bench_ratio "function 44 with 20,000 glossary terms on random CHI / I/O floor" n/a 1.5
fi
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html"

# One entry of equal tags, ENG against CHI with one more: linear in their
# number, and in memory within the file's few times. The load is spread over
# the cores, while one entry's checks and report row are one thread's work,
# so its ratio to the load is shown, not held; what is held is that twice
# the tags take about twice as long.
TAGS_SIZE=$(stat -c %s "$GAME_TAGS")
GAME_HALF_TAGS="$WORK/game_half_tags.txt"
python3 "$BENCH_DIR/gen_game_inputs.py" "$ENG_LINES" 1 "$WORK/game_half_glossary.txt" tags $((FILE_SIZE / 14)) \
  "$GAME_HALF_TAGS"
rm -f "$WORK/game_half_glossary.txt"
if best_of_pair game_tags_load game_tags_best \
    "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$GAME_TAGS" --output "$GAME_CHECKS_OUT" \
    -- "$PXDICT" run 44 --dict01 "$GAME_TAGS" --output "$GAME_CHECKS_OUT" --yes; then
  echo "  function 44 on one entry of equal tags: ${game_tags_best}s, load alone ${game_tags_load}s"
  bench_row "function 44 on one entry of equal tags / load alone" "$game_tags_best" "$game_tags_load" -
  rss_row "peak RSS function 44 on equal tags / file size" "$BEST_RSS" "$TAGS_SIZE" 3
  if best_of_pair game_half_load game_half_best \
      "${UNTIL_QUESTION[@]}" "$PXDICT" run 44 --dict01 "$GAME_HALF_TAGS" --output "$GAME_CHECKS_OUT" \
      -- "$PXDICT" run 44 --dict01 "$GAME_HALF_TAGS" --output "$GAME_CHECKS_OUT" --yes; then
    echo "  function 44 on half as many equal tags: ${game_half_best}s"
    bench_row "function 44 on equal tags, twice as many / as many" "$game_tags_best" "$game_half_best" 2.3
  else
    bench_ratio "function 44 on equal tags, twice as many / as many" n/a 2.3
  fi
else
  bench_ratio "function 44 on one entry of equal tags / load alone" n/a -
  bench_ratio "function 44 on equal tags, twice as many / as many" n/a 2.3
fi
rm -f "$GAME_HALF_TAGS"
# A tag with the bytes of the tag before it is taken from that one; the
# plain alternative, pxdict_game_tags_plain, scans and looks up every tag.
# The shortcut keeps its place where that takes at least 1.15 times as
# long here; on the bench dictionary, where tags seldom repeat, it should
# cost nothing.
GAME_TAGS_PLAIN=$(find_exe pxdict_game_tags_plain bench) || GAME_TAGS_PLAIN=
for game_input in "$GAME_TAGS" "$DICT"; do
  if [[ $game_input == "$GAME_TAGS" ]]; then
    game_label="function 44 on equal tags, every tag scanned / as is" game_target=+1.15
  else
    game_label="function 44, every tag scanned / as is" game_target=-
  fi
  if [[ -n $GAME_TAGS_PLAIN ]] && best_of_pair game_tags_plain game_tags_as_is \
      "$GAME_TAGS_PLAIN" run 44 --dict01 "$game_input" --output "$GAME_CHECKS_OUT" --yes \
      -- "$PXDICT" run 44 --dict01 "$game_input" --output "$GAME_CHECKS_OUT" --yes; then
    bench_row "$game_label" "$game_tags_plain" "$game_tags_as_is" "$game_target"
  else
    bench_ratio "$game_label" n/a "$game_target"
  fi
done
rm -f "$GAME_CHECKS_OUT" "$GAME_CHECKS_OUT.html" "$GAME_GLOSSARY" "$GAME_TAGS"

# On real translations: the machine's zh_CN catalogs as a dictionary, 300
# entries spoiled the ways that break games, against pofilter.
echo "  function 44 against pofilter on the zh_CN catalogs:"
python3 "$BENCH_DIR/compare_pofilter.py" "$PXDICT" "$WORK/pofilter" 300 44 || true
rm -rf "$WORK/pofilter"
