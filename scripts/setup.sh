#!/usr/bin/env bash
# Installs what the project needs on Debian 12, only what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev
  qt6-base-dev libgl-dev qt6-translations-l10n
  fonts-noto-cjk
  xvfb xauth imagemagick
  time
  clang libclang-rt-dev
  desktop-file-utils lintian
  libreoffice-calc-nogui unzip
  libexpat1-dev libzip-dev libpugixml-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi

# pugixml's own source, from Debian's source package: the fast workbook
# reader compiles it in, so that its calls into the parsed tree inline
# (export/CMakeLists.txt). Without it the build links the system's library,
# which reads the same but slower.
root="$(cd "$(dirname "$0")/.." && pwd)"
pugixml="$root/build-deps/pugixml"
if [ ! -f "$pugixml/src/pugixml.cpp" ]; then
  source "$root/scripts/debian-source.sh"
  rm -rf "$root/build-deps/src"
  if debian_sources_init "$root/build-deps" && fetch_source pugixml "$root/build-deps/src"; then
    rm -rf "$pugixml"
    mv "$(find "$root/build-deps/src" -mindepth 1 -maxdepth 1 -type d -name 'pugixml-*' | head -n 1)" "$pugixml"
  else
    echo "setup: pugixml's source could not be fetched; the build links the system's pugixml" >&2
  fi
  rm -rf "$root/build-deps/src"
fi
