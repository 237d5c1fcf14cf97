#!/usr/bin/env bash
# Builds SQLite for the Windows program from Debian's `sqlite3` source
# package (fetched once, as wavpack's is), into PREFIX (default:
# build-deps/sqlite-windows): the amalgamation sqlite3.c made from the
# source tree with the build machine's own compiler and tclsh, then compiled
# with mingw-w64 into a static libsqlite3.a that links into the .exe.
#   scripts/build-sqlite.sh [PREFIX]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
prefix="$(realpath -m "${1:-$here/build-deps/sqlite-windows}")"

if [ -f "$prefix/lib/libsqlite3.a" ] && [ -f "$prefix/include/sqlite3.h" ]; then
  echo "SQLite (windows) is already in $prefix"
  exit 0
fi

source_folder="$("$here/scripts/fetch-debian-source.sh" sqlite3 "$here/build-deps/sqlite-src")"

work="$here/build-deps/sqlite-build-windows"
rm -rf "$work"
mkdir -p "$work"
cd "$work"
"$source_folder/configure" --quiet --disable-tcl --disable-readline >/dev/null
make --silent sqlite3.c sqlite3.h >/dev/null

# What the program uses and nothing it does not: no extension loading, one
# connection per thread (the history is used on one thread), the usual
# defaults otherwise.
x86_64-w64-mingw32-gcc -O2 -c sqlite3.c -o sqlite3.o \
  -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_WAL_SYNCHRONOUS=1
x86_64-w64-mingw32-ar rcs libsqlite3.a sqlite3.o
mkdir -p "$prefix/lib" "$prefix/include"
cp libsqlite3.a "$prefix/lib/"
cp sqlite3.h "$prefix/include/"
echo "SQLite (windows) installed in $prefix"
