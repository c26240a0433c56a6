#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests need on Debian 12, only
# what is missing: MinGW-w64 (the POSIX-threads flavour, for std::thread),
# its tools (windres for the version resource) and Wine to run the programs;
# then the workbook reader's libraries, cross-built (windows-deps.sh).
set -euo pipefail

packages=(
  g++-mingw-w64-x86-64-posix
  mingw-w64-tools
  binutils-mingw-w64-x86-64
  wine64
  googletest
  cmake
  ninja-build
  pkg-config
  libz-mingw-w64-dev
  dpkg-dev
  xz-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-windows: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

"$(dirname "$0")/windows-deps.sh"
