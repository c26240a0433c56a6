#!/usr/bin/env bash
# Cross-builds pxdict.exe (static, with its version resource and manifest)
# into build-windows with MinGW-w64: build-windows.sh [cmake options...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# pkg-config finds only the cross-built libraries, never the host's.
export PKG_CONFIG_LIBDIR="$root/build-windows-deps/prefix/lib/pkgconfig"
export PKG_CONFIG_PATH=
scripts/build.sh build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DCMAKE_BUILD_TYPE=Release \
  -DPXDICT_WERROR=ON -DPXDICT_BUILD_GUI=OFF \
  -DPXDICT_WINDOWS_DEPS="$root/build-windows-deps/prefix" "$@"
