# shellcheck shell=bash
# Installs Debian packages with apt, only those not installed yet. Sourced by
# setup.sh and setup-windows.sh:
#   apt_install_missing PACKAGE...
# The package indexes are refreshed first, and only when something is to be
# installed, so that a machine that has everything is not touched.

apt_install_missing() {
  local p sudo_cmd=() missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -gt 0 ] || return 0
  echo "$(basename "$0"): installing ${missing[*]}"
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
}
