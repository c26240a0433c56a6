# shellcheck shell=bash
# Fetches Debian's own source packages through apt, which checks them
# against the archive's signed indexes and applies Debian's patches. The
# archives are the ones the system already installs its packages from (its
# mirrors, its keyrings), for the release it runs (VERSION_CODENAME in
# /etc/os-release); their sources go into a source list of our own, so that
# the system's apt configuration is left as it is. Sourced by other scripts:
#   debian_sources_init WORK_DIR     (apt's lists and cache go there)
#   fetch_source NAME DIR            (unpacks NAME's source into DIR/NAME-VERSION)
#   debian_source_stanzas CODENAME   (prints that source list, deb822)

# The system's apt sources of the release CODENAME (its suites CODENAME,
# CODENAME-updates and CODENAME-security), as deb-src stanzas, each archive
# and suite once. The files are the ones apt itself reads, so APT_CONFIG is
# honoured. Entries of other releases, of backports (whose newer versions
# would win) or of third-party archives, and disabled ones, are left out;
# Signed-By is carried over as it is (a keyring's path, fingerprints or an
# embedded key), and where none is named apt checks against the system's
# trusted keys.
debian_source_stanzas() {
  local codename="$1" list="" parts="" files=() f
  eval "$(apt-config shell list Dir::Etc::SourceList/f parts Dir::Etc::SourceParts/d)"
  [ -f "$list" ] && files+=("$list")
  for f in "$parts"*.list "$parts"*.sources; do
    [ -f "$f" ] && files+=("$f")
  done
  [ ${#files[@]} -gt 0 ] || return 0
  awk -v codename="$codename" '
    function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
    function words(s,   w, n, i, out) {
      n = split(s, w, " ")
      for (i = 1; i <= n; i++) out = out (i > 1 ? " " : "") w[i]
      return out
    }
    function emit(uri, suite, components, signed, signed_more,   key) {
      if (suite != codename && suite != codename "-updates" && suite != codename "-security") return
      if (components == "" || uri ~ /^cdrom:/) return
      key = uri " " suite
      if (key in seen) return
      seen[key] = 1
      printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents: %s\n", uri, suite, components
      if (signed != "" || signed_more != "")
        printf "Signed-By:%s\n%s", (signed == "" ? "" : " " signed), signed_more
      print ""
    }
    function flush(   t, u, s, nt, nu, ns, i, j, wanted) {
      if (have && tolower(val["enabled"]) != "no") {
        nt = split(val["types"], t, " ")
        for (i = 1; i <= nt; i++) if (t[i] == "deb" || t[i] == "deb-src") wanted = 1
        if (wanted) {
          nu = split(val["uris"], u, " ")
          ns = split(val["suites"], s, " ")
          for (i = 1; i <= nu; i++)
            for (j = 1; j <= ns; j++)
              emit(u[i], s[j], words(val["components"]), val["signed-by"], more)
        }
      }
      split("", val); more = ""; field = ""; have = 0
    }
    FNR == 1 { flush() }
    # One-line entries: TYPE [OPTIONS] URI SUITE COMPONENTS...
    FILENAME !~ /\.sources$/ {
      line = trim($0)
      sub(/#.*/, "", line)
      type = line
      sub(/[ \t[].*/, "", type)
      if (type != "deb" && type != "deb-src") next
      rest = trim(substr(line, length(type) + 1))
      options = ""
      if (substr(rest, 1, 1) == "[") {
        end = index(rest, "]")
        if (!end) next
        options = substr(rest, 2, end - 2)
        rest = substr(rest, end + 1)
      }
      n = split(rest, f, " ")
      if (n < 3) next
      components = f[3]
      for (i = 4; i <= n; i++) components = components " " f[i]
      signed = ""
      m = split(options, o, " ")
      for (i = 1; i <= m; i++) if (o[i] ~ /^signed-by=/) signed = substr(o[i], 11)
      emit(f[1], f[2], components, signed, "")
      next
    }
    # deb822 stanzas. Continuation lines of Signed-By (an embedded key) are
    # kept as they are; those of the other fields join their values.
    /^#/ { next }
    /^[ \t]*$/ { flush(); next }
    /^[ \t]/ {
      if (field == "signed-by") more = more $0 "\n"
      else if (field != "") val[field] = val[field] " " trim($0)
      next
    }
    {
      colon = index($0, ":")
      if (!colon) next
      field = tolower(trim(substr($0, 1, colon - 1)))
      val[field] = trim(substr($0, colon + 1))
      have = 1
    }
    END { flush() }
  ' "${files[@]}"
}

debian_sources_init() {
  local work="$1" codename
  # shellcheck disable=SC1091  # the system's file, read in a subshell
  codename="$(. /etc/os-release && printf %s "${VERSION_CODENAME:-}")"
  if [ -z "$codename" ]; then
    echo "$(basename "$0"): /etc/os-release names no VERSION_CODENAME" >&2
    return 1
  fi
  mkdir -p "$work/apt/none" "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  debian_source_stanzas "$codename" >"$work/apt/debian.sources"
  if [ ! -s "$work/apt/debian.sources" ]; then
    echo "$(basename "$0"): apt's sources name no archive of $codename" >&2
    return 1
  fi
  apt_options=(
    -o "Dir::Etc::SourceList=$work/apt/debian.sources"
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
