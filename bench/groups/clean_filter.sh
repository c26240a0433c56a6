# Cleaning and filtering functions (sourced by bench/run.sh): each run is
# timed against the load alone, with its peak memory against the bytes of
# the dictionaries it reads.

# Dictionary 02 for function 24: 50,000 remark keys. Most look like the
# generated remarks but never occur in them (five digits where the remarks
# have four), some are unrelated words, and one in five hundred occurs.
CF_KEYS="$CACHE/remark-keys-50000.txt"
if [[ ! -s $CF_KEYS ]]; then
  awk 'BEGIN {
    split("UI_Menu UI_Shop UI_Dialog Item_Name Item_Desc Quest_Title Quest_Desc NPC_Talk " \
          "Skill_Name Skill_Desc Map_Name Sys_Msg Tutorial Battle_Log Achievement", prefix, " ")
    printf "remark keys\r\n"
    for (i = 0; i < 50000; ++i) {
      if (i % 500 == 0) key = sprintf("%s_%04d", prefix[i % 15 + 1], i % 10000)
      else if (i % 2 == 0) key = sprintf("%s_%05d", prefix[i % 15 + 1], i)
      else key = sprintf("tag%07d", i * 7919 % 10000000)
      printf "\r\nkqmrt_res_No.%08d\r\nkqmrt_res_ENG_Start\r\nk%d\r\nkqmrt_res_ENG_End\r\n", i, i
      printf "kqmrt_res_CHI_Start\r\n\r\nkqmrt_res_CHI_End\r\n"
      printf "kqmrt_res_Remark00_Start\r\n%s\r\nkqmrt_res_Remark00_End\r\n", key
    }
    printf "\r\n\r\n\r\nkqmrt_res_All_End\r\n"
  }' >"$CF_KEYS.part"
  mv "$CF_KEYS.part" "$CF_KEYS"
fi
CF_KEYS_SIZE=$(stat -c %s "$CF_KEYS")
CF_OUT="$WORK/clean_filter_out.txt"

# The runs are all bound by the load, whose time swings with the machine's
# other work; so the rounds alternate the load alone with the functions, and
# each function is compared with the best load alone of the whole run.
# 25 adds its header to a copy of every entry: at the largest size it
# reads a dictionary a little smaller, which its output's load limit allows
# (stand_in; 0.05 % smaller, against the same load alone).
stand_in CF_DICT_25 199900000
CF_LABELS=("function 01" "function 03" "function 20" "function 21" "function 22" "function 23"
           "function 24, 50000 keys" "function 25")
CF_TARGETS=(2 2 2 2 1.5 1.5 3 2)
CF_BYTES=("$FILE_SIZE" "$FILE_SIZE" "$FILE_SIZE" "$FILE_SIZE" "$FILE_SIZE" "$FILE_SIZE"
          "$((FILE_SIZE + CF_KEYS_SIZE))" "$(stat -c %s "$CF_DICT_25")")
CF_ARGS=("01 --dict01 $DICT" "03 --dict01 $DICT" "20 --dict01 $DICT" "21 --dict01 $DICT" "22 --dict01 $DICT --dict02 16"
         "23 --dict01 $DICT --dict02 16" "24 --dict01 $DICT --dict02 $CF_KEYS" "25 --dict01 $CF_DICT_25 --dict02 ENG")
CF_INPUTS=("$DICT" "$DICT" "$DICT" "$DICT" "$DICT" "$DICT" "$DICT $CF_KEYS" "$CF_DICT_25")
CF_BEST=() CF_RSS=() CF_WROTE=() cf_load=$LOAD_ALONE cf_ok=1
for ((round = 1; round <= RUNS && cf_ok; ++round)); do
  if run_measured sh -c '"$0" "$@"; test $? -eq 3' "$PXDICT" run 00 --dict01 "$DICT"; then
    cf_load=$(min_of "$cf_load" "$RUN_WALL")
  fi
  for i in "${!CF_ARGS[@]}"; do
    # shellcheck disable=SC2086  # the arguments hold no blanks
    if ! run_measured "$PXDICT" run ${CF_ARGS[i]} --output "$CF_OUT" --yes; then
      echo "failed: pxdict run ${CF_ARGS[i]}" >&2
      tail -n 20 "$WORK/last.log" >&2
      FAILED=1 cf_ok=0
      break
    fi
    CF_BEST[i]=$(min_of "${CF_BEST[i]:-}" "$RUN_WALL")
    [[ -n $RUN_RSS ]] && CF_RSS[i]=$(max_of "${CF_RSS[i]:-}" "$RUN_RSS")
    CF_WROTE[i]=$(stat -c %s "$CF_OUT")
    rm -f "$CF_OUT"
  done
done
if ((cf_ok)); then
  echo "  load alone: ${cf_load}s (best of this group's rounds and the shared baseline)"
  for i in "${!CF_ARGS[@]}"; do
    echo "  ${CF_LABELS[i]}: ${CF_BEST[i]}s, wrote ${CF_WROTE[i]} bytes, peak RSS ${CF_RSS[i]:-n/a} KB"
    bench_row "${CF_LABELS[i]} / load alone" "${CF_BEST[i]}" "$cf_load" "${CF_TARGETS[i]}"
    # shellcheck disable=SC2086  # the paths hold no blanks
    floor_row "${CF_LABELS[i]}" "${CF_BEST[i]}" "${CF_WROTE[i]}" ${CF_INPUTS[i]}
    rss_row "peak RSS ${CF_LABELS[i]} / input" "${CF_RSS[i]:-}" "${CF_BYTES[i]}" 3
  done
fi
