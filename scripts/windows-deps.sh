#!/usr/bin/env bash
# Cross-builds the workbook reader's libraries (expat, pugixml, and libzip
# over zlib) for Windows, into build-windows-deps/prefix: Debian has MinGW
# builds of zlib but not of these three. Their sources are Debian's own source packages,
# fetched by apt (which checks them against the archive's signed indexes,
# and applies Debian's patches), through a source list of our own so that
# the system's apt configuration is left as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-windows-deps"
prefix="$deps/prefix"
# Built again whenever this script changes.
stamp="$prefix/.built-$(sha256sum "$0" | cut -c1-16)"
[ -f "$stamp" ] && exit 0
rm -rf "$prefix" "$deps"/build-*

mkdir -p "$deps/apt/none" "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/src"
cat >"$deps/apt/sources.list" <<'EOF'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
EOF
apt_options=(
  -o "Dir::Etc::SourceList=$deps/apt/sources.list"
  -o "Dir::Etc::SourceParts=$deps/apt/none"
  -o "Dir::State::Lists=$deps/apt/lists"
  -o "Dir::Cache=$deps/apt/cache"
  -o "APT::Sandbox::User=root"
)
apt-get "${apt_options[@]}" update >/dev/null
rm -rf "$deps/src" && mkdir -p "$deps/src"

# The newest version the indexes list, or, when a mirror does not serve its
# files, the newest one it does (said on stderr).
fetch_source() {  # fetch_source NAME
  local name="$1" version newest=""
  while read -r version; do
    [ -n "$newest" ] || newest="$version"
    if (cd "$deps/src" && apt-get "${apt_options[@]}" source "$name=$version" >/dev/null 2>&1); then
      [ "$version" = "$newest" ] || echo "windows-deps: $name $newest could not be fetched; using $version" >&2
      return 0
    fi
    rm -rf "$deps/src/$name"-[0-9]*
  done < <(apt-cache "${apt_options[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u -r -V)
  echo "windows-deps: no source of $name could be fetched" >&2
  return 1
}
fetch_source expat
fetch_source pugixml
fetch_source libzip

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
configure pugixml "$(src_dir pugixml)" -DPUGIXML_BUILD_TESTS=OFF
build pugixml
# Only deflate: the workbooks are neither encrypted nor bzip2/xz packed.
configure libzip "$(src_dir libzip)" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DZLIB_LIBRARY=/usr/x86_64-w64-mingw32/lib/libz.a -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
build libzip
touch "$stamp"
