#!/usr/bin/env bash
# Makes a fresh Wine prefix for the end-to-end tests of the Windows build:
#   scripts/prepare-wine-prefix.sh PREFIX
# Never the user's ~/.wine. The first start of a prefix takes seconds; the
# tests then reuse it.
set -euo pipefail
prefix="$(realpath -m "${1:?usage: prepare-wine-prefix.sh PREFIX}")"
# The tests run Wine in this locale (C.UTF-8), which hands every name over
# intact.
. "$(dirname "$0")/wine-environment.sh"
wine_environment "$prefix"

if [ -d "$prefix" ]; then
  wineserver -k 2>/dev/null || true  # this prefix's own server, if one is left
  rm -rf "$prefix"
fi
wine_folders
# Without the 32-bit Wine it reports that syswow64\rundll32.exe is missing;
# a 64-bit program does not need it.
wineboot -i

# Wine takes TEMP and TMP from the registry and drops those of the Unix
# environment. Each test run names its own temporary folder (as a Windows
# path) in SONAUDIT_WINE_TEMP, which these values expand.
for name in TEMP TMP; do
  wine reg add 'HKCU\Environment' /v "$name" /t REG_EXPAND_SZ /d '%SONAUDIT_WINE_TEMP%' /f >/dev/null
done
wineserver -w  # the server saves the registry as it ends
