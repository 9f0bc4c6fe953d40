#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under ASan and UBSan and runs each for a given time.
#   ./scripts/fuzz.sh [SECONDS] [TARGET...]     (default: 600 seconds, every target, in parallel)
# Findings land in build/fuzz/findings/<target>/; keep each as a fixture under tests/data/fuzz/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-600}
shift || true
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES clang-14 libfuzzer-14-dev \
    libclang-rt-14-dev
build="$root/build/fuzz"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVANE_BUILD_FUZZ=ON -DQUORVANE_BUILD_TESTS=OFF \
    "-DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
    >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for source in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
cmake --build "$build" --target "${targets[@]}"

seeds() {
    case "$1" in
    fuzz_wmf | fuzz_picture)
        echo "$root/tests/data/wmf" "$root/tests/data/pictures" "$root/tests/data/fuzz/picture"
        [ -d "$root/../shared/corpus/wmf" ] && echo "$root/../shared/corpus/wmf"
        ;;
    fuzz_svg) echo "$root/tests/data/svg" "$root/tests/data/fuzz/svg" ;;
    fuzz_pdf) echo "$root/tests/data/pdf" "$root/tests/data/fuzz/pdf" ;;
    *) echo "$root/tests/data/fuzz/model" ;;
    esac
}

pids=()
for target in "${targets[@]}"; do
    work="$build/corpus/$target"
    findings="$build/findings/$target"
    mkdir -p "$work" "$findings"
    existing=()
    for dir in $(seeds "$target"); do [ -d "$dir" ] && existing+=("$dir"); done
    ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$target" "$work" "${existing[@]}" \
        -max_total_time="$seconds" -rss_limit_mb=4096 -max_len=262144 \
        -artifact_prefix="$findings/" -print_final_stats=1 >"$build/$target.log" 2>&1 &
    pids+=($!)
    echo "running $target for $seconds s (log: $build/$target.log)"
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for target in "${targets[@]}"; do
    echo "== $target"; grep -E 'stat::number_of_executed_units|ERROR|SUMMARY' "$build/$target.log" || true
done
exit "$status"
