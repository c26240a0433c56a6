#!/usr/bin/env bash
# Runs a Windows program that shows windows under Wine, on a virtual X
# display of its own (Xvfb), with the project's Wine prefix for windows:
#   scripts/wine-gui-run.sh PROGRAM [ARGS...]
# The prefix (build-windows/wineprefix-gui, or $PXDICT_GUI_WINEPREFIX) is
# kept apart from the suite's, whose Wine server runs without a display. In
# it the dialog font ("MS Shell Dlg") and Wine's own UI fonts are Noto Sans
# CJK SC, as a Chinese Windows maps them to a Chinese font, and programs run
# in a virtual desktop, which draws the windows' frames without a window
# manager. With PXDICT_SCREENSHOT=FILE.png, a picture of the display is
# taken once PROGRAM has run for PXDICT_SCREENSHOT_AFTER seconds.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${PXDICT_GUI_WINEPREFIX:-$root/build-windows/wineprefix-gui}"
export WINEDEBUG=-all
export WINEARCH=win64
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
unset WAYLAND_DISPLAY

wine=/usr/lib/wine/wine64
[ -x "$wine" ] || wine="$(command -v wine64 || command -v wine || true)"
if [ -z "$wine" ] || ! command -v Xvfb >/dev/null; then
  echo "wine-gui-run: Wine or Xvfb is not installed (scripts/setup-windows.sh installs them)" >&2
  exit 127
fi
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver)"

# A display of its own: Xvfb picks a free number and writes it to fd 3.
display_file="$(mktemp)"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$display_file" >/dev/null 2>&1 &
xvfb=$!
cleanup() {
  # The prefix's server and its desktop hold this display: they end with it.
  "$wineserver" -k >/dev/null 2>&1 || true
  "$wineserver" -w >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
  wait "$xvfb" 2>/dev/null || true
  rm -f "$display_file"
}
trap cleanup EXIT
for _ in $(seq 1 100); do
  [ -s "$display_file" ] && break
  sleep 0.1
done
[ -s "$display_file" ] || { echo "wine-gui-run: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$display_file")"

# One program at a time in the prefix: its server holds one display.
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/.pxdict-fonts" ]; then
  "$wine" wineboot --init >/dev/null 2>&1 || true
  reg="Z:$root/scripts/wine-gui.reg"
  "$wine" regedit /S "${reg//\//\\}" >/dev/null 2>&1
  "$wineserver" -w
  touch "$WINEPREFIX/.pxdict-fonts"
fi

if [ -n "${PXDICT_SCREENSHOT:-}" ]; then
  "$wine" "$@" &
  program=$!
  sleep "${PXDICT_SCREENSHOT_AFTER:-10}"
  import -display "$DISPLAY" -window root "$PXDICT_SCREENSHOT"
  wait "$program"
else
  "$wine" "$@"
fi
