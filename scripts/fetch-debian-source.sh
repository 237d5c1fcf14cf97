#!/usr/bin/env bash
# Fetches a Debian source package (wavpack, sqlite3) into DEST (once) and
# prints the path of its unpacked source folder:
#   scripts/fetch-debian-source.sh PACKAGE DEST
#
# `apt-get source` needs the source index, which a machine's sources usually
# leave out ("Types: deb"). The source entries are derived from the machine's
# own apt sources (the same archives, suites, components and keys, as
# deb-src) and used through a sources list, lists folder and cache of this
# script's own under DEST: the machine's apt configuration is left as it is.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
package="${1:?usage: fetch-debian-source.sh PACKAGE DEST}"
dest="$(realpath -m "${2:?usage: fetch-debian-source.sh PACKAGE DEST}")"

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
  sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list"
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
    { stanza = stanza $0 "\n" }
    END { flush() }
  ' "$sources" >"$apt_dir/sources.list.d/$(basename "$sources")"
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
