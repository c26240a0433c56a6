#!/usr/bin/env bash
# Installs what the project needs on Debian 12, only what is missing: what
# the dialog needs (setup-dialog.sh), and what the tests, the benchmarks,
# the package and the screenshots need besides.
set -euo pipefail
"$(dirname "$0")/setup-dialog.sh"
# shellcheck source-path=SCRIPTDIR source=apt.sh
source "$(dirname "$0")/apt.sh"

apt_install_missing \
  libgtest-dev \
  xvfb xauth imagemagick \
  time gettext \
  clang libclang-rt-dev clang-format \
  desktop-file-utils lintian \
  libreoffice-calc-nogui unzip \
  libvectorscan-dev libboost1.81-dev \
  chromium translate-toolkit libxml2-utils omegat
