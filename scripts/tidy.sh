#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs clang-tidy with the repository's .clang-tidy over every source file of src/ (or the files
# given), from the compile commands of the default build, which it configures and builds first
# so the generated sources exist. Any finding fails the run.
# QUORVANE_BUILD_JOBS sets the parallel jobs (default: every core).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_TIDY_PACKAGES
cd "$root"
jobs=${QUORVANE_BUILD_JOBS:-$(nproc)}
tidy=$(command -v run-clang-tidy-14 || command -v run-clang-tidy)
cmake --preset default -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null
cmake --build --preset default -j "$jobs"
if [ "$#" -gt 0 ]; then
    files=("$@")
else
    mapfile -t files < <(find src -name '*.cpp' | sort)
fi
"$tidy" -p build/default -j "$jobs" -quiet "${files[@]/#/$root/}"
