# Fetches Debian's own source packages through apt, which checks them
# against the archive's signed indexes and applies Debian's patches, with a
# source list of our own so that the system's apt configuration is left as
# it is. Sourced by other scripts:
#   debian_sources_init WORK_DIR     (apt's lists and cache go there)
#   fetch_source NAME DIR            (unpacks NAME's source into DIR/NAME-VERSION)

debian_sources_init() {
  local work="$1"
  mkdir -p "$work/apt/none" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  cat >"$work/apt/sources.list" <<'LIST'
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm-updates main
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian-security bookworm-security main
LIST
  apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/sources.list"
    -o "Dir::Etc::SourceParts=$work/apt/none"
    -o "Dir::State::Lists=$work/apt/lists"
    -o "Dir::Cache=$work/apt/cache"
  )
  # apt drops to its own user for downloads, which cannot write here.
  [ "$(id -u)" -ne 0 ] || apt_options+=(-o "APT::Sandbox::User=root")
  apt-get "${apt_options[@]}" update >/dev/null
}

# The newest version the indexes list, or, when a mirror does not serve its
# files, the newest one it does (said on stderr).
fetch_source() {
  local name="$1" dir="$2" version newest=""
  mkdir -p "$dir"
  while read -r version; do
    [ -n "$newest" ] || newest="$version"
    if (cd "$dir" && apt-get "${apt_options[@]}" source "$name=$version" >/dev/null 2>&1); then
      [ "$version" = "$newest" ] || echo "$(basename "$0"): $name $newest could not be fetched; using $version" >&2
      return 0
    fi
    rm -rf "${dir:?}/$name"-[0-9]*
  done < <(apt-cache "${apt_options[@]}" showsrc "$name" | sed -n 's/^Version: //p' | sort -u -r -V)
  echo "$(basename "$0"): no source of $name could be fetched" >&2
  return 1
}
