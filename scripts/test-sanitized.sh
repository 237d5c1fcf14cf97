#!/usr/bin/env bash
# Builds the program and every test program with AddressSanitizer and
# UndefinedBehaviorSanitizer (SONAUDIT_SANITIZE) in build-asan, and runs the
# whole suite there. The end-to-end tests start the program of the same build,
# so every run of the program they make is sanitized too: a memory fault, a
# leak or undefined behaviour in it ends it with a nonzero status and fails
# the test that ran it.
#
# Usage: scripts/test-sanitized.sh [build folder] [more ctest arguments]
#   e.g. scripts/test-sanitized.sh -R Damage
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$here/build-asan"
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
  build="$1"
  shift
fi
jobs="$(nproc)"

# Stop at the first report, with a stack; leaks are reported at exit. These
# reach the programs the tests start as well (they inherit the environment).
export ASAN_OPTIONS="${ASAN_OPTIONS:-halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}"

# Optimised with debug information: the damage and oracle tests decode
# hundreds of files, and the reports still name files and lines.
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAUDIT_SANITIZE=ON -DSONAUDIT_TESTS=ON
cmake --build "$build" -j"$jobs"

cd "$build"
# The Windows program is never configured here: only the Linux tests run.
ctest --output-on-failure -j"$jobs" -LE windows "$@"
