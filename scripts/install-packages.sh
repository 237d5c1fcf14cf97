#!/usr/bin/env bash
# The one place that installs Debian packages: those named that are missing,
# with apt-get (as root, or through sudo). Does nothing, and needs no
# network, when all are there.
#   scripts/install-packages.sh [--no-recommends] PACKAGE...
set -euo pipefail
apt_options=()
if [ "${1:-}" = "--no-recommends" ]; then
  apt_options+=(--no-install-recommends)
  shift
fi

missing=()
for package in "$@"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${apt_options[@]}" "${missing[@]}"
