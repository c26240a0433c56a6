#!/usr/bin/env bash
# Cross-builds the workbook reader's libraries (expat, and libzip over zlib)
# for Windows, into build-windows-deps/prefix: Debian has MinGW builds of
# zlib but not of these two. Their sources are Debian's own source packages
# (scripts/debian-source.sh).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-windows-deps"
prefix="$deps/prefix"
# Built again whenever this script or the fetching changes.
stamp="$prefix/.built-$(cat "$0" "$root/scripts/debian-source.sh" | sha256sum | cut -c1-16)"
[ -f "$stamp" ] && exit 0
rm -rf "$prefix" "$deps"/build-*

source "$root/scripts/debian-source.sh"
debian_sources_init "$deps"
rm -rf "$deps/src" && mkdir -p "$deps/src"
fetch_source expat "$deps/src"
fetch_source libzip "$deps/src"

configure() {  # configure NAME SOURCE_DIR [cmake options...]
  local name="$1" source="$2"; shift 2
  cmake -S "$source" -B "$deps/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -Wno-dev "$@" >/dev/null
}
build() {  # build NAME
  cmake --build "$deps/build-$1" --parallel 2 >/dev/null
  cmake --install "$deps/build-$1" >/dev/null
}

src_dir() { find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

# Debian builds expat with autotools, whose configuration header says
# "#define XML_DTD 1", and its security patches test "#if XML_DTD == 1";
# CMake's header defines XML_DTD empty, so it is given the value here.
configure expat "$(src_dir expat)/expat" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/build-expat/expat_config.h"
grep -qx '#define XML_DTD 1' "$deps/build-expat/expat_config.h"
build expat
# Only deflate: the workbooks are neither encrypted nor bzip2/xz packed.
# zlib's static library, where the cross compiler finds it: left to search,
# CMake would pick its DLL's import library.
zlib="$(x86_64-w64-mingw32-gcc-posix -print-file-name=libz.a)"
if [ ! -f "$zlib" ]; then
  echo "windows-deps: MinGW's zlib (libz-mingw-w64-dev) is not installed" >&2
  exit 1
fi
configure libzip "$(src_dir libzip)" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DZLIB_LIBRARY="$zlib" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
build libzip
touch "$stamp"
