#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The memcheck pass: loads every picture of the corpus (../shared/corpus/wmf, emf) and of the
# test fixtures (tests/data) through the program's loader, in a release build, under valgrind,
# which also sees invalid reads and writes inside Qt and libjpeg, where no sanitizer looks.
#   ./scripts/valgrind.sh [--small] [FILE|FOLDER...]
# --small: the fixtures of tests/data only, files up to 64 KiB each, 60 s each at most (for
# CI: scripts/test.sh runs this).
# Files or folders named on the command line replace the default set.
# One memcheck log per file goes to build/default/valgrind/. Fails when memcheck reports an
# error for any file; a file still running after QUORVANE_VALGRIND_TIMEOUT seconds (default
# 300, with --small 60) is listed as slow but is no failure of this pass.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
small=0
timeout=${QUORVANE_VALGRIND_TIMEOUT:-300}
if [ "${1:-}" = --small ]; then
    small=1
    timeout=${QUORVANE_VALGRIND_TIMEOUT:-60}
    shift
fi
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_RUN_PACKAGES valgrind
jobs=${QUORVANE_BUILD_JOBS:-$(nproc)}
# The release build of the default preset, with the one extra target.
cd "$root"
build="$root/build/default"
cmake --preset default -DQUORVANE_BUILD_LOAD_CHECK=ON >/dev/null
cmake --build --preset default -j "$jobs" --target quorvane_load_check >/dev/null

sources=("$@")
if [ ${#sources[@]} -eq 0 ]; then
    sources=("$root/tests/data")
    if [ "$small" -eq 0 ]; then
        for kind in wmf emf; do
            [ -d "$root/../shared/corpus/$kind" ] && sources+=("$root/../shared/corpus/$kind")
        done
    fi
fi
size_limit=()
[ "$small" -eq 1 ] && size_limit=(-size -65537c)
# Every file but notes, no reference renderings of the corpus and no number fixtures.
mapfile -t files < <(find "${sources[@]}" \( -name reference -o -name model \) -prune -o -type f \
    ! -name '*.md' ! -name '*.txt' "${size_limit[@]}" -print | sort)
logs="$build/valgrind"
rm -rf "$logs"
mkdir -p "$logs"
echo "memcheck over ${#files[@]} picture(s), $jobs at a time (logs: $logs)"

check() {
    local file=$1 log
    log="$logs/$(echo "${file#"$root"/}" | tr '/' '_').log"
    local status=0
    QT_QPA_PLATFORM=offscreen LC_ALL=C timeout "$timeout" \
        valgrind --tool=memcheck --error-exitcode=99 --leak-check=no --num-callers=30 \
        --trace-children=yes --suppressions="$root/scripts/valgrind-qt.supp" \
        --log-file="$log.%p" "$build/fuzz/quorvane_load_check" "$file" >/dev/null 2>&1 ||
        status=$?
    # The render process, checked as a child, reports in a log of its own.
    cat "$log".* >"$log" 2>/dev/null && rm -f "$log".*
    if [ "$status" -eq 0 ] && grep -q 'ERROR SUMMARY: [1-9]' "$log"; then
        status=99
    fi
    case "$status" in
    0) echo "ok      $file" ;;
    99) echo "ERRORS  $file ($(grep -o '[0-9,]* errors from' "$log" | tail -1 | cut -d' ' -f1)" \
        "error(s), see $log)" ;;
    124) echo "slow    $file (over $timeout s)" ;;
    *) echo "ERRORS  $file (exit status $status, see $log)" ;;
    esac
}
export -f check
export root logs build timeout

results="$logs/results.txt"
# shellcheck disable=SC2016
printf '%s\0' "${files[@]}" | xargs -0 -r -n 1 -P "$jobs" bash -c 'check "$1"' check | tee "$results"
failed=$(grep -c '^ERRORS' "$results" || true)
slow=$(grep -c '^slow' "$results" || true)
echo "memcheck: ${#files[@]} file(s), $failed with errors, $slow slow"
if [ "$failed" -gt 0 ]; then
    # The first error of each failing file, with where it happened.
    grep '^ERRORS' "$results" | sed -E 's/^ERRORS  ([^ ]+) .*/\1/' | while read -r file; do
        log="$logs/$(echo "${file#"$root"/}" | tr '/' '_').log"
        echo "== $file"
        grep -m1 -A12 -E '== (Invalid|Conditional|Use of|Syscall|Mismatched|Source and)' "$log" ||
            tail -20 "$log"
    done
    exit 1
fi
