#!/usr/bin/env bash
# Installs the build into a DESTDIR and runs the installed pxdict there, then
# builds the Debian package and checks its files, its dependencies and lintian.
# install_test.sh BUILD_DIR FIXTURE_DIR GUI(0|1) CMAKE CPACK
set -euo pipefail
build="$1" fixture="$2" gui="$3" cmake="$4" cpack="$5"
export LC_ALL=C.UTF-8

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "install_test: $*" >&2; exit 1; }

# The installed pxdict lists the functions and runs function 00.
DESTDIR="$tmp/root" "$cmake" --install "$build" --prefix /usr >/dev/null
installed="$tmp/root/usr/bin/pxdict"
[ -x "$installed" ] || fail "no installed pxdict"
"$installed" list >"$tmp/list"
"$build/cli/pxdict" list >"$tmp/built-list"
cmp -s "$tmp/list" "$tmp/built-list" || fail "the installed pxdict lists other functions than the built one"
[ "$(wc -l <"$tmp/list")" -ge 31 ] || fail "pxdict list prints fewer than 31 functions"
[ "$(head -n 1 "$tmp/list")" = "00 功能号00：整理资源，去前后空格、查重、排序。" ] || fail "pxdict list: wrong first line"

mkdir "$tmp/work"
cp "$fixture/input.txt" "$tmp/work/input.txt"
(cd "$tmp/work" && "$installed" run 00 --dict01 input.txt --yes >/dev/null 2>&1) || fail "pxdict run 00 did not complete"
mask() { sed -E 's/[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2}/YYYY-MM-DD hh:mm:ss/g' "$1"; }
for kind in sort repeat; do
  cmp -s <(mask "$tmp/work/input.txt.$kind.txt") <(mask "$fixture/expected.$kind.txt") ||
    fail "pxdict run 00: input.txt.$kind.txt differs from expected.$kind.txt"
done

if [ "$gui" = 1 ]; then
  desktop-file-validate "$tmp/root/usr/share/applications/px-stringdict-tools.desktop" ||
    fail "the desktop entry is not valid"
fi

# The package.
"$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >/dev/null
debs=("$tmp"/pkg/*.deb)
[ ${#debs[@]} -eq 1 ] || fail "expected one package, found ${#debs[@]}"
deb="${debs[0]}"

expected=(
  ./usr/bin/pxdict
  ./usr/share/doc/px-stringdict-tools/changelog.gz
  ./usr/share/doc/px-stringdict-tools/copyright
  ./usr/share/man/man1/pxdict.1.gz
)
if [ "$gui" = 1 ]; then
  expected+=(
    ./usr/bin/PX_StringDict_Tools
    ./usr/share/applications/px-stringdict-tools.desktop
    ./usr/share/icons/hicolor/256x256/apps/px-stringdict-tools.png
    ./usr/share/man/man1/PX_StringDict_Tools.1.gz
  )
fi
diff <(printf '%s\n' "${expected[@]}" | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort) || fail "the package's file list differs"

version="$(dpkg-deb -f "$deb" Version)"
dpkg-deb -x "$deb" "$tmp/deb"
changelog_version="$(zcat "$tmp/deb/usr/share/doc/px-stringdict-tools/changelog.gz" | head -n 1 | sed -E 's/^[^(]*\(([^)]*)\).*/\1/')"
[ "$changelog_version" = "$version" ] || fail "the changelog's last entry is $changelog_version, the package $version"
"$tmp/deb/usr/bin/pxdict" --version | grep -qx "pxdict $version" || fail "pxdict --version does not print $version"

# Every library the programs load directly comes from a package in Depends,
# and every package in Depends exists.
IFS=',' read -ra depends <<<"$(dpkg-deb -f "$deb" Depends)"
depends=("${depends[@]# }")
depends=("${depends[@]%% *}")
has_depend() { local d; for d in "${depends[@]}"; do [ "$d" = "$1" ] && return 0; done; return 1; }
for d in "${depends[@]}"; do
  dpkg-query -W "$d" >/dev/null 2>&1 || fail "dependency $d is not a package on this machine"
done
required=()
[ "$gui" = 1 ] && required+=(fonts-noto-cjk qt6-translations-l10n)
for program in "$tmp"/deb/usr/bin/*; do
  for lib in $(objdump -p "$program" | awk '$1 == "NEEDED" { print $2 }'); do
    path="$(ldd "$program" | awk -v lib="$lib" '$1 == lib { print $3 }')"
    [ -n "$path" ] || fail "$lib of $(basename "$program") is not found"
    owner="$(dpkg -S "$path" 2>/dev/null || dpkg -S "/usr$path" 2>/dev/null)" || fail "no package owns $path"
    required+=("${owner%%:*}")
  done
done
for r in "${required[@]}"; do
  has_depend "$r" || fail "Depends lacks $r"
done

lintian --fail-on error,warning "$deb" 2>/dev/null || fail "lintian reports errors or warnings"
