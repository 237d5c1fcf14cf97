#!/usr/bin/env bash
# Builds a static libwavpack with its legacy decoder (WavPack 1 to 3 files)
# and its worker threads (one file decoded on several cores), from Debian 13's
# `wavpack` source package, for one of:
#   linux    the Linux program; also a legacy-enabled wvunpack, the tests'
#            reference verifier for old files
#   windows  the Windows program, cross-compiled with mingw-w64
#   fuzz     the fuzz target: clang, with AddressSanitizer, UndefinedBehavior-
#            Sanitizer and libFuzzer's coverage, so the fuzzer sees into it
# into PREFIX (default: build-deps/wavpack-KIND), so that
#   PREFIX/lib/libwavpack.a and PREFIX/include/wavpack/wavpack.h
# exist, and PREFIX/bin/wvunpack for linux. Does nothing when PREFIX already
# has the library of the source's version. WAVPACK_SOURCE names a wavpack
# source folder to build instead of the one fetched (the source package's
# wavpack/, debian/rules).
#   [WAVPACK_SOURCE=FOLDER] scripts/build-wavpack.sh KIND [PREFIX]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
kind="${1:?usage: build-wavpack.sh linux|windows|fuzz [PREFIX]}"
prefix="$(realpath -m "${2:-$here/build-deps/wavpack-$kind}")"

source_folder="${WAVPACK_SOURCE:-}"
[ -n "$source_folder" ] || source_folder="$("$here/scripts/fetch-wavpack-source.sh" "$here/build-deps/wavpack-src")"
version="$(sed -n "s/^PACKAGE_VERSION='\(.*\)'$/\1/p" "$source_folder/configure")"

# A prefix left by an older version of this script holds another release
# (without the worker threads): that one is built anew, its files installed
# over the old ones.
# The same goes for a prefix built with other patches (scripts/wavpack-patches).
patches=("$here"/scripts/wavpack-patches/*.patch)
patches_sum="$(cat "${patches[@]}" | sha256sum | cut -d' ' -f1)"
built_version="$(sed -n 's/^Version: *//p' "$prefix/lib/pkgconfig/wavpack.pc" 2>/dev/null || true)"
built_patches="$(cat "$prefix/patches.sha256" 2>/dev/null || true)"
if [ -f "$prefix/lib/libwavpack.a" ] && [ -f "$prefix/include/wavpack/wavpack.h" ] &&
   [ "$built_version" = "$version" ] && [ "$built_patches" = "$patches_sum" ]; then
  echo "libwavpack $version ($kind, legacy decoder and threads on) is already in $prefix"
  exit 0
fi

# --enable-legacy: the decoder of format versions below 4, which Debian's
# own build leaves out. --enable-threads: the library's workers, which decode
# the next blocks of a file while a long unpack call runs (the default, named
# so that a change of it shows here). Otherwise the features of Debian's
# build (which passes only --disable-rpath): the assembly, DSD, the same
# optimisation.
options=(--quiet --prefix="$prefix" --disable-shared --enable-static --enable-legacy
         --enable-threads --disable-rpath --disable-dependency-tracking)
environment=()
case "$kind" in
  linux)
    ;;
  windows)
    options+=(--host=x86_64-w64-mingw32 --disable-apps)
    ;;
  fuzz)  # clang and its sanitizer runtimes: scripts/fuzz.sh installs them
    # All of UndefinedBehaviorSanitizer but the checks that the library's own
    # idioms fail, which would stop every run at its first seeds and hide
    # whatever lies deeper: the legacy decoder shifts negative values left
    # (unpack3.c, the sample limits of every intact WavPack 3 file), lets int
    # products wrap (unpack3.c, their decorrelation) and shifts by a count
    # taken unchecked from the file's header (unpack3.c, found by this
    # fuzzer: the limits come out wrong, no memory is touched) and indexes
    # its bit tables by a width taken unchecked from a block (unpack3.c, also
    # found by this fuzzer: a read of the library's own tables, out of this
    # program's reach; a header's negative width, which read before the
    # tables' start, is refused by scripts/wavpack-patches); the metadata readers add an offset of 0 to a null
    # pointer for an empty block (decorr_utils.c). AddressSanitizer still
    # sees every access to memory this program hands the library.
    flags="-g -O1 -fno-omit-frame-pointer -fsanitize=address,undefined,fuzzer-no-link"
    flags+=" -fno-sanitize=shift,pointer-overflow,signed-integer-overflow,bounds"
    flags+=" -fno-sanitize-recover=all"
    # Without the assembly every decoding step is C the sanitizers can see.
    options+=(--disable-apps --disable-asm)
    environment=(CC=clang "CFLAGS=$flags" "LDFLAGS=-fsanitize=address,undefined")
    ;;
  *)
    echo "build-wavpack.sh: unknown kind '$kind' (linux, windows or fuzz)" >&2
    exit 2
    ;;
esac

# A copy of the source for each kind, built in place.
work="$here/build-deps/wavpack-build-$kind"
rm -rf "$work"
mkdir -p "$(dirname "$work")"
cp -a "$source_folder" "$work"
cd "$work"
# Our mends of the library's own faults, each explained in its patch.
for patch_file in "${patches[@]}"; do
  patch --quiet -p1 <"$patch_file"
done
env "${environment[@]}" ./configure "${options[@]}"
make --silent -j"$(nproc)" >/dev/null
make --silent install >/dev/null
test -f "$prefix/lib/libwavpack.a" && test -f "$prefix/include/wavpack/wavpack.h"
echo "$patches_sum" >"$prefix/patches.sha256"
echo "libwavpack $version ($kind, legacy decoder and threads on) installed in $prefix"
