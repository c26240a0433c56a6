#!/usr/bin/env bash
# Installs what the Windows cross-build and its tests need on Debian 12, only
# what is missing: MinGW-w64 (the POSIX-threads flavour, for std::thread),
# its tools (windres for the version resource) and Wine to run the programs;
# CLI11's headers, which the cross build copies from the host's package;
# NSIS for the installer and groff for its text manuals; Xvfb and the Noto
# CJK fonts for the dialog's tests under Wine;
# then the workbook reader's libraries, cross-built (windows-deps.sh).
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=apt.sh
source "$(dirname "$0")/apt.sh"

apt_install_missing \
  g++-mingw-w64-x86-64-posix \
  mingw-w64-tools \
  binutils-mingw-w64-x86-64 \
  wine64 \
  googletest \
  libcli11-dev \
  cmake \
  ninja-build \
  pkg-config \
  libz-mingw-w64-dev \
  dpkg-dev \
  xz-utils \
  nsis \
  groff-base \
  xvfb \
  fonts-noto-cjk

"$(dirname "$0")/windows-deps.sh"
