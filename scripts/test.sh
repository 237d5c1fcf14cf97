#!/usr/bin/env bash
# Installs what is needed, builds the program and its tests, and runs every
# test: the Linux program's, the same under the sanitizers (and the run
# layer's and the side-by-side runs' under ThreadSanitizer), the fuzzers for a
# bounded time, the end-to-end cases once more against the Windows program
# (cross-built with mingw-w64) under Wine, and last the packages. It ends
# with one line per stage and a verdict; the status is not 0 when any stage
# failed or could not run.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"
windows_program="$here/build-win/sonaudit.exe"
wine_prefix="$here/build-win/wineprefix"  # the tests find it beside the .exe
corpus="$(realpath -m "$here/../shared/corpus")"
. "$here/scripts/wine-environment.sh"

verdicts=()  # one line per stage, in order
failed=()    # the stages that failed or did not run
status=0

# stage NAME COMMAND...: runs one stage, timed, and notes its verdict. A
# failure in one stage does not keep the later ones from running, unless
# they need what it makes (needs_stage).
stage() {
  local name="$1"
  shift
  local start=$SECONDS result=0
  echo "== $name"
  "$@" || result=$?
  local took=$((SECONDS - start))
  echo "-- $name took $took s"
  if [ $result -eq 0 ]; then
    verdicts+=("passed  $name ($took s)")
  else
    verdicts+=("FAILED  $name ($took s, status $result)")
    failed+=("$name")
    status=$result
  fi
  return 0
}

# needs_stage NAME NEEDED: whether the stage NEEDED passed; if not, NAME is
# noted as not run.
needs_stage() {
  local name="$1" needed="$2" one
  for one in "${failed[@]+"${failed[@]}"}"; do
    if [ "$one" = "$needed" ]; then
      verdicts+=("NOT RUN $name (needs: $needed)")
      failed+=("$name")
      status=1
      return 1
    fi
  done
  return 0
}

verdict() {
  echo
  echo "== Verdict"
  local line
  for line in "${verdicts[@]}"; do echo "$line"; done
  if [ ! -d "$corpus" ]; then
    echo "NOTE: no shared corpus at $corpus: the tests of real files made by others SKIPPED (see README.md)"
  fi
  if [ ${#failed[@]} -eq 0 ]; then
    echo "all stages passed"
  else
    local joined
    joined="$(printf '%s; ' "${failed[@]}")"
    echo "stages failed: ${joined%; }"
  fi
}

linux_tests() { cd "$here/build" && ctest --output-on-failure -j"$jobs" -LE windows; }
linux_build() {
  cmake -S "$here" -B "$here/build" -DSONAUDIT_TESTS=ON -DSONAUDIT_WINDOWS_PROGRAM="$windows_program" \
    -DWAVPACK_ROOT="$here/build-deps/wavpack-linux" &&
    cmake --build "$here/build" -j"$jobs"
}
# Wine's own start-up on a loaded machine now and then ends a program before
# it runs, with no output at all (seen twice in some fifteen whole runs, each
# time on another case of a private prefix, which then passed on its own):
# such a case is run once more, and the log still shows its first failure.
wine_tests() { cd "$here/build" && ctest --output-on-failure -j"$jobs" -L windows --repeat until-pass:2; }
packages() { "$here/scripts/package.sh" && WINE_PREFIX="$wine_prefix" "$here/scripts/check-packages.sh"; }

stage "Dependencies" "$here/scripts/install-deps.sh"
if needs_stage "libwavpack with the legacy decoder, from Debian's source package" "Dependencies"; then
  stage "libwavpack with the legacy decoder, from Debian's source package" "$here/scripts/build-wavpack.sh" linux
fi
if needs_stage "Linux build" "libwavpack with the legacy decoder, from Debian's source package"; then
  stage "Linux build" linux_build
fi
if needs_stage "Tests" "Linux build"; then
  stage "Tests" linux_tests
fi
if needs_stage "Tests under AddressSanitizer and UndefinedBehaviorSanitizer" "Dependencies"; then
  stage "Tests under AddressSanitizer and UndefinedBehaviorSanitizer" "$here/scripts/test-sanitized.sh" "$here/build-asan"
fi
if needs_stage "Tests of files checked side by side under ThreadSanitizer" "Dependencies"; then
  stage "Tests of files checked side by side under ThreadSanitizer" \
    "$here/scripts/test-thread-sanitized.sh" "$here/build-tsan"
fi
if needs_stage "Fuzzers" "Dependencies"; then
  stage "Fuzzers" "$here/scripts/fuzz.sh"
fi
if needs_stage "Windows build" "Dependencies"; then
  stage "Windows build" "$here/scripts/build-windows.sh" "$here/build-win"
fi
if needs_stage "Wine prefix" "Windows build"; then
  stage "Wine prefix" "$here/scripts/prepare-wine-prefix.sh" "$wine_prefix"
fi
if needs_stage "Tests of the Windows program under Wine" "Wine prefix" &&
  needs_stage "Tests of the Windows program under Wine" "Linux build"; then
  stage "Tests of the Windows program under Wine" wine_tests
fi
if needs_stage "Packages: the .deb and the Windows zip, built and checked as a user meets them" "Wine prefix"; then
  stage "Packages: the .deb and the Windows zip, built and checked as a user meets them" packages
fi
# The tests leave Wine's server running a minute past the last program.
(wine_environment "$wine_prefix" && wineserver -k 2>/dev/null) || true
verdict
exit $status
