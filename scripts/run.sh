#!/usr/bin/env bash
# Installs what is needed, builds the Linux program and checks PATH with it
# (the current folder when no path is given).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --runtime >&2
cmake -S "$here" -B "$here/build" -DSONAUDIT_TESTS=OFF >/dev/null
cmake --build "$here/build" --target sonaudit -j"$(nproc)" >/dev/null
exec "$here/build/sonaudit" "$@"
