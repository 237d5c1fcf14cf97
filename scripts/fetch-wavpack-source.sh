#!/usr/bin/env bash
# Fetches Debian 13's (trixie's) `wavpack` source package, whose 5.8 library
# decodes one file on several threads, into DEST/trixie (once) and prints the
# path of its unpacked source folder (scripts/fetch-debian-source.sh):
#   scripts/fetch-wavpack-source.sh DEST
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
exec "$here/scripts/fetch-debian-source.sh" wavpack "${1:?usage: fetch-wavpack-source.sh DEST}" trixie
