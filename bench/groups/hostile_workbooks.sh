# Function 43 on small workbooks made to keep it reading (2000 sheets that
# name one part; ten million empty rows after the end row) against 43 on the
# same workbook without them: the reader reads no part twice and counts
# every row, so both are refused after little more than the plain one takes.
# Sourced by bench/run.sh.

HOSTILE=$(find_exe pxdict_hostile_workbook bench) || HOSTILE=
# shellcheck disable=SC2016
UNTIL_REFUSED=(bash -c '"$@"; [[ $? -eq 1 ]]' until-refused)
if [[ -n $HOSTILE ]]; then
  "$HOSTILE" plain "$WORK/plain.xlsx"
  for kind in sheets rows; do
    "$HOSTILE" "$kind" "$WORK/$kind.xlsx"
    echo "  $kind: $(stat -c %s "$WORK/$kind.xlsx") bytes"
    if best_of_pair T_PLAIN T_HOSTILE "$PXDICT" run 43 --dict01 "$WORK/plain.xlsx" --output "$WORK/h43.txt" --yes \
        -- "${UNTIL_REFUSED[@]}" "$PXDICT" run 43 --dict01 "$WORK/$kind.xlsx" --output "$WORK/h43.txt" --yes; then
      echo "  43 on $kind: ${T_HOSTILE}s, on the plain workbook ${T_PLAIN}s"
      bench_row "43 hostile ($kind) / plain" "$T_HOSTILE" "$T_PLAIN" 20
    fi
    rm -f "$WORK/$kind.xlsx" "$WORK/h43.txt"
  done
  rm -f "$WORK/plain.xlsx"
else
  echo "warning: pxdict_hostile_workbook not built; skipping the hostile workbooks" >&2
fi
