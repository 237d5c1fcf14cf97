#!/usr/bin/env bash
# Builds and checks the packages users install, into dist/:
#   sonaudit_VERSION-REVISION_amd64.deb     for Debian and Ubuntu, with its
#     -dbgsym package, and the source package that rebuilds them (.dsc,
#     sonaudit_VERSION.orig.tar.xz, sonaudit_VERSION.orig-wavpack.tar.*,
#     the debian.tar.xz), built by dpkg-buildpackage from debian/;
#   sonaudit-VERSION-windows-x64.zip        sonaudit.exe (libwavpack and SQLite
#                                           linked in), README.txt, LICENSE.txt
# then runs lintian on the source and binary packages (the .changes) and the
# package's autopkgtest against the installed .deb.
# The version is the project's own (CMakeLists.txt); debian/changelog holds
# the same with the package's revision.
#
# The source package carries the wavpack source of the static libwavpack
# with its legacy decoder (WavPack 1 to 3 files) as its second upstream
# tarball: Debian's own wavpack source package, fetched by
# scripts/fetch-wavpack-source.sh; debian/rules builds the library from it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
dist="$here/dist"
work="$here/build-package"
version="$(sed -n 's/^project(sonaudit VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")"
[ -n "$version" ] || { echo "no version in CMakeLists.txt" >&2; exit 1; }
package_version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
[ "${package_version%-*}" = "$version" ] || {
  echo "debian/changelog is at $package_version, CMakeLists.txt at $version: add a changelog entry" >&2
  exit 1
}

"$here/scripts/install-deps.sh"
wavpack_source="$("$here/scripts/fetch-wavpack-source.sh" "$here/build-deps/wavpack-src")"
wavpack_dsc="$(ls "$(dirname "$wavpack_source")"/wavpack_*.dsc | head -n 1)"
wavpack_version="$(sed -n 's/^Version: //p' "$wavpack_dsc")"
wavpack_orig="$(ls "$(dirname "$wavpack_source")"/wavpack_"${wavpack_version%-*}".orig.tar.* | head -n 1)"
rm -rf "$work" && mkdir -p "$work" "$dist"
rm -f "$dist"/sonaudit[_-]*  # an earlier build's packages

# ---- The source package ----------------------------------------------------
# Every file of the repository as it stands in the working tree (tracked or
# new, not ignored), debian/ apart; the same timestamps and owners on every
# build.
export SOURCE_DATE_EPOCH="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)}"
upstream="sonaudit-$version"
(cd "$here" && git ls-files -z --cached --others --exclude-standard) |
  while IFS= read -r -d '' file; do
    case "$file" in debian/*) continue ;; esac
    [ -f "$here/$file" ] && printf '%s\0' "$file"
  done >"$work/files"
tar -C "$here" --null -T "$work/files" --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 \
  --numeric-owner --transform="s,^,$upstream/," -cJf "$work/sonaudit_$version.orig.tar.xz"
cp "$wavpack_orig" "$work/sonaudit_$version.orig-wavpack.tar.${wavpack_orig##*.tar.}"

tree="$work/$upstream"
tar -C "$work" -xJf "$work/sonaudit_$version.orig.tar.xz"
mkdir -p "$tree/wavpack"
tar -C "$tree/wavpack" --strip-components=1 -xf "$wavpack_orig"
cp -a "$here/debian" "$tree/debian"
# debian/rules names this version in the package's Static-Built-Using field.
echo "$wavpack_version" >"$tree/debian/wavpack-source-version"

# ---- The source and binary packages ------------------------------------------
# -sa: the .changes lists the upstream tarballs too, which dpkg-genchanges
# would leave out as uploaded already (the changelog's previous entry has the
# same upstream version).
(cd "$tree" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-parallel=$(nproc)}" dpkg-buildpackage -us -uc -sa) \
  >"$work/dpkg-buildpackage.log" 2>&1 || { tail -n 60 "$work/dpkg-buildpackage.log" >&2; exit 1; }
changes="$work/sonaudit_${package_version}_amd64.changes"
deb="$work/sonaudit_${package_version}_amd64.deb"
test -f "$changes" && test -f "$deb"
# Every file the .changes lists (the source package's and the binaries'),
# and the .changes itself.
for file in $(sed -n '/^Files:/,/^[^ ]/{s/^ [0-9a-f]\{32\} [0-9]* [^ ]* [^ ]* //p}' "$changes"); do
  cp "$work/$file" "$dist/"
done
cp "$changes" "$dist/"
echo "Wrote $dist/$(basename "$deb") and its source package"

# Lintian on the source and the binaries: clean but for the overrides that
# debian/source/lintian-overrides and debian/sonaudit.lintian-overrides
# explain.
# lintian's own temporary files (and its home's cache) stay in the build folder.
mkdir -p "$work/lintian/tmp" "$work/lintian/home"
TMPDIR="$work/lintian/tmp" HOME="$work/lintian/home" XDG_CACHE_HOME="$work/lintian/cache" \
  lintian --fail-on error,warning "$changes"
echo "lintian: the source and binary packages are clean"

# The package's own test, against the .deb installed on this machine (the
# null runner); it is removed again unless it was there before.
installed_before="$(dpkg-query -W -f='${Status}' sonaudit 2>/dev/null || true)"
sudo=""
[ "$(id -u)" = 0 ] || sudo=sudo
autopkgtest_status=0
$sudo autopkgtest "$deb" "$tree/" -- null || autopkgtest_status=$?
if [ "$installed_before" != "install ok installed" ]; then
  DEBIAN_FRONTEND=noninteractive $sudo apt-get purge -y -qq sonaudit >/dev/null
fi
# 2: a test was skipped (none is); 8: no tests.
[ $autopkgtest_status -eq 0 ] || { echo "autopkgtest failed with status $autopkgtest_status" >&2; exit 1; }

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
  cat "$wavpack_source/COPYING"
  printf '\n\nSQLite, linked into sonaudit.exe:\n\n'
  cat "$here/build-deps/sqlite-src"/sqlite3-*/LICENSE.md
} | sed 's/\r$//; s/$/\r/' >"$zip_root/LICENSE.txt"
zip="$dist/sonaudit-${version}-windows-x64.zip"
rm -f "$zip"
(cd "$zip_root" && TZ=UTC zip -q -X "$zip" sonaudit.exe README.txt LICENSE.txt)
echo "Wrote $zip"
