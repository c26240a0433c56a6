#!/usr/bin/env bash
# pxdict on Linux and pxdict.exe under Wine give the same bytes: the same
# commands on the same generated dictionaries, compared file by file with
# the header's date and time masked, and with the same exit status and
# messages.
#
#   cross_platform_test.sh LINUX_PXDICT PXDICT_GEN WINDOWS_PXDICT WINE_RUN
#
# Exits 77 (skipped) when a program or Wine is missing.
set -uo pipefail
linux=$1 gen=$2 windows=$3 wine_run=$4

for program in "$linux" "$gen" "$windows"; do
  if [ ! -x "$program" ] && [ ! -f "$program" ]; then
    echo "skipped: $program is not built"
    exit 77
  fi
done
if ! "$wine_run" "$windows" --version >/dev/null 2>&1; then
  echo "skipped: Wine cannot run $windows"
  exit 77
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in" "$work/linux" "$work/windows"
"$gen" --bytes 400000 --seed 7 --dup-rate 0.2 "$work/in/a.txt" >/dev/null
"$gen" --bytes 200000 --seed 8 --dup-rate 0.1 "$work/in/b.txt" >/dev/null
# A Chinese file name, and dictionary texts with what GBK tells apart.
cp "$work/in/b.txt" "$work/in/词典.txt"

# Every function that takes one text besides dictionary 01 gets the same
# second input: a dictionary path for those that read dictionary 02, a
# parameter text for the others (a number, or Chinese characters that are
# turned into GBK on both systems alike).
second_input() {
  case $1 in
    02|04|13|14|18|24|44|45|46|48) echo "词典.txt" ;;
    47) echo "500" ;;
    05|06) echo "~" ;;
    12) echo ".,!?" ;;
    15|16|17) echo "|编" ;;
    22|23) echo "12" ;;
    25) echo "CHI" ;;
    *) echo "" ;;
  esac
}

mask() { sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}(Z)?/YYYY-MM-DD hh:mm:ss/g' "$1"; }

# entry NUMBER ENG CHI: one dictionary entry, CR LF as the files have it.
entry() {
  printf '\r\nkqmrt_res_No.%08d\r\nkqmrt_res_ENG_Start\r\n%s\r\nkqmrt_res_ENG_End\r\n' "$1" "$2"
  printf 'kqmrt_res_CHI_Start\r\n%s\r\nkqmrt_res_CHI_End\r\n' "$3"
  printf 'kqmrt_res_Remark00_Start\r\n\r\nkqmrt_res_Remark00_End\r\n'
}
dict_end() { printf '\r\n\r\n\r\nkqmrt_res_All_End\r\n'; }

# The code pages, whole: every double-byte character that glibc's GBK
# converts (found by iconv, one pair a line), one lead byte an entry, and
# the euro sign 0x80. Functions 41 and 42 must turn them into the same
# UTF-8 and back on both systems.
pairs=""
for ((lead = 0x81; lead <= 0xFE; ++lead)); do
  for ((trail = 0x40; trail <= 0xFE; ++trail)); do
    [ "$trail" -eq $((0x7F)) ] || printf -v pairs '%s\\x%02x\\x%02x\\n' "$pairs" "$lead" "$trail"
  done
done
printf "$pairs" | { iconv -c -f GBK -t UTF-8 || true; } | iconv -f UTF-8 -t GBK |
  LC_ALL=C grep -a -x -E $'[\x81-\xfe][\x40-\x7e\x80-\xfe]' >"$work/pairs.txt"
{
  n=0
  for ((lead = 0x81; lead <= 0xFE; ++lead)); do
    printf -v hex '%02x' "$lead"
    chars=$(LC_ALL=C grep -a "^$(printf "\\x$hex")" "$work/pairs.txt" | tr -d '\n')
    [ -z "$chars" ] || { entry "$n" "lead $hex" "$chars"; n=$((n + 1)); }
  done
  entry "$n" "euro" $'\x80'
  dict_end
} >"$work/in/table.gbk.txt"
# What GBK or glibc lack, one dictionary each: the user-defined areas (AA A1,
# A1 40), invalid trail bytes, a lone lead byte, 0xFF; in UTF-8, a letter
# GBK has not, a private-use character (Windows' 936 would give AA A1) and
# a character beyond the Basic Multilingual Plane.
missing_gbk=($'\xaa\xa1' $'\xa1\x40' $'\x81\x7f' $'\x81\x20' $'\x81' $'\xff')
missing_utf8=($'\xc5\x91' $'\xee\x80\x80' $'\xf0\x9f\x98\x80')
for i in "${!missing_gbk[@]}"; do
  { entry 0 "before" $'\xd6\xd0'; entry 1 "missing" "${missing_gbk[$i]}"; dict_end; } >"$work/in/missing$i.gbk.txt"
done
for i in "${!missing_utf8[@]}"; do
  { entry 0 "before" "中ö"; entry 1 "missing" "${missing_utf8[$i]}"; dict_end; } >"$work/in/missing$i.utf8.txt"
done
# UTF-8 dictionaries, a workbook and the exchange files, made by the Linux
# pxdict; both sides read the same.
(cd "$work/in" &&
  "$linux" run 51 --dict01 a.txt --output a.po --yes >/dev/null &&
  "$linux" run 51 --dict01 a.txt --output a.xlf --yes >/dev/null &&
  "$linux" run 51 --dict01 a.txt --output a.tmx --yes >/dev/null &&
  "$linux" run 41 --dict01 a.txt --output a.utf8.txt --yes >/dev/null &&
  "$linux" run 41 --dict01 table.gbk.txt --output table.utf8.txt --yes >/dev/null &&
  "$linux" run 40 --dict01 a.utf8.txt --output book.xml --yes >/dev/null) || {
  echo "FAIL: the Linux pxdict did not make the inputs"
  exit 1
}

# One case a line: a name, the function, dictionary 01 and the extension of
# the output (txt when none is given).
cases=$(
  for nn in $("$linux" list | cut -d' ' -f1); do echo "$nn $nn a.txt"; done
  echo "40-utf8 40 a.utf8.txt"
  echo "41-table 41 table.gbk.txt"
  echo "42-table 42 table.utf8.txt"
  echo "42-a 42 a.utf8.txt"
  echo "43-book 43 book.xml"
  for format in po xlf tmx; do
    echo "51-$format 51 a.txt $format"
    echo "52-$format 52 a.$format"
  done
  for i in "${!missing_gbk[@]}"; do echo "41-missing$i 41 missing$i.gbk.txt"; done
  for i in "${!missing_utf8[@]}"; do echo "42-missing$i 42 missing$i.utf8.txt"; done
)

failures=0
compared=0
while read -r name nn dict01 extension; do
  for side in linux windows; do
    dir="$work/$side/$name"
    mkdir -p "$dir"
    cp "$work/in/$dict01" "$work/in/词典.txt" "$dir/"
    args=(run "$nn" --dict01 "$dict01" --dict02 "$(second_input "$nn")" --output "out-$nn.${extension:-txt}" --yes)
    if [ "$side" = linux ]; then
      (cd "$dir" && "$linux" "${args[@]}" >.stdout 2>.stderr </dev/null; echo $? >.status)
    else
      (cd "$dir" && "$wine_run" "$windows" "${args[@]}" >.stdout 2>.stderr </dev/null; echo $? >.status)
    fi
  done
  left="$work/linux/$name" right="$work/windows/$name"
  names_left=$(cd "$left" && find . -type f | sort)
  names_right=$(cd "$right" && find . -type f | sort)
  if [ "$names_left" != "$names_right" ]; then
    echo "FAIL $name: different files: [$names_left] vs [$names_right]"
    for side in "$left" "$right"; do
      echo "  $side: status $(cat "$side/.status"); stderr: $(head -c 400 "$side/.stderr")"
    done
    failures=$((failures + 1))
    continue
  fi
  for file in $names_left; do
    if ! cmp -s <(mask "$left/$file") <(mask "$right/$file"); then
      echo "FAIL $name: $file differs"
      diff <(mask "$left/$file" | head -c 4000 | od -c | head -20) <(mask "$right/$file" | head -c 4000 | od -c | head -20) | head -20
      failures=$((failures + 1))
    fi
    compared=$((compared + 1))
  done
  echo "$name: status $(cat "$left/.status"), $(echo "$names_left" | wc -l) files alike"
done <<<"$cases"
echo "$compared files compared, $failures differ"
[ "$failures" -eq 0 ]
