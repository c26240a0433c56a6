#!/usr/bin/env bash
# Installs what building and running the dialog and pxdict need on Debian
# 12, only what is missing (`make run`). The tests need more: setup.sh.
set -euo pipefail
# shellcheck source-path=SCRIPTDIR source=apt.sh
source "$(dirname "$0")/apt.sh"

apt_install_missing \
  build-essential cmake ninja-build pkg-config \
  libcli11-dev \
  qt6-base-dev libgl-dev qt6-translations-l10n \
  fonts-noto-cjk \
  libexpat1-dev libzip-dev
