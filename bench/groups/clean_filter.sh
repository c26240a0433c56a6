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

# cf_case LABEL TARGET BYTES_READ ARGS...: one function, best of $RUNS.
cf_case() {
  local label=$1 target=$2 bytes=$3 cf_best
  shift 3
  if best_of cf_best "$PXDICT" run "$@" --output "$CF_OUT" --yes; then
    echo "  $label: ${cf_best}s (load alone ${LOAD_ALONE}s), wrote $(stat -c %s "$CF_OUT") bytes," \
         "peak RSS ${BEST_RSS:-n/a} KB"
    bench_row "$label / load alone" "$cf_best" "$LOAD_ALONE" "$target"
    rss_row "peak RSS $label / input" "$BEST_RSS" "$bytes" 3
  fi
  rm -f "$CF_OUT"
}

cf_case "function 01" 2 "$FILE_SIZE" 01 --dict01 "$DICT"
cf_case "function 03" 2 "$FILE_SIZE" 03 --dict01 "$DICT"
cf_case "function 22" 1.5 "$FILE_SIZE" 22 --dict01 "$DICT" --dict02 16
cf_case "function 24, 50000 keys" 3 "$((FILE_SIZE + CF_KEYS_SIZE))" 24 --dict01 "$DICT" --dict02 "$CF_KEYS"
