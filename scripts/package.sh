#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Quorvane without tests in build/package, makes its Debian
# package there and checks it: lintian (no errors, no warnings), the AppStream metadata
# (appstreamcli, pedantic) and the desktop entry (desktop-file-validate), on the files as the
# package installs them. Prints the package's path; fails on any error.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_PACKAGE_PACKAGES
build="$root/build/package"
# The distribution's hardening flags (stack protector, fortified functions, full RELRO), as a
# Debian build would pass them.
eval "$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --export=sh)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BUILD_TESTS=OFF \
    -DQUORVANE_BUILD_BENCH=OFF -DQUORVANE_BUILD_FUZZ=OFF >/dev/null
cmake --build "$build"
rm -f "$build"/quorvane_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/quorvane_*.deb)

echo "lintian:"
lintian --fail-on error,warning --info --display-info --tag-display-limit 0 "$deb"

tree="$build/package-tree"
rm -rf "$tree"
dpkg-deb -x "$deb" "$tree"
echo "appstreamcli:"
# The project's addresses are checked by hand; the build need not be online.
appstreamcli validate --pedantic --strict --no-net \
    "$tree"/usr/share/metainfo/io.github.quorvane.quorvane.metainfo.xml
appstreamcli validate-tree --pedantic --strict --no-net "$tree"
echo "desktop-file-validate:"
for entry in "$tree"/usr/share/applications/*.desktop; do
    desktop-file-validate "$entry"
done
echo "$deb"
