# Functions 02, 04, 13, 14 and 18 on the benchmark dictionary. Sourced by
# bench/run.sh (see there for the variables it finds). Each function is
# timed against the same run's loads of its dictionaries: pxdict stops at
# the question when it has no terminal and no --yes, after loading them.

ML_DIR="$WORK/merge_lookup"
mkdir -p "$ML_DIR"

# Keyword dictionary of 50,000 entries for 13 and 14: two- and three-word
# phrases cut from the ENG texts of another generated dictionary, so that
# some of them occur in the benchmark dictionary and most do not. Kept in the
# cache (the mechanisms' benchmark reads it too), keyed by the generator.
ML_KEYWORDS="$CACHE/eng-keywords-50000-$GEN_KEY.txt"
if [[ ! -s $ML_KEYWORDS ]]; then
  "$GEN" --bytes 30000000 --seed 77 --eng-lines "$ML_DIR/eng-lines" "$ML_DIR/keyword-source.txt" >/dev/null
  awk -v want=50000 'BEGIN { srand(77); printf "keywords\r\n" }
    NF >= 2 && n < want {
      words = NF >= 3 && rand() < 0.5 ? 3 : 2
      first = int(rand() * (NF - words + 1)) + 1
      phrase = $first
      for (k = 1; k < words; ++k) phrase = phrase " " $(first + k)
      printf "\r\nkqmrt_res_No.%08d\r\nkqmrt_res_ENG_Start\r\n%s\r\nkqmrt_res_ENG_End\r\n", n, phrase
      printf "kqmrt_res_CHI_Start\r\n\r\nkqmrt_res_CHI_End\r\nkqmrt_res_Remark00_Start\r\n\r\nkqmrt_res_Remark00_End\r\n"
      ++n
    }
    END { printf "\r\n\r\n\r\nkqmrt_res_All_End\r\n"; if (n < want) exit 1 }' \
    "$ML_DIR/eng-lines" >"$ML_KEYWORDS.part" && mv "$ML_KEYWORDS.part" "$ML_KEYWORDS" ||
    { echo "  too few keyword phrases" >&2; FAILED=1; }
  rm -f "$ML_DIR/eng-lines" "$ML_DIR/keyword-source.txt" "$ML_KEYWORDS.part"
fi
ML_KEYWORD_SIZE=$(stat -c %s "$ML_KEYWORDS")

# A sorted dictionary 02 for 04: function 00's sorted output of $DICT.
"$PXDICT" run 00 --dict01 "$DICT" --yes </dev/null >/dev/null 2>&1 || FAILED=1
mv "$DICT.sort.txt" "$ML_DIR/sorted.txt" 2>/dev/null || FAILED=1
rm -f "$DICT.repeat.txt"
ML_SORTED_SIZE=$(stat -c %s "$ML_DIR/sorted.txt" 2>/dev/null || echo 0)


# ml_case LABEL TARGET RSS_BYTES DICT02 FUNCTION: times the function with --yes against
# the same command stopping at its question, round by round, and records
# both rows.
ml_case() {
  local label=$1 target=$2 bytes=$3 dict02=$4 number=$5 loads='' run='' wrote=''
  local args=(run "$number" --dict01 "$DICT" --dict02 "$dict02" --output "$ML_DIR/out.txt")
  best_of_pair loads run "${UNTIL_QUESTION[@]}" "$PXDICT" "${args[@]}" -- "$PXDICT" "${args[@]}" --yes || true
  if [[ -f $ML_DIR/out.txt ]]; then
    wrote=$(stat -c %s "$ML_DIR/out.txt")
    echo "  $number: ${run}s, loads ${loads}s, wrote $wrote bytes ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
  fi
  rm -f "$ML_DIR/out.txt"
  bench_row "$label" "$run" "$loads" "$target"
  floor_row "function $number" "$run" "$wrote" "$DICT" "$dict02"
  rss_row "peak RSS $number / dictionaries read" "$BEST_RSS" "$bytes" 3
}

ml_case "function 02 / loads of both" 2 $((FILE_SIZE * 2)) "$DICT" 02
ml_case "function 04 / loads of both (sorted 02)" 2 $((FILE_SIZE + ML_SORTED_SIZE)) "$ML_DIR/sorted.txt" 04
ml_case "function 13 / loads of both (50,000 keys)" 3 $((FILE_SIZE + ML_KEYWORD_SIZE)) "$ML_KEYWORDS" 13
ml_case "function 14 / loads of both (50,000 keys)" 3 $((FILE_SIZE + ML_KEYWORD_SIZE)) "$ML_KEYWORDS" 14

# 18 against function 00 on the same dictionary, round by round; 00's
# outputs beside the dictionary go before each round.
ML_18='' ML_F00='' ML_18_RSS=''
for ((round = 1; round <= RUNS; ++round)); do
  rm -f "$DICT.repeat.txt" "$DICT.sort.txt"
  measured_or_failed "$PXDICT" run 00 --dict01 "$DICT" --yes || break
  ML_F00=$(min_of "$ML_F00" "$RUN_WALL")
  measured_or_failed "$PXDICT" run 18 --dict01 "$DICT" --output "$ML_DIR/out.txt" --yes || break
  ML_18=$(min_of "$ML_18" "$RUN_WALL")
  ML_18_WROTE=$(stat -c %s "$ML_DIR/out.txt")
  [[ -n $RUN_RSS ]] && ML_18_RSS=$(max_of "$ML_18_RSS" "$RUN_RSS")
done
rm -f "$DICT.repeat.txt" "$DICT.sort.txt" "$ML_DIR/out.txt"
BEST_RSS=$ML_18_RSS
echo "  18: ${ML_18}s, function 00 ${ML_F00}s ${BEST_RSS:+(max RSS ${BEST_RSS} KB)}"
bench_row "function 18 / function 00" "$ML_18" "$ML_F00" 1
floor_row "function 18" "$ML_18" "${ML_18_WROTE:-}" "$DICT"
rss_row "peak RSS 18 / dictionary read" "$BEST_RSS" "$FILE_SIZE" 3
rm -rf "$ML_DIR"
