#!/usr/bin/env bash
# Checks the packages scripts/package.sh wrote (which ran lintian and the
# autopkgtest on them), as a user would meet them:
#  - the .deb unpacked into a scratch root: its program checks a folder with
#    one intact and one damaged file, its manual page reads without a
#    warning, and its folder-menu entries alone, in a home where the program
#    never ran, give Dolphin, Nemo, PCManFM-Qt and Caja's actions one
#    Sonaudit item each;
#  - the source package, unpacked from its .dsc alone, rebuilds a .deb of
#    the same files;
#  - the .deb installed with `apt install ./sonaudit_*.deb` into a clean
#    Debian root (mmdebstrap, from this machine's own apt sources), run
#    there, and purged with `apt purge`: nothing of it is left behind;
#  - the zip: its README.txt and LICENSE.txt have CR LF line ends, and its
#    sonaudit.exe checks the same folder under Wine (in the tests' prefix,
#    WINE_PREFIX, default build-win/wineprefix).
# Prints "N passed, N failed" and exits nonzero when any check fails.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/wine-environment.sh"
version="$(sed -n 's/^project(sonaudit VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
package_version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
deb="$here/dist/sonaudit_${package_version}_amd64.deb"
zip="$here/dist/sonaudit-${version}-windows-x64.zip"
prefix="$(realpath -m "${WINE_PREFIX:-$here/build-win/wineprefix}")"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

passed=0
failed=0
check() {  # description, then the command that must succeed
  local what="$1"
  shift
  if "$@" >"$scratch/last.log" 2>&1; then
    passed=$((passed + 1))
    echo "ok: $what"
  else
    failed=$((failed + 1))
    echo "FAILED: $what"
    sed 's/^/    /' "$scratch/last.log" | tail -n 30
  fi
}

# ---- Fixtures: a WAV of noise made here, encoded with the wavpack tool ------
le() {  # value, bytes: little-endian bytes
  local value=$1 i
  for ((i = 0; i < $2; i++)); do
    printf "\\x$(printf %02x $(((value >> (8 * i)) & 255)))"
  done
}
make_wav() {  # file, frames of 16-bit stereo at 44.1 kHz
  local bytes=$(($2 * 4))
  { printf RIFF; le $((36 + bytes)) 4; printf 'WAVEfmt '; le 16 4; le 1 2; le 2 2; le 44100 4; le 176400 4
    le 4 2; le 16 2; printf data; le $bytes 4; head -c $bytes /dev/urandom; } >"$1"
}
music="$scratch/music"
mkdir -p "$music"
make_wav "$scratch/tone.wav" 88200
wavpack -q -m -y "$scratch/tone.wav" -o "$music/intact.wv"
cp "$music/intact.wv" "$music/damaged.wv"
size=$(stat -c %s "$music/damaged.wv")
head -c 64 /dev/zero | dd of="$music/damaged.wv" bs=1 seek=$((size / 2)) conv=notrunc status=none

# A run over the folder must list the damaged file, and only it.
verdict_is_one_bad() {  # the run's output file, the report
  grep -q '\* 1 file is bad\.' "$1" && grep -q 'damaged\.wv' "$2" && ! grep -q 'intact\.wv' "$2"
}

# ---- The .deb ------------------------------------------------------------------
check "the .deb exists" test -f "$deb"
root="$scratch/root"
check "the .deb unpacks" dpkg-deb -x "$deb" "$root"
run_deb() {
  XDG_DATA_HOME="$scratch/data" TMPDIR="$scratch" "$root/usr/bin/sonaudit" "$music" </dev/null >"$scratch/deb.out"
  local status=$?
  [ $status -eq 1 ] && verdict_is_one_bad "$scratch/deb.out" "$music/BadFiles.txt"
}
check "the .deb's program finds the damaged file" run_deb
rm -f "$music/BadFiles.txt"
man_page() {
  local warnings
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$root/usr/share/man/man1/sonaudit.1.gz" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || { echo "$warnings"; return 1; }
}
check "the manual page reads without a warning" man_page
check "the .deb carries the copyright file" test -s "$root/usr/share/doc/sonaudit/copyright"

# The package's folder-menu entries alone, in a home where the program never
# ran: each file manager that reads entries for every user offers one item,
# the package's, which runs the installed program.
offered_once() {
  local manager entry offered
  mkdir -p "$scratch/fresh-home"
  for manager in dolphin nemo pcmanfm-qt caja; do
    case $manager in
      dolphin) entry=kio/servicemenus/sonaudit.desktop ;;
      nemo) entry=nemo/actions/sonaudit.nemo_action ;;
      *) entry=file-manager/actions/sonaudit.desktop ;;
    esac
    offered="$(HOME="$scratch/fresh-home" XDG_DATA_HOME="$scratch/fresh-home/.local/share" \
      XDG_DATA_DIRS="$root/usr/share" /usr/bin/python3 "$here/tests/desktop/file_managers/offered_entries.py" $manager)"
    [ "$offered" = "$root/usr/share/$entry" ] || { echo "$manager offers: ${offered:-nothing}"; return 1; }
    grep -q '" sonaudit "/usr/bin/sonaudit"' "$root/usr/share/$entry" || { echo "$entry runs another program"; return 1; }
  done
}
check "the .deb's folder-menu entries are offered once each in a fresh home" offered_once

# The source package alone rebuilds the package: unpacked from its .dsc
# (with the wavpack source it carries) and built without the repository,
# it gives a .deb of the same files and permissions.
rebuild_from_source_package() {
  local dsc="$here/dist/sonaudit_${package_version}.dsc" rebuilt="$scratch/rebuild"
  mkdir -p "$rebuilt"
  (cd "$rebuilt" && dpkg-source -x "$dsc" source >/dev/null) || return 1
  (cd "$rebuilt/source" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
    >"$rebuilt/build.log" 2>&1 || { tail -n 30 "$rebuilt/build.log"; return 1; }
  diff <(dpkg-deb -c "$deb" | awk '{print $1, $2, $6}') \
       <(dpkg-deb -c "$rebuilt/$(basename "$deb")" | awk '{print $1, $2, $6}')
}
check "the .dsc rebuilds the .deb without the repository" rebuild_from_source_package
rm -rf "$scratch/rebuild"

# A clean Debian root of this machine's release, from its own apt sources.
# apt's and dpkg's own records (lists, caches, logs, the status) are what an
# install and a purge may leave; nothing else may differ.
clean_root_listing() {  # root: every path with its type, mode and size
  (cd "$1" && find . -xdev \( -path ./proc -o -path ./sys -o -path ./dev -o -path ./tmp -o -path ./var/cache/apt \
    -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/log -o -path ./var/cache/ldconfig \) -prune \
    -o -printf '%p %y %m %s\n' | sort)
}
install_and_purge_in_clean_root() {
  local clean="$scratch/clean-root" suite sources=() file
  suite="$(. /etc/os-release && echo "$VERSION_CODENAME")"
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -s "$file" ] && sources+=("$file")
  done
  mmdebstrap --quiet --variant=apt "$suite" "$clean" "${sources[@]}" || return 1
  chroot "$clean" apt-get update -qq || return 1
  clean_root_listing "$clean" >"$scratch/clean-before"
  cp "$deb" "$clean/tmp/"
  cp -r "$music" "$clean/tmp/music"
  DEBIAN_FRONTEND=noninteractive chroot "$clean" apt-get install -y -qq "/tmp/$(basename "$deb")" || return 1
  local status=0
  chroot "$clean" sonaudit /tmp/music </dev/null >"$scratch/clean.out" 2>&1 || status=$?
  [ $status -eq 1 ] && verdict_is_one_bad "$scratch/clean.out" "$clean/tmp/music/BadFiles.txt" ||
    { echo "the installed program gave $status:"; cat "$scratch/clean.out"; return 1; }
  DEBIAN_FRONTEND=noninteractive chroot "$clean" apt-get purge -y -qq --autoremove sonaudit || return 1
  [ -z "$(chroot "$clean" dpkg-query -W -f='${Status}' sonaudit 2>/dev/null)" ] ||
    { echo "dpkg still knows sonaudit after the purge"; return 1; }
  clean_root_listing "$clean" >"$scratch/clean-after"
  diff "$scratch/clean-before" "$scratch/clean-after"
}
check "apt installs the .deb into a clean Debian root, it runs there, and apt purge leaves nothing" \
  install_and_purge_in_clean_root
rm -rf "$scratch/clean-root"

# ---- The zip -------------------------------------------------------------------
check "the zip exists" test -f "$zip"
unpacked="$scratch/zip"
check "the zip unpacks" unzip -q "$zip" -d "$unpacked"
crlf() {  # every line of the file ends in CR LF
  [ -s "$1" ] && ! grep -qv $'\r$' "$1"
}
check "README.txt has CR LF line ends" crlf "$unpacked/README.txt"
check "LICENSE.txt has CR LF line ends" crlf "$unpacked/LICENSE.txt"
run_exe() {
  [ -d "$prefix" ] || { echo "no Wine prefix at $prefix (scripts/prepare-wine-prefix.sh)"; return 1; }
  wine_environment "$prefix"
  wine_folders
  local folder
  folder="$(winepath -w "$music")"
  wine "$unpacked/sonaudit.exe" "$folder" </dev/null >"$scratch/exe.out" 2>/dev/null
  local status=$?
  [ $status -eq 1 ] && verdict_is_one_bad "$scratch/exe.out" "$music/BadFiles.txt"
}
check "the zip's sonaudit.exe finds the damaged file under Wine" run_exe

echo "packages: $passed passed, $failed failed"
[ $failed -eq 0 ]
