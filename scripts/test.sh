#!/usr/bin/env bash
# Installs what is needed, builds the program and its tests, and runs every test.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
jobs="$(nproc)"

"$here/scripts/install-deps.sh"

echo "== Linux build"
cmake -S "$here" -B "$here/build" -DSONAUDIT_TESTS=ON
cmake --build "$here/build" -j"$jobs"

echo "== Tests"
cd "$here/build"
ctest --output-on-failure -j"$jobs"
