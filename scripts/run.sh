#!/usr/bin/env bash
# Installs what is needed, builds the Linux program (with a static libwavpack
# whose legacy decoder reads WavPack 1 to 3 files, built once from Debian's
# source package) and checks PATH with it (the current folder when no path is
# given).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-deps.sh" --runtime >&2
"$here/scripts/build-wavpack.sh" linux >&2
cmake -S "$here" -B "$here/build" -DSONAUDIT_TESTS=OFF -DWAVPACK_ROOT="$here/build-deps/wavpack-linux" >/dev/null
cmake --build "$here/build" --target sonaudit -j"$(nproc)" >/dev/null
exec "$here/build/sonaudit" "$@"
