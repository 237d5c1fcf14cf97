#!/usr/bin/env bash
# Builds libwavpack for the Windows program: Debian's own wavpack source,
# cross-compiled with mingw-w64 as a static library without the command-line
# programs, installed into PREFIX (default: build-win/wavpack), so that
#   PREFIX/lib/libwavpack.a and PREFIX/include/wavpack/wavpack.h
# exist. Does nothing when PREFIX already has the library.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$(realpath -m "${1:-$here/build-win/wavpack}")"
work="$(dirname "$prefix")/wavpack-src"

if [ -f "$prefix/lib/libwavpack.a" ] && [ -f "$prefix/include/wavpack/wavpack.h" ]; then
  echo "libwavpack for Windows is already in $prefix"
  exit 0
fi

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo

# `apt-get source` needs the source index, which the machine's sources leave
# out ("Types: deb"). A list of our own adds it for bookworm's main section.
sources=/etc/apt/sources.list.d/sonaudit-src.sources
if [ ! -f "$sources" ]; then
  $sudo tee "$sources" >/dev/null <<'SOURCES'
# Added by Sonaudit's scripts/build-wavpack-windows.sh: the source index, so
# that `apt-get source wavpack` can fetch the library for the Windows build.
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
  $sudo apt-get update -qq
fi

rm -rf "$work"
mkdir -p "$work"
cd "$work"
# A source index gone stale (or never fetched) is fetched once more.
apt-get source -qq wavpack || { $sudo apt-get update -qq && apt-get source -qq wavpack; }
source_folder="$(find "$work" -mindepth 1 -maxdepth 1 -type d -name 'wavpack-*' | head -n 1)"
[ -n "$source_folder" ] || { echo "apt-get source wavpack left no source folder in $work" >&2; exit 1; }

cd "$source_folder"
# The same features as Debian's own build (which passes only --disable-rpath).
./configure --quiet --host=x86_64-w64-mingw32 --prefix="$prefix" \
  --disable-shared --enable-static --disable-apps --disable-rpath --disable-dependency-tracking
make --silent -j"$(nproc)"
make --silent install >/dev/null
test -f "$prefix/lib/libwavpack.a" && test -f "$prefix/include/wavpack/wavpack.h"
echo "libwavpack for Windows installed in $prefix"
