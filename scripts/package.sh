#!/usr/bin/env bash
# Builds both programs (Release, with the static libwavpack whose legacy
# decoder reads WavPack 1 to 3 files) and writes the packages users install:
#   dist/sonaudit_VERSION_amd64.deb         for Debian and Ubuntu
#   dist/sonaudit-VERSION-windows-x64.zip   sonaudit.exe (libwavpack and SQLite
#                                           linked in), README.txt, LICENSE.txt
# The version is the project's own (CMakeLists.txt).
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dist="$here/dist"
work="$here/build-package"
version="$(sed -n 's/^project(sonaudit VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }

"$here/scripts/install-deps.sh"
"$here/scripts/build-wavpack.sh" linux
rm -rf "$work" && mkdir -p "$work" "$dist"

# ---- The Debian package ----------------------------------------------------
# Debian's build flags, with every hardening feature.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
cmake -S "$here" -B "$work/linux" -DCMAKE_BUILD_TYPE=Release -DSONAUDIT_TESTS=OFF \
  -DWAVPACK_ROOT="$here/build-deps/wavpack-linux" -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build "$work/linux" --target sonaudit -j"$(nproc)" >/dev/null
root="$work/deb"
DESTDIR="$root" cmake --install "$work/linux" >/dev/null
doc="$root/usr/share/doc/sonaudit"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$root/usr/bin/sonaudit"
gzip -9n "$root/usr/share/man/man1/sonaudit.1"
# The README speaks to developers of the repository; the package's users
# have the manual page.
rm -f "$doc/README.md"
cat >"$work/changelog" <<CHANGELOG
sonaudit ($version) unstable; urgency=medium

  * Release $version: WavPack 1 to 3 files verified, names in every script
    on Windows, no path ever cut.

 -- Sonaudit developers <developers@sonaudit.example.org>  $(date -R -d @"${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}")
CHANGELOG
gzip -9nc "$work/changelog" >"$doc/changelog.gz"

# dpkg-shlibdeps reads the libraries the program needs from a source tree's
# debian/control.
mkdir -p "$work/shlibs/debian"
printf 'Source: sonaudit\n\nPackage: sonaudit\nArchitecture: amd64\n' >"$work/shlibs/debian/control"
depends="$(cd "$work/shlibs" && dpkg-shlibdeps -O "$root/usr/bin/sonaudit" | sed -n 's/^shlibs:Depends=//p')"

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
cat >"$root/DEBIAN/control" <<CONTROL
Package: sonaudit
Version: $version
Architecture: amd64
Maintainer: Sonaudit developers <developers@sonaudit.example.org>
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Suggests: wavpack
Section: sound
Priority: optional
Description: prove WavPack audio archives intact
 Sonaudit finds every WavPack file (.wv) in a file, a folder or a whole
 disk, decodes each one completely and checks it: the number of decoded
 frames against the count the file declares, the blocks that failed their
 CRC check, and the MD5 sum of the audio against the sum stored in the file.
 Old archives made with WavPack 1 to 3 are checked too.
 .
 Every failing file is listed with its reasons in BadFiles.txt. The program
 also adds a "Sonaudit" entry to the folder menu of the user's file
 managers: Dolphin, and Nautilus, Caja, Nemo, Thunar and PCManFM-Qt where
 installed.
CONTROL
find "$root" -type d -exec chmod 0755 {} +
chmod 0644 "$root/DEBIAN/md5sums" "$root/DEBIAN/control"
find "$root/usr/share" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/sonaudit"
deb="$dist/sonaudit_${version}_amd64.deb"
dpkg-deb --root-owner-group -Zxz --build "$root" "$deb" >/dev/null
echo "Wrote $deb"

# ---- The Windows zip ---------------------------------------------------------
"$here/scripts/build-windows.sh" "$work/windows" >/dev/null
zip_root="$work/zip"
mkdir -p "$zip_root"
cp "$work/windows/sonaudit.exe" "$zip_root/"
x86_64-w64-mingw32-strip "$zip_root/sonaudit.exe"
sed "s/@VERSION@/$version/; s/\$/\r/" "$here/doc/README-windows.txt" >"$zip_root/README.txt"
{
  cat "$here/LICENSE"
  printf '\n\nlibwavpack, linked into sonaudit.exe:\n\n'
  cat "$here/build-deps/wavpack-src"/wavpack-*/COPYING
  printf '\n\nSQLite, linked into sonaudit.exe:\n\n'
  cat "$here/build-deps/sqlite-src"/sqlite3-*/LICENSE.md
} | sed 's/\r$//; s/$/\r/' >"$zip_root/LICENSE.txt"
zip="$dist/sonaudit-${version}-windows-x64.zip"
rm -f "$zip"
(cd "$zip_root" && TZ=UTC zip -q -X "$zip" sonaudit.exe README.txt LICENSE.txt)
echo "Wrote $zip"
