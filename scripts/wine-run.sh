#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's own settings:
#   scripts/wine-run.sh PROGRAM [ARGS...]
# The Wine prefix is the project's (build-windows/wineprefix, or
# $PXDICT_WINEPREFIX), never the user's ~/.wine; Wine's debug output is off,
# since it would land in the program's standard error.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${PXDICT_WINEPREFIX:-$root/build-windows/wineprefix}"
export WINEDEBUG=-all
export WINEARCH=win64
# No "Wine Mono/Gecko missing" dialogs, no desktop integration.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=;winemenubuilder.exe=d}"
unset DISPLAY WAYLAND_DISPLAY

wine=""
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 || true)" "$(command -v wine || true)"; do
  if [ -n "$candidate" ] && [ -x "$candidate" ]; then wine=$candidate; break; fi
done
if [ -z "$wine" ]; then
  echo "wine-run: Wine is not installed (scripts/setup-windows.sh installs it)" >&2
  exit 127
fi
if [ ! -d "$WINEPREFIX" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  # The first run creates the prefix; its messages are not the program's.
  "$wine" wineboot --init >/dev/null 2>&1 || true
fi
# A Wine server of the prefix, started apart from the caller's standard
# streams: a server that the program started would hold them (and keep
# ctest waiting) until it ends. It stays 3 seconds after its last program.
wineserver="$(dirname "$wine")/wineserver"
[ -x "$wineserver" ] || wineserver="$(command -v wineserver || true)"
if [ -n "$wineserver" ]; then
  "$wineserver" -p3 </dev/null >/dev/null 2>&1 || true
fi
exec "$wine" "$@"
