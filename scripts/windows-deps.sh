#!/usr/bin/env bash
# Cross-builds the workbook reader's libraries (expat, and libzip over zlib)
# for Windows, into build-windows-deps/prefix: Debian has MinGW builds of
# zlib but not of these two. Their sources are Debian's own source packages,
# fetched by apt (which checks them against the archive's signed indexes,
# and applies Debian's patches), through a source list of our own so that
# the system's apt configuration is left as it is.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
deps="$root/build-windows-deps"
prefix="$deps/prefix"
stamp="$prefix/.built-v1"
[ -f "$stamp" ] && exit 0

mkdir -p "$deps/apt/lists/partial" "$deps/apt/cache/archives/partial" "$deps/src"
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
(cd "$deps/src" && apt-get "${apt_options[@]}" source expat libzip >/dev/null)

build() {  # build NAME SOURCE_DIR [cmake options...]
  local name="$1" source="$2"; shift 2
  cmake -S "$source" -B "$deps/build-$name" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >/dev/null
  cmake --build "$deps/build-$name" --parallel "$(nproc)" >/dev/null
  cmake --install "$deps/build-$name" >/dev/null
}

src_dir() { find "$deps/src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }

build expat "$(src_dir expat)" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=ON
# Only deflate: the workbooks are neither encrypted nor bzip2/xz packed.
build libzip "$(src_dir libzip)" -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF -DENABLE_ZSTD=OFF \
  -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF -DENABLE_OPENSSL=OFF \
  -DENABLE_WINDOWS_CRYPTO=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
touch "$stamp"
