#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang under ASan and UBSan (float-to-integer overflow
# included) and runs each for a given time.
#   ./scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 600 seconds, every target, in parallel)
# Every target runs with a time limit per input (-timeout, 10 s) and a memory limit
# (-rss_limit_mb, 1536: the loader's 1 GiB plus headroom), so a time or memory bomb is a finding.
# A target fuzz_<kind> starts from the seeds found by its kind's name (tests/data/<kind>,
# tests/data/fuzz/<kind>, fuzz/seeds/<kind>, ../shared/corpus/<kind>, and the other names of
# the kind), and uses fuzz/fuzz_<kind>.dict or fuzz/<kind>.dict as its dictionary when present.
# QUORVANE_FUZZ_PARALLEL caps how many targets run at once (default: all).
# Findings land in build/fuzz/findings/<target>/; keep each as a fixture under tests/data/fuzz/.
# The targets fuzz_<kind>_process send their inputs through the render process, built without
# sanitizers (build/fuzz-render) so its kernel limits are the ones the program runs under; they
# start from the corpus of fuzz_<kind>, which runs the same decoders in its own process, as the
# fuzzer sees no coverage through a process. Their time limit per input lies above the render
# client's own (60 s), so only a client that fails to end a request is a timeout; the inputs
# that ended the process or were slow are kept in findings/<target>/kept/ for a look.
# The in-process targets of the render process's kinds (svg, pdf, tiff, webp) run with a
# limit on one allocation (-malloc_limit_mb) of the largest picture the render process takes.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_FUZZ_PACKAGES
build="$root/build/fuzz"
sanitizers="address,undefined,float-cast-overflow"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_BUILD_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,$sanitizers -fno-sanitize-recover=all" \
    >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" -j "${QUORVANE_BUILD_JOBS:-$(nproc)}" --target "${targets[@]}"
render_build="$root/build/fuzz-render"
case " ${targets[*]}" in
*_process\ * | *_process)
    cmake -S "$root" -B "$render_build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVANE_BUILD_TESTS=OFF >/dev/null
    cmake --build "$render_build" -j "${QUORVANE_BUILD_JOBS:-$(nproc)}" --target quorvane-render
    ;;
esac

# The names a kind of picture goes by, as folders are named.
aliases() {
    case "$1" in
    jpeg | jpg | jpe) echo jpeg jpg jpe ;;
    tiff | tif) echo tiff tif ;;
    svg | svgz) echo svg svgz ;;
    ico | icon) echo ico icon ;;
    bmp | dib | rle) echo bmp dib rle ;;
    *) echo "$1" ;;
    esac
}

# Every seed folder for a kind that exists, and one gathering the pictures of the kind's names
# from the mixed folders of the test pictures.
folders_for() {
    local name gathered="$build/seeds/$1" file
    rm -rf "$gathered"
    for name in $(aliases "$1"); do
        for dir in "$root/tests/data/$name" "$root/tests/data/fuzz/$name" \
            "$root/tests/data/pictures/$name" "$root/fuzz/seeds/$name" \
            "$root/../shared/corpus/$name"; do
            [ -d "$dir" ] && echo "$dir"
        done
        for file in "$root"/tests/data/pictures/seeds/*."$name" \
            "$root"/tests/data/pictures/faults/*."$name"; do
            [ -f "$file" ] || continue
            mkdir -p "$gathered"
            cp "$file" "$gathered/"
        done
    done
    [ -d "$gathered" ] && echo "$gathered"
    return 0
}

seeds() {
    local kind=${1#fuzz_}
    case "$kind" in
    *_process)
        # The in-process target's corpus of the kind, and its seeds.
        [ -d "$build/corpus/fuzz_${kind%_process}" ] && echo "$build/corpus/fuzz_${kind%_process}"
        seeds "fuzz_${kind%_process}"
        ;;
    format_number | number_text) folders_for model ;;
    picture)
        # The whole entry takes every kind: every picture folder of the tests and the corpus.
        for dir in "$root"/tests/data/* "$root"/tests/data/fuzz/* "$root"/fuzz/seeds/* \
            "$root"/../shared/corpus/*; do
            [ -d "$dir" ] && [ "$(basename "$dir")" != model ] && [ "$(basename "$dir")" != fuzz ] &&
                echo "$dir"
        done
        return 0
        ;;
    *) folders_for "$kind" ;;
    esac
}

dictionary() {
    local kind=${1#fuzz_}
    kind=${kind%_process}
    for file in "$root/fuzz/$1.dict" "$root/fuzz/fuzz_$kind.dict" "$root/fuzz/$kind.dict"; do
        if [ -f "$file" ]; then
            echo "-dict=$file"
            return 0
        fi
    done
    return 0
}

parallel=${QUORVANE_FUZZ_PARALLEL:-${#targets[@]}}
pids=()
status=0
waited=0
for target in "${targets[@]}"; do
    # At the cap, the earliest started run is waited for before the next starts.
    if [ $((${#pids[@]} - waited)) -ge "$parallel" ]; then
        wait "${pids[$waited]}" || status=1
        waited=$((waited + 1))
    fi
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    mapfile -t existing < <(seeds "$target")
    mapfile -t dict < <(dictionary "$target")
    limits=(-timeout=10 -rss_limit_mb=1536)
    environment=()
    case "$target" in
    *_process)
        limits=(-timeout=90 -rss_limit_mb=1536)
        environment=("QUORVANE_FUZZ_RENDER_PROGRAM=$render_build/src/quorvane-render"
            "QUORVANE_FUZZ_KEEP=$findings/kept")
        ;;
    fuzz_svg | fuzz_pdf | fuzz_tiff | fuzz_webp)
        limits+=(-malloc_limit_mb=1100)
        ;;
    esac
    # A small quarantine: the largest picture the loader allows (1 GiB decoded) must fit the
    # memory limit with ASan's held-back frees, or every maximal input is reported as a bomb.
    env ASAN_OPTIONS=detect_leaks=0:quarantine_size_mb=64 UBSAN_OPTIONS=print_stacktrace=1 \
        "${environment[@]}" "$build/fuzz/$target" "$work" "${existing[@]}" "${dict[@]}" \
        -max_total_time="$seconds" "${limits[@]}" \
        -max_len="${QUORVANE_FUZZ_MAX_LEN:-262144}" \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$build/$target.log" 2>&1 &
    pids+=($!)
    echo "running $target for $seconds s from ${#existing[@]} seed folder(s)" \
        "${dict[0]:+with ${dict[0]#-dict=} }(log: $build/$target.log)"
done
for pid in "${pids[@]:$waited}"; do wait "$pid" || status=1; done
for target in "${targets[@]}"; do
    echo "== $target"
    grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Timeout|out-of-memory' \
        "$build/$target.log" || true
    if [ -d "$build/findings/$target/kept" ]; then
        echo "kept for a look: $(find "$build/findings/$target/kept" -type f -name 'ended-*' | wc -l)" \
            "that ended the render process, $(find "$build/findings/$target/kept" -type f -name 'slow-*' | wc -l) slow"
    fi
done
exit "$status"
