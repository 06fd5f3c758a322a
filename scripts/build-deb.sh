#!/usr/bin/env bash
# Builds the Debian package kiv_<version>_<arch>.deb from a clean copy of this tree (the files git
# knows, uncommitted edits included; no build folder), checks it with lintian, and puts it into
# dist/ (or $KIV_DEB_DIR). Installs what building and checking need first.
#
#   scripts/build-deb.sh                          then: sudo apt-get install ./dist/kiv_*.deb
#   KIV_BUILD_DATE="2021-09-02 15:45:00" scripts/build-deb.sh    a release with its published date
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
OUT=${KIV_DEB_DIR:-$ROOT/dist}

./scripts/install-deps.sh
# The packaging tools, and the checkers of the desktop entry and the metainfo.
TOOLS=(debhelper dpkg-dev lintian desktop-file-utils appstream)
missing=()
for p in "${TOOLS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

desktop-file-validate resources/desktop/ph.kiv.kiv.desktop
appstreamcli validate --no-net --pedantic resources/desktop/ph.kiv.kiv.metainfo.xml

# The program's version, the changelog's and the metainfo's newest release must agree.
version=$(sed -n 's/^project(kiv VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb_version=$(dpkg-parsechangelog -S Version)
if [ "$deb_version" != "$version" ] && [ "${deb_version%-*}" != "$version" ]; then
  echo "build-deb.sh: debian/changelog is at $deb_version, the program at $version: add a changelog entry (dch -v $version)" >&2
  exit 1
fi
if ! grep -q "<release version=\"$version\"" resources/desktop/ph.kiv.kiv.metainfo.xml; then
  echo "build-deb.sh: resources/desktop/ph.kiv.kiv.metainfo.xml has no <release> for $version" >&2
  exit 1
fi

# A clean copy: dpkg-buildpackage writes its results beside the source folder, so the copy lives
# in a temporary folder of its own.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
src="$work/kiv-$version"
mkdir "$src"
if [ -d .git ] || git rev-parse --git-dir >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard | while IFS= read -r -d '' f; do
    [ -e "$f" ] && printf '%s\0' "$f"
  done | tar --null -T - -cf - | tar -xf - -C "$src"
else
  tar --exclude='./build*' --exclude='./dist' --exclude='./obj-*' --exclude='./demo' -cf - . | tar -xf - -C "$src"
fi

started=$(date +%s)
(cd "$src" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" dpkg-buildpackage -us -uc -b)
echo "build-deb.sh: the package build took $(( $(date +%s) - started )) s"

mkdir -p "$OUT"
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
deb="kiv_${deb_version}_${arch}.deb"
rm -f "$OUT"/kiv_*.deb "$OUT"/kiv-dbgsym_*.deb "$OUT"/kiv_*.buildinfo "$OUT"/kiv_*.changes
cp "$work/$deb" "$work"/kiv_*.buildinfo "$work"/kiv_*.changes "$OUT"/
cp "$work"/kiv-dbgsym_*.deb "$OUT"/ 2>/dev/null || true

# No error and no warning. Pedantic and informational notes are shown but do not fail the build;
# those that remain are explained here:
#   I: spelling-error-in-binary ADRESS ADDRESS: a field of the patient list, named as the hospital
#      information system names it (the program keeps its names).
lintian --fail-on error,warning --pedantic --display-info "$OUT/$deb"
echo "build-deb.sh: $OUT/$deb"
