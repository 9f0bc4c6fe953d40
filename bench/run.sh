#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs every benchmark and prints the table of figures: each figure, its target, what was
# measured and whether the target is met, then the machine it ran on.
#
#   bench/run.sh [--repetitions N] [--runs N] BUILD_DIR
#
# In-process figures come from Google Benchmark: N repetitions (default 10), randomly
# interleaved so a drift of the machine's speed touches both sides of a ratio alike; a ratio
# is the median of one side over the median of the other, both from the same run.
# Whole-process figures (start-up, memory) come from bench/startup.sh with --runs rounds
# (default 20).
set -euo pipefail

repetitions=10
runs=20
while [ $# -gt 1 ]; do
    case $1 in
    --repetitions) repetitions=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) break ;;
    esac
done
build=${1:?usage: run.sh [--repetitions N] [--runs N] BUILD_DIR}
here=$(cd "$(dirname "$0")" && pwd)
bin=$build/bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/runtime"
export LC_ALL=C QT_QPA_PLATFORM=offscreen QT_FONT_DPI=96 XDG_RUNTIME_DIR=$work/runtime

# bench NAME: runs bin/bench_NAME and keeps its aggregates as CSV in work/NAME.csv.
bench() {
    echo "running bench_$1 ($repetitions repetitions)" >&2
    "$bin/bench_$1" --benchmark_repetitions="$repetitions" --benchmark_min_time=0.3 \
        --benchmark_report_aggregates_only=true --benchmark_enable_random_interleaving=true \
        --benchmark_format=csv >"$work/$1.csv" 2>"$work/$1.log" ||
        { cat "$work/$1.log" >&2; exit 1; }
}

# median NAME BENCHMARK [COLUMN]: the median of a benchmark's COLUMN (default real_time; times
# are given in nanoseconds) from work/NAME.csv; says so on stderr if the row is missing.
median() {
    awk -F, -v want="$2_median" -v column="${3:-real_time}" '
        NR == 1 { for (i = 1; i <= NF; i++) { gsub(/"/, "", $i); at[$i] = i }; next }
        { name = $1; gsub(/"/, "", name) }
        name == want {
            v = $(at[column])
            if (column == "real_time" || column == "cpu_time") {
                unit = $(at["time_unit"])
                v *= (unit == "ms") ? 1e6 : (unit == "us") ? 1e3 : (unit == "s") ? 1e9 : 1
            }
            print v; found = 1; exit
        }
        END { if (!found) { print "nan"; exit 1 } }' "$work/$1.csv" ||
        { echo "run.sh: no median for $2 in bench_$1" >&2; echo nan; }
}

calc() { awk "BEGIN { printf \"$1\", $2 }"; }
met() { awk -v v="$1" -v t="$2" 'BEGIN { print (v == v + 0 && v <= t) ? "yes" : "no" }'; }
row() { printf '| %s | %s | %s | %s |\n' "$@" >>"$work/rows"; }

: >"$work/rows"
bench readout
bench pointer_move
bench pointer_floor
bench point_list
bench picture_loading
bench saving
bench emf
bench project
# bench_zoom times zoom and scroll steps in the real main window itself (one run, no
# repetitions), one line a step; its rows are taken from those lines below.
echo "running bench_zoom" >&2
"$bin/bench_zoom" >"$work/zoom.out" 2>"$work/zoom.log" || { cat "$work/zoom.log" >&2; exit 1; }

# Start-up and memory come first in the table, as in the list of figures.
echo "running startup.sh ($runs rounds)" >&2
"$here/startup.sh" --runs "$runs" "$build" >"$work/startup.out"
grep -v '^|' "$work/startup.out" >&2 || true
grep '^|' "$work/startup.out" >"$work/rows.first"
# The same start-up in instructions, which the machine's load does not change.
if command -v valgrind >/dev/null && command -v callgrind_control >/dev/null; then
    echo "running startup.sh --instructions" >&2
    "$here/startup.sh" --instructions "$build" >"$work/instructions.out"
    grep -v '^|' "$work/instructions.out" >&2 || true
    grep '^|' "$work/instructions.out" >>"$work/rows.first"
fi

small=$(median pointer_move BM_PointerMove/side:1000)
large=$(median pointer_move BM_PointerMove/side:16000)
ratio=$(calc %.2f "$large / $small")
row "Pointer move with crosshair, 16000² / 1000² picture" "≤ 1.3" "$ratio" "$(met "$ratio" 1.3)"
worst=$(calc %.3f "($large > $small ? $large : $small) / 1e6")
row "Pointer move, one move (1000² / 16000²)" "well under 1 ms (≤ 0.5 ms)" \
    "$(calc %.3f "$small / 1e6") / $(calc %.3f "$large / 1e6") ms" "$(met "$worst" 0.5)"

ours=$(median pointer_move BM_PointerMove/side:1000 cpu_time)
floor=$(median pointer_floor BM_LabelOnlyMove cpu_time)
ratio=$(calc %.2f "$ours / $floor")
row "Pointer move CPU, readout changing and crosshair on / a window that only sets one label's text" \
    "≤ 1.3, < 1 ms" "$ratio ($(calc %.0f "$ours / 1e3") µs / $(calc %.0f "$floor / 1e3") µs)" \
    "$(awk -v r="$ratio" -v t="$ours" 'BEGIN { print (r <= 1.3 && t < 1e6) ? "yes" : "no" }')"
# The four ways a move is made, each over the label-only floor of the same run, in CPU time.
for variant in "crosshair on, 100 %|BM_PointerMoveView/side:1000/zoom:100/loupe:0|1.3" \
    "crosshair on, 800 %|BM_PointerMoveView/side:1000/zoom:800/loupe:0|1.3" \
    "crosshair off, 100 %|BM_PointerMoveNoCrosshair/zoom:100|1.3" \
    "crosshair off, 800 %|BM_PointerMoveNoCrosshair/zoom:800|1.3" \
    "crosshair and loupe on, 100 %|BM_PointerMoveView/side:1000/zoom:100/loupe:1|1.5" \
    "crosshair and loupe on, 800 %|BM_PointerMoveView/side:1000/zoom:800/loupe:1|1.5"; do
    IFS='|' read -r label name target <<<"$variant"
    move=$(median pointer_move "$name" cpu_time)
    ratio=$(calc %.2f "$move / $floor")
    row "Pointer move CPU, $label / the label-only floor" "≤ $target" \
        "$ratio ($(calc %.0f "$move / 1e3") µs / $(calc %.0f "$floor / 1e3") µs)" \
        "$(met "$ratio" "$target")"
done
z100=$(median pointer_move BM_PointerMoveView/side:1000/zoom:100/loupe:0)
z800=$(median pointer_move BM_PointerMoveView/side:1000/zoom:800/loupe:0)
row "Pointer move at 800 % / at 100 %, 1000² picture" "—" \
    "$(calc %.2f "$z800 / $z100") ($(calc %.3f "$z800 / 1e6") ms / $(calc %.3f "$z100 / 1e6") ms)" "—"
for side in 1000 16000; do
    off=$(median pointer_move BM_PointerMoveView/side:$side/zoom:100/loupe:0)
    on=$(median pointer_move BM_PointerMoveView/side:$side/zoom:100/loupe:1)
    ratio=$(calc %.2f "$on / $off")
    row "Pointer move with the loupe / without, ${side}² picture" "≤ 1.5" \
        "$ratio ($(calc %.3f "$on / 1e6") ms / $(calc %.3f "$off / 1e6") ms)" "$(met "$ratio" 1.5)"
done
small=$(median pointer_move BM_PointerMoveView/side:1000/zoom:100/loupe:1)
large=$(median pointer_move BM_PointerMoveView/side:16000/zoom:100/loupe:1)
ratio=$(calc %.2f "$large / $small")
row "Pointer move with the loupe, 16000² / 1000² picture" "≤ 1.3" "$ratio" "$(met "$ratio" 1.3)"
z800on=$(median pointer_move BM_PointerMoveView/side:1000/zoom:800/loupe:1)
ratio=$(calc %.2f "$z800on / $z800")
row "Pointer move at 800 % with the loupe / without, 1000² picture" "≤ 1.5" \
    "$ratio ($(calc %.3f "$z800on / 1e6") ms / $(calc %.3f "$z800 / 1e6") ms)" "$(met "$ratio" 1.5)"

for flag in 0 1; do
    kind=$([ "$flag" = 0 ] && echo "fixed 0.000" || echo "exponent 0.000E+##")
    # CPU time: the readout never waits, so time spent descheduled is only the machine's noise.
    ours=$(median readout BM_Readout/exponent:$flag cpu_time)
    floor=$(median readout BM_ToChars/exponent:$flag cpu_time)
    ratio=$(calc %.2f "$ours / $floor")
    row "Readout, $kind: Readout / two std::to_chars" "≤ 3" \
        "$ratio ($(calc %.0f "$ours") ns / $(calc %.0f "$floor") ns)" "$(met "$ratio" 3)"
done

short=$(median point_list BM_AppendPoint/points:100)
long=$(median point_list BM_AppendPoint/points:20000)
ratio=$(calc %.2f "$long / $short")
row "Append one point, list of 20,000 / list of 100" "≤ 1.5" \
    "$ratio ($(calc %.0f "$long / 1e3") µs / $(calc %.0f "$short / 1e3") µs)" "$(met "$ratio" 1.5)"

ours=$(median picture_loading BM_LoadJpeg_Quorvane/real_time)
floor=$(median picture_loading BM_LoadJpeg_QImageReader/real_time)
ratio=$(calc %.2f "$ours / $floor")
row "Load 4000 × 3000 JPEG, loadPictureFile / QImageReader" "≤ 1.1" \
    "$ratio ($(calc %.1f "$ours / 1e6") ms / $(calc %.1f "$floor / 1e6") ms)" "$(met "$ratio" 1.1)"
for kind in Corpus Generated; do
    name=BM_LoadMetafile_$kind/real_time
    [ "$kind" = Generated ] && name=BM_LoadMetafile_Generated/records:200000/real_time
    if grep -q "\"${name}_median\"" "$work/picture_loading.csv"; then
        time=$(median picture_loading "$name")
        records=$(median picture_loading "$name" records)
        label=$([ "$kind" = Corpus ] && echo "corpus chart cell.wmf" || echo "generated metafile")
        row "Load $label ($(calc %.0f "$records") records), per record" "—" \
            "$(calc %.0f "$time / $records") ns ($(calc %.1f "$time / 1e6") ms)" "—"
    else
        row "Load corpus chart cell.wmf, per record" "—" "skipped: file absent" "—"
    fi
done

ours=$(median saving BM_SavePoints/real_time)
floor=$(median saving BM_PlainWrite/real_time)
text=$(median saving BM_PointText/real_time)
atomic=$(median saving BM_WriteTextFileAtomically/real_time)
ratio=$(calc %.2f "$ours / $floor")
row "Save 20,000 points again, the main window's writer / one plain write" "≤ 2" \
    "$ratio ($(calc %.2f "$ours / 1e6") ms / $(calc %.2f "$floor / 1e6") ms)" "$(met "$ratio" 2)"
synced=$(median saving BM_PlainWriteSyncedRename/real_time)
ratio=$(calc %.2f "$ours / $synced")
row "Save 20,000 points / write + fdatasync + rename of the same bytes" "≤ 1.2" \
    "$ratio ($(calc %.2f "$ours / 1e6") ms / $(calc %.2f "$synced / 1e6") ms)" "$(met "$ratio" 1.2)"
changed=$(median saving BM_SaveChangedPoints/real_time)
ratio=$(calc %.2f "$changed / $synced")
row "Save 20,000 points changed since the last save / the same floor" "≤ 1.2" \
    "$ratio ($(calc %.2f "$changed / 1e6") ms / $(calc %.2f "$synced / 1e6") ms)" "$(met "$ratio" 1.2)"
row "… of which: pointText / writeTextFileAtomically alone" "—" \
    "$(calc %.2f "$text / 1e6") ms / $(calc %.2f "$atomic / 1e6") ms" "—"

# The EMF player: a corpus chart loaded and drawn again for a part, and the hostile XOR fills.
if grep -q '"BM_LoadCorpusChart/real_time_median"' "$work/emf.csv"; then
    load=$(median emf BM_LoadCorpusChart/real_time)
    row "Load corpus chart libemf2svg_test-001.emf" "—" "$(calc %.2f "$load / 1e6") ms" "—"
    part8=$(median emf BM_DrawCorpusPart/8/real_time)
    part32=$(median emf BM_DrawCorpusPart/32/real_time)
    row "Draw an 800 × 600 part of that chart at 8 × / 32 ×" "—" \
        "$(calc %.2f "$part8 / 1e6") ms / $(calc %.2f "$part32 / 1e6") ms" "—"
else
    row "Load corpus chart libemf2svg_test-001.emf" "—" "skipped: file absent" "—"
fi
xor=$(median emf BM_LoadXorFillsOverTheLargestPicture/iterations:1/real_time)
row "Load 200 XOR fills over a 4096 × 4096 EMF (stopped by the work budget)" "—" \
    "$(calc %.1f "$xor / 1e6") ms" "—"

# Project files: written atomically as the recovery copy's worker does, and read back.
for mib in 1 8 32; do
    write=$(median project BM_WriteProject/$mib)
    read=$(median project BM_ReadProject/$mib)
    row "Project with a $mib MiB picture and 1,000 points, write / read" "—" \
        "$(calc %.1f "$write / 1e6") ms / $(calc %.1f "$read / 1e6") ms" "—"
done

# Zoom and scroll: each step's line of bench_zoom gives its first frame, longest stall (and the
# GUI thread's CPU time within it), time to the sharp view and one in-line render of the same
# area, in ms.
awk '/first frame/ {
        for (i = 1; i <= NF; i++) {
            if ($i == "frame") frame = $(i + 1)
            if ($i == "stall") stall = $(i + 1)
            if ($i == "(busy") busy = $(i + 1)
            if ($i == "sharp") sharp = $(i + 1)
            if ($i == "render") render = $(i + 1)
        }
        print $1, frame, stall, (render > 0 ? sharp / render : "nan"), busy
    }' "$work/zoom.out" >"$work/zoom.steps"
if [ -s "$work/zoom.steps" ]; then
    frame=$(awk 'NR == 1 || $2 > m { m = $2 } END { print m }' "$work/zoom.steps")
    row "Zoom or scroll step to the first frame, SVG, EMF and PDF, worst step" "≤ 16 ms" \
        "$frame ms" "$(met "$frame" 16)"
    read -r stall busy < <(awk 'NR == 1 || $3 > m { m = $3; b = $5 } END { print m, b }' \
        "$work/zoom.steps")
    row "GUI thread's longest stall during a zoom or scroll, worst step" "≤ 16 ms" \
        "$stall ms (the thread busy $busy ms of it)" "$(met "$stall" 16)"
    read -r low middle high < <(awk '{ print $4 }' "$work/zoom.steps" | sort -g | awk '
        { v[NR] = $1 }
        END { m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
              printf "%.2f %.2f %.2f\n", v[1], m, v[NR] }')
    row "Sharp view complete / one in-line render of the visible area, every step" "≤ 1 ×" \
        "$low to $high (median $middle)" "$(met "$high" 1)"
else
    row "Zoom and scroll on heavy vector pictures" "—" "no steps: see bench_zoom" "—"
fi

echo "| Figure | Target | Measured | Met? |"
echo "|---|---|---|---|"
cat "$work/rows.first" "$work/rows"
echo
cpu=$(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo)
memory=$(awk '/^MemTotal/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo)
echo "Machine: $(nproc) processors, ${cpu:-unknown CPU}, $memory memory; $(uname -sr);"\
     "Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo '?');"\
     "$repetitions repetitions, $runs start-up rounds; $(date -u +%Y-%m-%d)."
