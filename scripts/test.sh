#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test suite through ctest.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_RUN_PACKAGES \
    $QUORVANE_TEST_PACKAGES
cd "$root"
cmake --preset default -DQUORVANE_BUILD_TESTS=ON
cmake --build --preset default
ctest --preset default
