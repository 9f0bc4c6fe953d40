#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the built Debian package (build/package/quorvane_*.deb, or the one named) with apt
# on a fresh Debian 12: a minimal bookworm made once by debootstrap in build/fresh-debian12/base
# and copied for every run, so nothing but the package and what it pulls in is there. Then runs
# `quorvane --version`, and `quorvane` without a display, which must end with status 1.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deb=${1:-$(ls "$root"/build/package/quorvane_*.deb)}
"$root/scripts/ensure-packages.sh" debootstrap
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
fresh="$root/build/fresh-debian12"
if [ ! -x "$fresh/base/usr/bin/apt-get" ]; then
    "${as_root[@]}" rm -rf "$fresh/base"
    "${as_root[@]}" debootstrap --variant=minbase bookworm "$fresh/base" http://deb.debian.org/debian
fi
system="$fresh/run"
cleanup() {
    "${as_root[@]}" umount "$system/proc" 2>/dev/null || true
    "${as_root[@]}" rm -rf "$system"
}
trap cleanup EXIT
"${as_root[@]}" rm -rf "$system"
"${as_root[@]}" cp -a "$fresh/base" "$system"
"${as_root[@]}" cp /etc/resolv.conf "$system/etc/resolv.conf"
"${as_root[@]}" cp "$deb" "$system/tmp/"
"${as_root[@]}" mount -t proc proc "$system/proc"
in_system() { "${as_root[@]}" chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
in_system apt-get update -qq
in_system env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "/tmp/$(basename "$deb")" >/dev/null
in_system dpkg-query -W -f='${Package} ${Version} ${Status}\n' quorvane
in_system quorvane --version
status=0
in_system quorvane 2>"$fresh/no-display.err" || status=$?
cat "$fresh/no-display.err"
if [ "$status" -ne 1 ]; then
    echo "check-fresh-install.sh: quorvane without a display ended with $status, not 1" >&2
    exit 1
fi
echo "fresh Debian 12: installed, --version runs, no display gives status 1"
