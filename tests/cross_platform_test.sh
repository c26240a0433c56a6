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
    02|04|13|14|18|24) echo "词典.txt" ;;
    05|06) echo "~" ;;
    12) echo ".,!?" ;;
    15|16|17) echo "|编" ;;
    22|23) echo "12" ;;
    25) echo "CHI" ;;
    *) echo "" ;;
  esac
}

mask() { sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2}[ T][0-9]{2}:[0-9]{2}:[0-9]{2}(Z)?/YYYY-MM-DD hh:mm:ss/g' "$1"; }

functions=$("$linux" list | cut -d' ' -f1)
failures=0
compared=0
for nn in $functions; do
  for side in linux windows; do
    dir="$work/$side/$nn"
    mkdir -p "$dir"
    cp "$work/in/"* "$dir/"
    args=(run "$nn" --dict01 a.txt --dict02 "$(second_input "$nn")" --output "out-$nn.txt" --yes)
    if [ "$side" = linux ]; then
      (cd "$dir" && "$linux" "${args[@]}" >.stdout 2>.stderr; echo $? >.status)
    else
      (cd "$dir" && "$wine_run" "$windows" "${args[@]}" >.stdout 2>.stderr; echo $? >.status)
    fi
  done
  left="$work/linux/$nn" right="$work/windows/$nn"
  names_left=$(cd "$left" && find . -type f | sort)
  names_right=$(cd "$right" && find . -type f | sort)
  if [ "$names_left" != "$names_right" ]; then
    echo "FAIL $nn: different files: [$names_left] vs [$names_right]"
    failures=$((failures + 1))
    continue
  fi
  for name in $names_left; do
    if ! cmp -s <(mask "$left/$name") <(mask "$right/$name"); then
      echo "FAIL $nn: $name differs"
      diff <(mask "$left/$name" | head -c 4000 | od -c | head -20) <(mask "$right/$name" | head -c 4000 | od -c | head -20) | head -20
      failures=$((failures + 1))
    fi
    compared=$((compared + 1))
  done
  echo "function $nn: status $(cat "$left/.status"), $(echo "$names_left" | wc -l) files alike"
done
echo "$compared files compared, $failures differ"
[ "$failures" -eq 0 ]
