#!/usr/bin/env bash
# Installs what building and testing Sonaudit needs on Debian. Does nothing
# (and needs no network) when everything is already there.
set -euo pipefail

# What fetching and building Debian's wavpack source needs (the static
# libwavpack with its legacy decoder, scripts/build-wavpack.sh).
source_packages=(
  build-essential                    # the compiler and make
  dpkg-dev xz-utils                  # apt-get source: unpacking the source package
)
packages=(
  "${source_packages[@]}"
  cmake pkg-config                   # the build
  libpugixml-dev                     # Thunar's uca.xml, read and written as XML
  libsqlite3-dev                     # the history of checks (SQLite)
  libwavpack-dev                     # Debian's libwavpack, for a plain build without the script's library
  wavpack                            # wavpack/wvunpack: test sources and the reference verifier
  libgtest-dev googletest            # the tests
  python3-gi gir1.2-glib-2.0         # the tests: folder-menu entries run as file managers run them (GLib)
  python3                            # the tests: --json's lines read by Python's own JSON parser
  libglib2.0-bin                     # the tests: gio launches Dolphin's entry as KIO would run it
  libssl-dev                         # an independent MD5 for the tests and the benchmark
  fuse3 libfuse3-dev                 # the tests' failing disk (a FUSE file system) and its unmount
  sshfs                              # the tests: a history on a network file system is refused
  libbenchmark-dev                   # the benchmarks
  time bc                            # the benchmarks: /usr/bin/time for memory, bc for sums
  g++-mingw-w64-x86-64-posix         # the Windows build (sonaudit.exe), cross-compiled
  tcl                                # the Windows build: SQLite's amalgamation made from its source (scripts/build-sqlite.sh)
  zip unzip lintian                  # the packages: the Windows zip, and checking the .deb
  git                                # the packages: the files of the source package (git ls-files)
  debhelper fakeroot                 # the packages: the source and binary packages (dpkg-buildpackage, dh)
  autopkgtest                        # the packages: the installed package's own test (debian/tests)
  mmdebstrap                         # the packages: a clean Debian root to install the .deb into and purge it
  man-db                             # checking the manual page (man --warnings)
  strace                             # the tests: a run of one job starts no thread
  openssh-server openssh-client parallel  # the recipe over SSH: a loopback sshd of the test's own, GNU parallel
)
# Installed without their recommendations: wine's pull in graphics, sound and
# fonts that a console program under test never uses. A 64-bit .exe needs
# wine64 (the loader) and wine (the `wine` command, which picks wine64 when
# there is no 32-bit wine).
lean_packages=(wine wine64)
case "${1:-}" in
  --runtime)  # building the Linux program with the script's libwavpack
    packages=("${source_packages[@]}" cmake libpugixml-dev libsqlite3-dev)
    lean_packages=()
    ;;
  --source)  # fetching and building the wavpack source only
    packages=("${source_packages[@]}")
    lean_packages=()
    ;;
esac

here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/install-packages.sh" "${packages[@]}"
if [ ${#lean_packages[@]} -gt 0 ]; then
  "$here/scripts/install-packages.sh" --no-recommends "${lean_packages[@]}"
fi
