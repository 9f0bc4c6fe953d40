#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test suite through ctest: first
# under clang's AddressSanitizer and UndefinedBehaviorSanitizer (the asan preset), then the
# normal build, whose ctest summary ends the output. Between the two, the memcheck pass of
# scripts/valgrind.sh loads the small picture fixtures in the normal build.
# --quick builds only the normal build and runs its suites (not the benchmarks), for the edit
# loop; CI runs the whole script.
# QUORVANE_BUILD_JOBS sets the parallel jobs of builds and tests (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_RUN_PACKAGES \
    $QUORVANE_TEST_PACKAGES $QUORVANE_BENCH_PACKAGES $QUORVANE_CHECK_PACKAGES
cd "$root"
jobs=${QUORVANE_BUILD_JOBS:-$(nproc)}

status=0
if [ "${1:-}" = "--quick" ]; then
    cmake --preset default -DQUORVANE_BUILD_TESTS=ON >/dev/null
    cmake --build --preset default -j "$jobs"
    ctest --preset default -j "$jobs" -LE bench || status=$?
    exit "$status"
fi
# A sanitizer build folder configured with another compiler keeps it; start that one afresh.
if [ -f build/asan/CMakeCache.txt ] &&
    ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build/asan/CMakeCache.txt; then
    rm -rf build/asan
fi
cmake --preset asan -DQUORVANE_BUILD_TESTS=ON >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" || status=$?

cmake --preset default -DQUORVANE_BUILD_TESTS=ON -DQUORVANE_BUILD_BENCH=ON \
    -DQUORVANE_BUILD_LOAD_CHECK=ON >/dev/null
cmake --build --preset default -j "$jobs"
QUORVANE_BUILD_JOBS=$jobs "$root/scripts/valgrind.sh" --small || status=$?
ctest --preset default -j "$jobs" || status=$?
exit "$status"
