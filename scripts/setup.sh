#!/usr/bin/env bash
# Installs what the project needs on Debian 12, only what is missing.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=apt.sh
source "$(dirname "$0")/apt.sh"

apt_install_missing \
  build-essential cmake ninja-build pkg-config \
  libgtest-dev \
  libcli11-dev \
  qt6-base-dev libgl-dev qt6-translations-l10n \
  fonts-noto-cjk \
  xvfb xauth imagemagick \
  time gettext \
  clang libclang-rt-dev clang-format \
  desktop-file-utils lintian \
  libreoffice-calc-nogui unzip \
  libexpat1-dev libzip-dev
