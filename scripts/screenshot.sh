#!/bin/sh
# Saves a picture of the main dialog as it starts up.
#
#   scripts/screenshot.sh [build-dir] [output.png] [WIDTHxHEIGHT FUNCTION DICT01]
#
# Builds PX_StringDict_Tools in build-dir (default: build) when needed, runs
# it on a virtual X display (or Qt's offscreen platform when xvfb-run is
# missing) with PXDICT_SCREENSHOT set, so that the dialog saves its own
# picture once it is shown and closes. Default output: docs/screenshot.png.
# It starts as the first time, from settings of its own; with the last three
# arguments, as if the last session had left it at that size with that
# function and dictionary 01.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-build}
output=${2:-docs/screenshot.png}
case $build in /*) ;; *) build=$root/$build ;; esac
case $output in /*) ;; *) output=$root/$output ;; esac

if [ ! -f "$build/CMakeCache.txt" ]; then
  generator=
  command -v ninja >/dev/null 2>&1 && generator="-G Ninja"
  # shellcheck disable=SC2086  # the generator is one or two words
  cmake -S "$root" -B "$build" $generator -DPXDICT_BUILD_GUI=ON
fi
cmake --build "$build" --target PX_StringDict_Tools

program=$(find "$build" -type f -name PX_StringDict_Tools -perm -u+x | head -n 1)
if [ -z "$program" ]; then
  echo "screenshot: PX_StringDict_Tools not found under $build" >&2
  exit 1
fi

# The dialog reads and writes what it remembers here, never in the user's settings.
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
if [ $# -ge 5 ]; then
  mkdir -p "$config/应用程序向导生成的本地应用程序"
  printf '[General]\nfunction=%s\ndict01=%s\n' "$4" "$5" \
    >"$config/应用程序向导生成的本地应用程序/PX_StringDict_Tools.conf"
fi
size=${3:-}

mkdir -p "$(dirname "$output")"
rm -f "$output"
if command -v xvfb-run >/dev/null 2>&1; then
  XDG_CONFIG_HOME=$config PXDICT_SCREENSHOT=$output PXDICT_SCREENSHOT_SIZE=$size QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$program"
else
  XDG_CONFIG_HOME=$config PXDICT_SCREENSHOT=$output PXDICT_SCREENSHOT_SIZE=$size QT_QPA_PLATFORM=offscreen "$program"
fi

if [ ! -s "$output" ]; then
  echo "screenshot: no picture was saved" >&2
  exit 1
fi
echo "screenshot: $output"
