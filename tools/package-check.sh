#!/usr/bin/env bash
# Packages the normal build in build/ with `cpack -G DEB`, installs the package with apt-get as a
# user would, checks that the programs run from /usr/bin and the desktop files are in place, then
# removes the package again. Needs root (or sudo) and the build made by tools/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

rm -f build/segvane_*.deb
(cd build && cpack -G DEB)
deb=$(ls build/segvane_*.deb)
echo "$deb: $(du -h "$deb" | cut -f1)"
dpkg-deb -f "$deb" Depends

DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends "./$deb"
version=$(dpkg-deb -f "$deb" Version)
for program in segvane segvane-query segvane-diff segvane-mllp; do
    line=$(QT_QPA_PLATFORM=offscreen /usr/bin/$program --version)
    [ "$line" = "$program $version" ] || {
        echo "/usr/bin/$program --version says '$line', the package is $version" >&2
        exit 1
    }
    echo "$line"
    ls /usr/share/man/man1/$program.1* >/dev/null || { echo "no manual page for $program" >&2; exit 1; }
done
for file in /usr/share/applications/segvane.desktop /usr/share/mime/packages/segvane-hl7.xml \
    /usr/share/bash-completion/completions/segvane-query; do
    [ -f "$file" ] || { echo "not installed: $file" >&2; exit 1; }
done

$sudo apt-get remove -y segvane
if [ -e /usr/bin/segvane-query ]; then
    echo "/usr/bin/segvane-query is still there after removing the package" >&2
    exit 1
fi
echo "package check passed"
