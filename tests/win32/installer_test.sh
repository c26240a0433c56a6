#!/usr/bin/env bash
# The Windows installer under Wine: a silent install into a folder of our
# own, the installed pxdict.exe answers as the built one, the shortcuts and
# the entry among installed programs are there; a silent uninstall then
# leaves nothing of ours.
# installer_test.sh SETUP.exe BUILT_PXDICT.exe WINE_RUN
set -euo pipefail
setup="$1" built="$2" wine_run="$3"
fail() { echo "installer_test: $*" >&2; exit 1; }

prefix="${PXDICT_WINEPREFIX:-$(cd "$(dirname "$wine_run")/.." && pwd)/build-windows/wineprefix}"
name="pxdict-installer-test-$$"
folder="$prefix/drive_c/$name"
menu="$prefix/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pemberlux 字符串字典工具"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\PX_StringDict_Tools'
trap 'rm -rf "$folder"' EXIT

# As a Windows path: makensis leaves the installer without the executable
# bit, which Wine wants of a Unix path.
"$wine_run" "Z:${setup//\//\\}" /S "/D=C:\\$name" || fail "the silent install failed"
for file in PX_StringDict_Tools.exe pxdict.exe PX_StringDict_Tools.txt pxdict.txt uninstall.exe; do
  [ -f "$folder/$file" ] || fail "not installed: $file"
done
cmp -s "$folder/pxdict.exe" "$built" || fail "the installed pxdict.exe is not the built one"
installed_version="$("$wine_run" "C:\\$name\\pxdict.exe" --version | tr -d '\r')"
built_version="$("$wine_run" "$built" --version | tr -d '\r')"
[ -n "$installed_version" ] && [ "$installed_version" = "$built_version" ] ||
  fail "installed pxdict.exe --version: '$installed_version', built: '$built_version'"
for link in "Pemberlux 字符串字典工具" 使用说明 "pxdict 命令行说明" 卸载; do
  [ -f "$menu/$link.lnk" ] || fail "no Start-menu shortcut $link"
done
"$wine_run" reg query "$key" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -q "DisplayVersion.*REG_SZ.*${built_version##* }" ||
  fail "no entry among the installed programs with the version"

# The uninstaller copies itself away and runs from there: wait for its work.
"$wine_run" "C:\\$name\\uninstall.exe" /S || fail "the silent uninstall failed"
for _ in $(seq 1 600); do
  [ ! -e "$folder" ] && [ ! -e "$menu" ] && break
  sleep 0.2
done
[ ! -e "$folder" ] || fail "the uninstall left $(ls "$folder")"
[ ! -e "$menu" ] || fail "the uninstall left the Start-menu folder"
if "$wine_run" reg query "$key" >/dev/null 2>&1; then fail "the uninstall left the installed programs' entry"; fi
