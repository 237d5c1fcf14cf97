#!/usr/bin/env bash
# Fetches a Debian source package (wavpack, sqlite3) into DEST (once) and
# prints the path of its unpacked source folder:
#   scripts/fetch-debian-source.sh PACKAGE DEST [SUITE]
# With SUITE (a Debian release other than the machine's, such as trixie)
# the package is that release's, fetched into DEST/SUITE.
#
# `apt-get source` needs the source index, which a machine's sources usually
# leave out ("Types: deb"). The source entries are derived from the machine's
# own apt sources (the same archives, suites, components and keys, as
# deb-src) and used through a sources list, lists folder and cache of this
# script's own under DEST: the machine's apt configuration is left as it is.
# For another SUITE, the machine's release name in each Debian entry's suites
# gives way to SUITE ("bookworm-security" becomes "trixie-security"), and
# entries of other archives are left out.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
usage="usage: fetch-debian-source.sh PACKAGE DEST [SUITE]"
package="${1:?$usage}"
dest="$(realpath -m "${2:?$usage}")"
release="$(. /etc/os-release && echo "${VERSION_CODENAME:-}")"
suite="${3:-$release}"
[ -n "$suite" ] || { echo "fetch-debian-source.sh: /etc/os-release names no release" >&2; exit 1; }
# Each other suite's source in a folder of its own, so that a tree fetched
# for one suite is never taken for another's.
[ -z "${3:-}" ] || dest="$dest/$suite"

existing="$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$package-*" 2>/dev/null | head -n 1 || true)"
if [ -n "$existing" ] && [ -x "$existing/configure" ]; then
  echo "$existing"
  exit 0
fi

"$here/scripts/install-deps.sh" --source >&2

# Earlier versions of these scripts added the source index to the machine's
# own sources; that file of ours is taken away again.
old_sources=/etc/apt/sources.list.d/sonaudit-src.sources
if [ -f "$old_sources" ] && grep -q "^# Added by Sonaudit's" "$old_sources"; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo rm -f "$old_sources"
fi

apt_dir="$dest/apt"
rm -rf "$apt_dir"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"

# One-line lists: "deb [options] URI suite components" becomes the same line
# with deb-src.
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$list" ] || continue
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" |
    awk -v release="$release" -v suite="$suite" '
      # "deb-src [options] URI suite components": the suite is the first
      # field after the URI.
      {
        i = 2
        if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
        i++
        if (release != suite) {
          if ($i != release && index($i, release "-") != 1) next
          sub("^" release, suite, $i)
        }
        print
      }'
done >"$apt_dir/sources.list"

# deb822 files: every stanza whose Types name "deb" (and that is not
# Enabled: no), copied with Types: deb-src; continuation lines (an inline
# Signed-By key) are kept as they are.
for sources in /etc/apt/sources.list.d/*.sources; do
  [ -f "$sources" ] || continue
  awk '
    function flush() {
      if (stanza != "" && binary && !disabled) printf "%s\n", stanza
      stanza = ""; binary = 0; disabled = 0
    }
    /^[[:space:]]*$/ { flush(); next }
    /^[Tt]ypes:/ {
      for (i = 2; i <= NF; i++) if ($i == "deb") binary = 1
      stanza = stanza "Types: deb-src\n"
      next
    }
    /^[Ee]nabled:[[:space:]]*[Nn]o/ { disabled = 1 }
    /^[Ss]uites:/ && release != suite {
      line = "Suites:"; kept = 0
      for (i = 2; i <= NF; i++) {
        if ($i != release && index($i, release "-") != 1) continue
        sub("^" release, suite, $i); line = line " " $i; kept = 1
      }
      if (!kept) disabled = 1
      stanza = stanza line "\n"
      next
    }
    { stanza = stanza $0 "\n" }
    END { flush() }
  ' release="$release" suite="$suite" "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
done

apt_options=(
  -o "Dir::Etc::SourceList=$apt_dir/sources.list"
  -o "Dir::Etc::SourceParts=$apt_dir/sources.list.d"
  -o "Dir::State::Lists=$apt_dir/lists"
  -o "Dir::Cache=$apt_dir/cache"
)
# As root, apt would download as its user _apt, who cannot write into our
# folders, and warn twice that it downloads "unsandboxed" as root instead.
[ "$(id -u)" != 0 ] || apt_options+=(-o "APT::Sandbox::User=root")
# An archive of the machine's that offers no source index is passed over;
# whether the package was found shows in the next step.
apt-get "${apt_options[@]}" update -qq >&2 || echo "apt-get update: some source indexes could not be fetched" >&2

mkdir -p "$dest"
cd "$dest"
apt-get "${apt_options[@]}" source -qq "$package" >&2
source_folder="$(find "$dest" -mindepth 1 -maxdepth 1 -type d -name "$package-*" | head -n 1)"
[ -n "$source_folder" ] || { echo "apt-get source $package left no source folder in $dest" >&2; exit 1; }
echo "$source_folder"
