# Function 45, a new version of the benchmark dictionary translated from the
# dictionary itself as its memory: 10 % of the ENG texts changed by one or
# two words, 1 % new texts made of the memory's words but like none of its
# texts, the rest unchanged. Sourced by bench/run.sh (see there for the
# variables it finds).
#
#   quality   the index's best similarity against an exhaustive search
#             (every memory entry's distance) for 1,000 changed and 1,000
#             new texts: misses per query, at most 0.001
#   long text a 200,000-character text changed in eight places: its distance
#             by diagonals (tried first for long texts) against the bit
#             masks alone, at most 1x
#   scale     the run against the same run stopped at its question (the
#             loads of both), and against function 04 (exact matches only)
#             on the same pair; a query without a neighbour against one with
#   real      the same agreement on real texts: the zh_CN gettext catalogs
#             of the machine (every seventh catalog against the others),
#             when it has them
#   memory    peak RSS against the bytes of both dictionaries, at most 3x
#   msgmerge  only with BENCH_MSGMERGE=1 (it takes minutes on a large
#             memory): 2,000 changed texts against the whole memory, 45
#             against gettext's `msgmerge --previous` on the same pairs
#             written as PO files, at most 0.05x; one round each.

FUZZY_BENCH=$(find_exe pxdict_fuzzy_bench bench) || FUZZY_BENCH=
FZ_DIR="$WORK/fuzzy_update"
mkdir -p "$FZ_DIR"
if [[ -z $FUZZY_BENCH ]]; then
  echo "  pxdict_fuzzy_bench not built" >&2
  FAILED=1
elif ! "$FUZZY_BENCH" new-version "$DICT" "$FZ_DIR/new.txt" --seed "$SEED"; then
  echo "  pxdict_fuzzy_bench new-version failed" >&2
  FAILED=1
else
  FZ_NEW_SIZE=$(stat -c %s "$FZ_DIR/new.txt")

  if fz_quality=$("$FUZZY_BENCH" quality "$DICT" "$FZ_DIR/new.txt" --sample 1000); then
    sed 's/^/  /' <<<"$fz_quality"
    bench_ratio "45 misses / query (vs exhaustive)" \
      "$(sed -n 's|^misses per query = \([0-9.]*\).*|\1|p' <<<"$fz_quality")" 0.001
    bench_ratio "45 index build / loads of both" \
      "$(sed -n 's|^index build / loads of both = \([0-9.]*\).*|\1|p' <<<"$fz_quality")" -
    bench_ratio "45 query: no neighbour / one" \
      "$(sed -n 's|^query without a neighbour / query with one = \([0-9.]*\).*|\1|p' <<<"$fz_quality")" 3
  else
    echo "  pxdict_fuzzy_bench quality failed" >&2
    FAILED=1
  fi

  if fz_long=$("$FUZZY_BENCH" long-text 200000); then
    sed 's/^/  /' <<<"$fz_long"
    bench_ratio "45 long text: diagonals / masks" \
      "$(sed -n 's|^long text, diagonals / masks = \([0-9.]*\).*|\1|p' <<<"$fz_long")" 1
  else
    echo "  pxdict_fuzzy_bench long-text failed" >&2
    FAILED=1
  fi

  fz_catalogs=/usr/share/locale/zh_CN/LC_MESSAGES
  if compgen -G "$fz_catalogs/*.mo" >/dev/null &&
     "$FUZZY_BENCH" mo-pairs "$fz_catalogs" "$FZ_DIR/real-memory.txt" "$FZ_DIR/real-new.txt" >/dev/null &&
     fz_real=$("$FUZZY_BENCH" quality "$FZ_DIR/real-memory.txt" "$FZ_DIR/real-new.txt" --sample 100000); then
    sed -n 's/^\(queries\|agreement\)/  real catalogs, \1/p' <<<"$fz_real"
    bench_ratio "45 misses / query (real catalogs)" \
      "$(sed -n 's|^misses per query = \([0-9.]*\).*|\1|p' <<<"$fz_real")" 0.001
  else
    echo "  no zh_CN catalogs in $fz_catalogs: the real texts' row is left out"
  fi

  fz_args=(run 45 --dict01 "$FZ_DIR/new.txt" --dict02 "$DICT" --output "$FZ_DIR/out.txt")
  fz_loads='' fz_run=''
  if best_of_pair fz_loads fz_run "${UNTIL_QUESTION[@]}" "$PXDICT" "${fz_args[@]}" -- "$PXDICT" "${fz_args[@]}" --yes; then
    fz_rss=$BEST_RSS
    echo "  45: ${fz_run}s, loads ${fz_loads}s, wrote $(stat -c %s "$FZ_DIR/out.txt") and" \
         "$(stat -c %s "$FZ_DIR/out.txt.fuzzy.txt") bytes ${fz_rss:+(max RSS ${fz_rss} KB)}"
    sed -n 's/^结果：/  /p' "$WORK/last.log"
    bench_row "45 / loads of both" "$fz_run" "$fz_loads" -
    floor_row "function 45" "$fz_run" "$(stat -c %s "$FZ_DIR/out.txt"),$(stat -c %s "$FZ_DIR/out.txt.fuzzy.txt")" \
      "$FZ_DIR/new.txt" "$DICT"
    rss_row "peak RSS 45 / dictionaries read" "$fz_rss" $((FILE_SIZE + FZ_NEW_SIZE)) 3
    fz_04=''
    if best_of fz_04 "$PXDICT" run 04 --dict01 "$FZ_DIR/new.txt" --dict02 "$DICT" --output "$FZ_DIR/out04.txt" --yes; then
      echo "  04 on the same pair: ${fz_04}s"
      bench_row "45 / 04 (exact only), same pair" "$fz_run" "$fz_04" -
    fi
  else
    bench_ratio "45 / loads of both" n/a -
  fi
  rm -f "$FZ_DIR/out.txt" "$FZ_DIR/out.txt.fuzzy.txt" "$FZ_DIR/out04.txt"

  if [[ ${BENCH_MSGMERGE:-0} == 1 ]]; then
    if ! command -v msgmerge >/dev/null; then
      echo "  msgmerge is missing (Debian package gettext; scripts/setup.sh installs it)" >&2
      FAILED=1
    elif "$FUZZY_BENCH" new-version "$DICT" "$FZ_DIR/changed.txt" --seed "$SEED" --only-changed 2000 &&
         "$FUZZY_BENCH" po "$DICT" "$FZ_DIR/changed.txt" "$FZ_DIR/tm.po" "$FZ_DIR/new.pot"; then
      measured_or_failed "$PXDICT" run 45 --dict01 "$FZ_DIR/changed.txt" --dict02 "$DICT" \
        --output "$FZ_DIR/out.txt" --yes && fz_small=$RUN_WALL
      sed -n 's/^结果：/  45: /p' "$WORK/last.log"
      measured_or_failed msgmerge --previous -o "$FZ_DIR/out.po" "$FZ_DIR/tm.po" "$FZ_DIR/new.pot" &&
        fz_msgmerge=$RUN_WALL
      if [[ -f $FZ_DIR/out.po ]]; then
        echo "  msgmerge: ${fz_msgmerge}s (max RSS ${RUN_RSS:-n/a} KB), $(grep -c '^#, fuzzy' "$FZ_DIR/out.po")" \
             "fuzzy, $(grep -c '^msgid ' "$FZ_DIR/out.po") messages; 45: ${fz_small:-n/a}s"
      fi
      bench_row "45 / msgmerge (2,000 changed)" "${fz_small:-}" "${fz_msgmerge:-}" 0.05
      if [[ -f $FZ_DIR/real-new.txt ]] &&
         "$FUZZY_BENCH" po "$FZ_DIR/real-memory.txt" "$FZ_DIR/real-new.txt" "$FZ_DIR/rtm.po" "$FZ_DIR/rnew.pot" &&
         measured_or_failed "$PXDICT" run 45 --dict01 "$FZ_DIR/real-new.txt" --dict02 "$FZ_DIR/real-memory.txt" \
           --output "$FZ_DIR/out.txt" --yes; then
        fz_real45=$RUN_WALL
        sed -n 's/^结果：/  45 on the real catalogs: /p' "$WORK/last.log"
        if measured_or_failed msgmerge --previous -o "$FZ_DIR/rout.po" "$FZ_DIR/rtm.po" "$FZ_DIR/rnew.pot"; then
          echo "  msgmerge on the real catalogs: ${RUN_WALL}s, $(grep -c '^#, fuzzy' "$FZ_DIR/rout.po") fuzzy" \
               "of $(grep -c '^msgid ' "$FZ_DIR/rout.po") messages; 45: ${fz_real45}s"
          bench_row "45 / msgmerge (real catalogs)" "$fz_real45" "$RUN_WALL" -
        fi
      fi
    else
      FAILED=1
    fi
  fi
fi
rm -rf "$FZ_DIR"
