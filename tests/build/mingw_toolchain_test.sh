#!/usr/bin/env bash
# The Windows toolchain file on a machine where x86_64-w64-mingw32-g++ (and
# -gcc) lead to the win32 thread model, as Debian's alternatives do when
# mingw-w64 is installed with both: a program that needs std::thread must
# still build with it. The win32 compilers are taken where installed, else
# stand-ins that refuse to compile; they stand first on the PATH. Everything
# happens in a scratch folder that is removed on every way out.
# Usage: mingw_toolchain_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder="$(cd "$1" && pwd)"
command -v x86_64-w64-mingw32-g++-posix >/dev/null || { echo "no mingw-w64 posix compiler: skipped"; exit 77; }

scratch="$(mktemp -d "${TMPDIR:-/tmp}/sonaudit-toolchain.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP
fail() { echo "FAILED: $*" >&2; exit 1; }

mkdir "$scratch/bin"
for tool in gcc g++; do
  win32="$(command -v "x86_64-w64-mingw32-$tool-win32" || true)"
  if [ -n "$win32" ]; then
    ln -s "$win32" "$scratch/bin/x86_64-w64-mingw32-$tool"
  else
    printf '#!/bin/sh\necho "the win32 thread model: no std::thread" >&2\nexit 1\n' >"$scratch/bin/x86_64-w64-mingw32-$tool"
    chmod 755 "$scratch/bin/x86_64-w64-mingw32-$tool"
  fi
done
export PATH="$scratch/bin:$PATH"

if ! cmake -S "$source_folder/tests/build/thread_probe" -B "$scratch/build" \
    -DCMAKE_TOOLCHAIN_FILE="$source_folder/cmake/mingw-w64-x86_64.cmake" >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  fail "the configure step with the toolchain file"
fi
cmake --build "$scratch/build" >"$scratch/build.log" 2>&1 || { cat "$scratch/build.log" >&2; fail "the build"; }
[ -f "$scratch/build/thread_probe.exe" ] || fail "no thread_probe.exe after the build"
compiler="$(sed -n 's/^set(CMAKE_CXX_COMPILER "\(.*\)")$/\1/p' "$scratch"/build/CMakeFiles/*/CMakeCXXCompiler.cmake)"
case "$compiler" in
  */x86_64-w64-mingw32-g++-posix) echo "built with $compiler" ;;
  *) fail "the C++ compiler is not the posix one: $compiler" ;;
esac
