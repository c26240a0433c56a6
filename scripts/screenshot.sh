#!/bin/sh
# Saves a picture of the main dialog as it starts up.
#
#   scripts/screenshot.sh [build-dir] [output.png]
#
# Builds PX_StringDict_Tools in build-dir (default: build) when needed, runs
# it on a virtual X display (or Qt's offscreen platform when xvfb-run is
# missing) with PXDICT_SCREENSHOT set, so that the dialog saves its own
# picture once it is shown and closes. Default output: docs/screenshot.png.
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

mkdir -p "$(dirname "$output")"
rm -f "$output"
if command -v xvfb-run >/dev/null 2>&1; then
  PXDICT_SCREENSHOT=$output QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 1280x800x24 -dpi 96" "$program"
else
  PXDICT_SCREENSHOT=$output QT_QPA_PLATFORM=offscreen "$program"
fi

if [ ! -s "$output" ]; then
  echo "screenshot: no picture was saved" >&2
  exit 1
fi
echo "screenshot: $output"
