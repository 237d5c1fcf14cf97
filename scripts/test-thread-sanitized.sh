#!/usr/bin/env bash
# Builds the program, the check and run layers' tests and the end-to-end
# tests with ThreadSanitizer (SONAUDIT_SANITIZE_THREADS) in build-tsan, and
# runs those layers' tests and the end-to-end runs of the program on small
# trees with files checked side by side. A data race, a lock taken out of
# order or a thread left running ends the program with a nonzero status and
# fails the test that ran it.
#
# Usage: scripts/test-thread-sanitized.sh [build folder]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="$(realpath -m "${1:-$here/build-tsan}")"
jobs="$(nproc)"

# Reaches the programs the tests start as well (they inherit the environment).
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1}"

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSONAUDIT_SANITIZE_THREADS=ON -DSONAUDIT_TESTS=ON
cmake --build "$build" -j"$jobs" --target sonaudit check_tests run_tests platform_tests e2e_tests

cd "$build/tests"
status=0
./check_tests || status=$?
./run_tests || status=$?
./platform_tests --gtest_filter='WorkerThread.*' || status=$?
# The program's runs on several jobs: a tree of sound and failing files, a
# full disk under the report, a failing disk, an interrupted run; and files
# split across cores, their digest on a thread beside the library's workers. (The count
# of threads leaves out a build whose sanitizer may start threads of its own.)
./e2e_tests --gtest_filter='SideBySideRuns.*:SplitCheckEdges.*:Damage/SplitCheck.*:FolderScan.FullDiskAbortsAndLeavesThePartialReport:FailingDisk.*:Terminal/TerminalInterruptedCheckTest.*-SideBySideRuns.OneJobStartsNoThread' || status=$?
exit $status
