#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds Quorvane and starts it; an optional picture path is passed on.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_RUN_PACKAGES
cmake --preset default -S "$root" -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/default" --target quorvane
exec "$root/build/default/src/quorvane" "$@"
