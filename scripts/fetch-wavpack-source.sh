#!/usr/bin/env bash
# Fetches Debian's `wavpack` source package into DEST (once) and prints the
# path of its unpacked source folder (scripts/fetch-debian-source.sh):
#   scripts/fetch-wavpack-source.sh DEST
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
exec "$here/scripts/fetch-debian-source.sh" wavpack "${1:?usage: fetch-wavpack-source.sh DEST}"
