#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the benchmarks in build/bench (Release, tests off) and runs
# them all through bench/run.sh, which prints the table of figures. Extra arguments go to
# run.sh (--repetitions N, --runs N). QUORVANE_BUILD_JOBS sets the build's parallel jobs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_RUN_PACKAGES \
    $QUORVANE_BENCH_PACKAGES
cmake -S "$root" -B "$root/build/bench" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUORVANE_BUILD_BENCH=ON -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/bench" -j "${QUORVANE_BUILD_JOBS:-$(nproc)}"
exec "$root/bench/run.sh" "$@" "$root/build/bench"
