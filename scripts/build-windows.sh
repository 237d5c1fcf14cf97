#!/usr/bin/env bash
# Builds the Windows program, BUILD/sonaudit.exe (default: build-win/): first
# libwavpack for Windows with its legacy decoder (once, into
# build-deps/wavpack-windows) and SQLite from Debian's source (once, into
# build-deps/sqlite-windows), then the program, cross-compiled with mingw-w64
# and linked statically, so that the .exe needs no DLL beside it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-win}")"

"$here/scripts/install-deps.sh"
"$here/scripts/build-wavpack.sh" windows
"$here/scripts/build-sqlite.sh"
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64-x86_64.cmake" -DWAVPACK_ROOT="$here/build-deps/wavpack-windows" \
  -DSQLITE_ROOT="$here/build-deps/sqlite-windows"
cmake --build "$build" --target sonaudit -j"$(nproc)"

# Every DLL the .exe imports must come with Windows itself.
system_dlls='^(kernel32|user32|advapi32|shell32|winmm|msvcrt)\.dll$'
imports="$(x86_64-w64-mingw32-objdump -p "$build/sonaudit.exe" | sed -n 's/^\s*DLL Name: //p')"
foreign="$(echo "$imports" | tr 'A-Z' 'a-z' | grep -Ev "$system_dlls" || true)"
if [ -n "$foreign" ]; then
  echo "sonaudit.exe imports DLLs that Windows does not have: $foreign" >&2
  exit 1
fi
echo "Built $build/sonaudit.exe (imports: $(echo $imports))"
