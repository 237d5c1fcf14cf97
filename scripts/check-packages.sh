#!/usr/bin/env bash
# Checks the packages scripts/package.sh wrote, as a user would meet them:
#  - lintian finds no error and no warning in the .deb;
#  - the .deb unpacked into a scratch root: its program checks a folder with
#    one intact and one damaged file, and its manual page reads without a
#    warning;
#  - the zip: its README.txt and LICENSE.txt have CR LF line ends, and its
#    sonaudit.exe checks the same folder under Wine (in the tests' prefix,
#    WINE_PREFIX, default build-win/wineprefix).
# Prints "N passed, N failed" and exits nonzero when any check fails.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$here/scripts/wine-environment.sh"
version="$(sed -n 's/^project(sonaudit VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
deb="$here/dist/sonaudit_${version}_amd64.deb"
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
# lintian's own temporary files (and its home's cache) in the scratch folder.
check "lintian finds no error or warning" env TMPDIR="$scratch" HOME="$scratch/home" XDG_CACHE_HOME="$scratch/cache" lintian --fail-on error,warning "$deb"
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
