#!/usr/bin/env bash
# Installs what is needed, builds the program and its tests, and runs every
# test: the Linux program's, the same under the sanitizers (and the run
# layer's and the side-by-side runs' under ThreadSanitizer), the fuzzers for a
# bounded time, the end-to-end cases once more against the Windows program
# (cross-built with mingw-w64) under Wine, and last the packages.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
windows_program="$here/build-win/sonaudit.exe"
wine_prefix="$here/build-win/wineprefix"  # the tests find it beside the .exe

stage_start=$SECONDS
stage() {
  [ -z "${stage_name:-}" ] || echo "-- $stage_name took $((SECONDS - stage_start)) s"
  stage_name="$1"
  stage_start=$SECONDS
  [ -z "$stage_name" ] || echo "== $stage_name"
}

stage "Dependencies"
"$here/scripts/install-deps.sh"

stage "libwavpack with the legacy decoder, from Debian's source package"
"$here/scripts/build-wavpack.sh" linux

stage "Linux build"
cmake -S "$here" -B "$here/build" -DSONAUDIT_TESTS=ON -DSONAUDIT_WINDOWS_PROGRAM="$windows_program" \
  -DWAVPACK_ROOT="$here/build-deps/wavpack-linux"
cmake --build "$here/build" -j"$jobs"

# A failure in one set of tests does not keep the other from running.
status=0

stage "Tests"
cd "$here/build"
ctest --output-on-failure -j"$jobs" -LE windows || status=$?

stage "Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
"$here/scripts/test-sanitized.sh" "$here/build-asan" || status=$?

stage "Tests of files checked side by side under ThreadSanitizer"
"$here/scripts/test-thread-sanitized.sh" "$here/build-tsan" || status=$?

stage "Fuzzers"
"$here/scripts/fuzz.sh" || status=$?

stage "Windows build"
"$here/scripts/build-windows.sh" "$here/build-win"

stage "Wine prefix"
"$here/scripts/prepare-wine-prefix.sh" "$wine_prefix"

stage "Tests of the Windows program under Wine"
cd "$here/build"
ctest --output-on-failure -j"$jobs" -L windows || status=$?

stage "Packages: the .deb and the Windows zip, built and checked as a user meets them"
{ "$here/scripts/package.sh" && WINE_PREFIX="$wine_prefix" "$here/scripts/check-packages.sh"; } || status=$?
# The tests leave Wine's server running a minute past the last program.
WINEPREFIX="$wine_prefix" wineserver -k 2>/dev/null || true
stage ""
exit $status
