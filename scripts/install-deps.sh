#!/usr/bin/env bash
# Installs what building and testing Sonaudit needs on Debian. Does nothing
# (and needs no network) when everything is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config   # the compiler and the build
  libwavpack-dev                     # the WavPack library the program decodes with
  wavpack                            # wavpack/wvunpack: test sources and the reference verifier
  libgtest-dev googletest            # the tests
  libssl-dev                         # an independent MD5 for the tests and the benchmark
  libbenchmark-dev                   # the benchmarks
  time bc                            # the benchmarks: /usr/bin/time for memory, bc for sums
)
if [ "${1:-}" = "--runtime" ]; then
  packages=(build-essential cmake pkg-config libwavpack-dev)
fi

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" = 0 ] || sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
