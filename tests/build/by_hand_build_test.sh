#!/usr/bin/env bash
# The README's by-hand build of the program alone, run as a new user would on
# a machine without GoogleTest and OpenSSL: the tests off, both packages
# hidden from CMake. It must configure, build build/sonaudit, and that
# program must run. Everything happens in a scratch folder that is removed
# on every way out; the source tree is not written.
# Usage: by_hand_build_test.sh SOURCE_FOLDER
set -euo pipefail
source_folder="$(cd "$1" && pwd)"
readme_command='cmake -S . -B build -DSONAUDIT_TESTS=OFF && cmake --build build'

scratch="$(mktemp -d "${TMPDIR:-/tmp}/sonaudit-by-hand.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
trap 'exit 1' INT TERM HUP  # ctest's timeout too: the EXIT trap still cleans up
fail() { echo "FAILED: $*" >&2; exit 1; }

grep -qF -- "$readme_command" "$source_folder/README.md" ||
  fail "README.md no longer gives the by-hand build as: $readme_command"

# The README's command with the scratch folder for "build". A find_package of
# GTest or OpenSSL now finds nothing, so a build that needed them fails here.
cd "$source_folder"
if ! cmake -S . -B "$scratch/build" -DSONAUDIT_TESTS=OFF \
    -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_OpenSSL=ON >"$scratch/configure.log" 2>&1; then
  cat "$scratch/configure.log" >&2
  fail "the configure step"
fi
# Nothing else in the cache names them: no other path found them.
if grep -iE 'gtest|openssl' "$scratch/build/CMakeCache.txt" | grep -v '^CMAKE_DISABLE_FIND_PACKAGE_' >&2; then
  fail "the configure step looked for GoogleTest or OpenSSL (above)"
fi
cmake --build "$scratch/build" -j2 >"$scratch/build.log" 2>&1 || { tail -n 40 "$scratch/build.log" >&2; fail "the build"; }
[ -x "$scratch/build/sonaudit" ] || fail "no build/sonaudit after the build"
[ ! -e "$scratch/build/tests" ] || fail "the tests were configured although they are off"

# The program runs: an empty folder has nothing to check, which its exit
# status says (2). Its home, menus and temporary folder are the
# scratch folder's, so the user's own are never touched.
mkdir "$scratch/home" "$scratch/temp" "$scratch/empty"
status=0
out="$(cd "$scratch" && env -u DISPLAY -u WAYLAND_DISPLAY HOME="$scratch/home" TMPDIR="$scratch/temp" \
  XDG_DATA_HOME="$scratch/home/.local/share" XDG_CONFIG_HOME="$scratch/home/.config" \
  "$scratch/build/sonaudit" "$scratch/empty" </dev/null 2>/dev/null)" || status=$?
[ "$status" -eq 2 ] || fail "the program built by hand ended with status $status, not 2 (nothing to check)"
case "$out" in
  *"built with Wavpack "*" .. none found, aborting."*) ;;
  *) printf '%s\n' "$out" >&2; fail "the program built by hand printed something else" ;;
esac
echo "The by-hand build configured and built without GoogleTest and OpenSSL, and its program ran."
