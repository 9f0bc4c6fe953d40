#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-process figures: start-up time and peak resident memory of Quorvane against a minimal Qt
# program (bench_minimal_window), under one private Xvfb.
#
#   bench/startup.sh [--runs N] [--session-bus] [--instructions | --shown] BUILD_DIR
#
# With --instructions the figures are instruction counts instead, which a busy machine does
# not change: each program runs once under callgrind until its window is mapped, when the
# counts so far are taken (Quorvane against the window with one line of text, without and
# with the picture).
#
# With --shown the figures are launch until the picture shows, per picture kind: both
# programs log their first painted picture under the logging category "quorvane.startup" with
# the monotonic clock, and bench_launch_clock notes the launch on the same clock. The floor
# decodes the same file in line before its window shows (a PDF's first page through Poppler,
# an SVG through Qt SVG); it reads no WMF or EMF, so those rows give Quorvane's time alone.
#
# Without --session-bus the programs run with no session bus, as on a bare X server (the
# accessibility bridge then asks libdbus, which tries to start one); with it, a session bus of
# the script's own is there, in the runtime folder, as on a desktop.
#
# A run starts the program, waits until its window is mapped (the MapNotify that xev sees on the
# root window), takes that as the start-up time, lets the first paint happen, reads the peak
# resident memory (VmHWM) from /proc and ends the program. Each round runs Quorvane and the
# minimal program back to back, in alternating order, with and without the 4000 x 3000 JPEG
# on the command line; ratios are taken pair by pair and their median printed as table rows.
# A third minimal run draws one line of text: the first text a Qt program draws costs it the
# font set-up, which an empty window never pays, so that figure shows how much of the gap is
# the toolkit's.
set -euo pipefail
. "$(dirname "$0")/private-xvfb.sh"

runs=10
session_bus=no
instructions=no
shown=no
while [ $# -gt 1 ]; do
    case $1 in
    --runs) runs=$2; shift 2 ;;
    --session-bus) session_bus=yes; shift ;;
    --instructions) instructions=yes; shift ;;
    --shown) shown=yes; shift ;;
    *) break ;;
    esac
done
build=${1:?usage: startup.sh [--runs N] [--session-bus] [--instructions | --shown] BUILD_DIR}
quorvane=$build/src/quorvane
minimal=$build/bench/bench_minimal_window
maker=$build/bench/bench_make_chart_jpeg
launcher=$build/bench/bench_launch_clock
for program in "$quorvane" "$minimal" "$maker" "$launcher"; do
    [ -x "$program" ] || { echo "startup.sh: $program is not built" >&2; exit 1; }
done
for tool in Xvfb xev; do
    command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
dbus_pid=""
xev_pid=""
cleanup() {
    [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    [ -n "$dbus_pid" ] && kill "$dbus_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -m 700 "$work/runtime" "$work/state"
picture=$work/chart-4000x3000.jpg
XDG_RUNTIME_DIR="$work/runtime" "$maker" "$picture" 4000 3000

# A private X server on a free display.
start_private_xvfb "$work" startup.sh

# The same environment for both programs: the X server, its own runtime folder (which also
# holds Quorvane's single-instance lock), its own state folder (a recovery file another run on
# the same display number left in the caller's would make Quorvane read it and ask about it
# as it starts), no session settings of the caller.
run_env=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS
         DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
         QT_QPA_PLATFORM=xcb)
if [ "$session_bus" = yes ]; then
    command -v dbus-daemon >/dev/null || { echo "startup.sh: dbus-daemon is missing" >&2; exit 1; }
    dbus-daemon --session --address="unix:path=$work/runtime/bus" --nofork --print-pid=5 \
        5>"$work/dbus.pid" >/dev/null 2>&1 &
    dbus_pid=$!
    for _ in $(seq 100); do
        [ -S "$work/runtime/bus" ] && break
        sleep 0.05
    done
    run_env+=(DBUS_SESSION_BUS_ADDRESS="unix:path=$work/runtime/bus")
fi

# xev reports every window mapped on the root; it flushes each event, so a MapNotify line
# arrives as the server maps the window.
coproc XEV { exec "${run_env[@]}" xev -root -event substructure 2>/dev/null; }
# shellcheck disable=SC2153 # coproc sets XEV_PID
xev_pid=$XEV_PID
exec 4<&"${XEV[0]}"

drain() {
    while read -r -t 0.1 -u 4 _; do :; done
}

# run PROGRAM [PICTURE]: prints "SECONDS KILOBYTES" for launch to mapped and peak memory.
run() {
    drain
    local start mapped line pid hwm
    start=$EPOCHREALTIME
    "${run_env[@]}" "$@" >/dev/null 2>&1 &
    pid=$!
    mapped=""
    while read -r -t 30 -u 4 line; do
        if [[ $line == MapNotify* ]]; then
            mapped=$EPOCHREALTIME
            break
        fi
    done
    if [ -z "$mapped" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null || true
        echo "startup.sh: $1 showed no window" >&2
        return 1
    fi
    # The first paint of the picture follows the mapping; the memory figure includes it.
    sleep 0.3
    hwm=$(awk '/^VmHWM:/ { print $2 }' "/proc/$pid/status")
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    awk -v s="$start" -v m="$mapped" -v h="$hwm" 'BEGIN { printf "%.6f %d\n", m - s, h }'
}

# count PROGRAM [ARGS]: instructions from launch to the window mapped, under callgrind.
count() {
    drain
    local out=$work/callgrind.$RANDOM pid line
    "${run_env[@]}" valgrind --tool=callgrind --callgrind-out-file="$out" "$@" \
        >/dev/null 2>&1 &
    pid=$!
    while read -r -t 120 -u 4 line; do
        [[ $line == MapNotify* ]] && break
    done
    callgrind_control -d "$pid" >/dev/null 2>&1
    sleep 1
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    awk '/^totals:/ { print $2; exit }' "$out".1
}

if [ "$instructions" = yes ]; then
    for tool in valgrind callgrind_control; do
        command -v "$tool" >/dev/null || { echo "startup.sh: $tool is missing" >&2; exit 1; }
    done
    q_empty=$(count "$quorvane")
    m_text=$(count "$minimal" --text)
    q_picture=$(count "$quorvane" "$picture")
    m_text_picture=$(count "$minimal" --text "$picture")
    mi() { awk -v v="$1" 'BEGIN { printf "%.1f M", v / 1e6 }'; }
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
    echo "# instructions to map: quorvane $(mi "$q_empty") / $(mi "$q_picture") with the JPEG;"\
         "minimal with a line of text $(mi "$m_text") / $(mi "$m_text_picture") with the JPEG"
    printf '| %s | %s | %s | %s |\n' \
        "… in instructions to map, no picture / minimal window with one line of Japanese text" \
        "—" "$(ratio "$q_empty" "$m_text")" "—"
    printf '| %s | %s | %s | %s |\n' \
        "… in instructions to map, with the JPEG / that window decoding the same JPEG" "—" \
        "$(ratio "$q_picture" "$m_text_picture")" "—"
    exit 0
fi

median() {
    sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) { print "nan"; exit }
        if (NR % 2) { print v[(NR + 1) / 2] } else { print (v[NR / 2] + v[NR / 2 + 1]) / 2 } }'
}

# quartiles: "FIRST THIRD" of the numbers on stdin, by the median of each half.
quartiles() {
    sort -g | awk '{ v[NR] = $1 } END { h = int(NR / 2); if (h == 0) { print "nan nan"; exit }
        lo = (h % 2) ? v[(h + 1) / 2] : (v[h / 2] + v[h / 2 + 1]) / 2
        o = NR - h
        hi = (h % 2) ? v[o + (h + 1) / 2] : (v[o + h / 2] + v[o + h / 2 + 1]) / 2
        print lo, hi }'
}

# shown PROGRAM PICTURE: prints the seconds from launch until the program logged its first
# painted picture, or "nan" when it logged none within 30 s.
shown() {
    local log=$work/shown.log launched=$work/launched pid line=""
    rm -f "$log" "$launched"
    "${run_env[@]}" QT_LOGGING_RULES="quorvane.startup.info=true" \
        "$launcher" "$launched" "$@" >/dev/null 2>"$log" &
    pid=$!
    for _ in $(seq 3000); do
        line=$(grep -m 1 -o 'picture shown [0-9]*' "$log" 2>/dev/null || true)
        [ -n "$line" ] && break
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.01
    done
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null || true
    if [ -z "$line" ] || [ ! -s "$launched" ]; then
        echo nan
        return
    fi
    awk -v s="$(cat "$launched")" -v e="${line##* }" 'BEGIN { printf "%.6f\n", (e - s) / 1e9 }'
}

if [ "$shown" = yes ]; then
    data=$(cd "$(dirname "$0")/.." && pwd)/tests/data
    # The shared corpus beside the checkout, as bench/CMakeLists.txt finds it, unless named.
    corpus=${QUORVANE_BENCH_CORPUS_DIR:-$(cd "$(dirname "$0")/../.." && pwd)/shared/corpus}
    python3 "$(dirname "$0")/make_large_png.py" "$work/chart-4000x3000.png" 4000 3000
    kinds=(JPEG PNG WMF EMF PDF SVG)
    files=("$picture" "$work/chart-4000x3000.png"
           "$corpus/wmf/libwmf-examples_2doorvan.wmf" "$corpus/emf/freehep_TestClip.emf"
           "$data/pdf/one-page.pdf" "$data/svg/chart.svg")
    # A kind whose file is not there (the shared corpus is not beside every checkout) is left
    # out, with a note.
    for k in "${!kinds[@]}"; do
        if [ ! -r "${files[k]}" ]; then
            echo "startup.sh: ${files[k]} is missing; no ${kinds[k]} row" >&2
            unset "kinds[k]" "files[k]"
            continue
        fi
        shown "$quorvane" "${files[k]}" >/dev/null
    done
    # floor KIND FILE: the floor's time, or "nan" for a kind it does not read.
    floor() {
        case $1 in WMF | EMF) echo nan ;; *) shown "$minimal" "$2" ;; esac
    }
    : >"$work/shown"
    for ((i = 0; i < runs; i++)); do
        for k in "${!kinds[@]}"; do
            if (((i + k) % 2 == 0)); then
                q=$(shown "$quorvane" "${files[k]}")
                m=$(floor "${kinds[k]}" "${files[k]}")
            else
                m=$(floor "${kinds[k]}" "${files[k]}")
                q=$(shown "$quorvane" "${files[k]}")
            fi
            echo "$k $q $m" >>"$work/shown"
        done
    done
    echo "# launch until the picture shows: $runs interleaved rounds, medians (IQR of the ratio);"\
         "Xvfb $display"
    for k in "${!kinds[@]}"; do
        q_ms=$(awk -v k="$k" '$1 == k && $2 != "nan" { print $2 * 1000 }' "$work/shown" | median)
        m_ms=$(awk -v k="$k" '$1 == k && $3 != "nan" { print $3 * 1000 }' "$work/shown" | median)
        ratios=$(awk -v k="$k" '$1 == k && $2 != "nan" && $3 != "nan" { printf "%.6f\n", $2 / $3 }' \
                     "$work/shown")
        target="≤ 0.95"
        case ${kinds[k]} in PDF | SVG) target="≤ 1.05" ;; esac
        if [ -z "$ratios" ]; then
            printf '| %s | %s | %s | %s |\n' \
                "Start-up until the ${kinds[k]} shows ($(printf '%.1f' "$q_ms") ms) / floor" \
                "$target" "no floor" "—"
            continue
        fi
        r=$(median <<<"$ratios")
        iqr=$(quartiles <<<"$ratios" | awk '{ printf "%.2f–%.2f", $1, $2 }')
        printf '| %s | %s | %.2f (IQR %s) | %s |\n' \
            "Start-up until the ${kinds[k]} shows ($(printf '%.1f' "$q_ms") ms / $(printf '%.1f' "$m_ms") ms)" \
            "$target" "$r" "$iqr" "$(awk -v v="$r" -v t="${target#≤ }" 'BEGIN { print (v <= t ? "yes" : "no") }')"
    done
    exit 0
fi

# A first round that is not counted: it fills the file cache and proves xev is listening.
run "$quorvane" "$picture" >/dev/null
run "$minimal" "$picture" >/dev/null

: >"$work/rounds"
for ((i = 0; i < runs; i++)); do
    if ((i % 2 == 0)); then
        read -r qp_t qp_m < <(run "$quorvane" "$picture")
        read -r mp_t mp_m < <(run "$minimal" "$picture")
        read -r qe_t qe_m < <(run "$quorvane")
        read -r me_t me_m < <(run "$minimal")
        read -r mt_t _ < <(run "$minimal" --text)
        read -r mtp_t _ < <(run "$minimal" --text "$picture")
    else
        read -r mtp_t _ < <(run "$minimal" --text "$picture")
        read -r mt_t _ < <(run "$minimal" --text)
        read -r mp_t mp_m < <(run "$minimal" "$picture")
        read -r qp_t qp_m < <(run "$quorvane" "$picture")
        read -r me_t me_m < <(run "$minimal")
        read -r qe_t qe_m < <(run "$quorvane")
    fi
    echo "$qp_t $mp_t $qe_t $me_t $qp_m $mp_m $qe_m $me_m $mt_t $mtp_t" >>"$work/rounds"
done

column() { awk -v c="$1" '{ print $c }' "$work/rounds" | median; }
ratio() { awk -v a="$1" -v b="$2" '{ printf "%.6f\n", $a / $b }' "$work/rounds" | median; }
# "FIRST–THIRD" quartile of the round-by-round ratio, as the table prints it.
spread() {
    awk -v a="$1" -v b="$2" '{ printf "%.6f\n", $a / $b }' "$work/rounds" | quartiles |
        awk '{ printf "%.2f–%.2f", $1, $2 }'
}
# Extra memory the picture costs, in decoded copies of it (4000 x 3000 x 4 bytes).
copies() { awk -v a="$1" -v b="$2" '{ printf "%.6f\n", ($a - $b) * 1024 / 48000000 }' \
               "$work/rounds" | median; }

picture_ratio=$(ratio 1 2)
empty_ratio=$(ratio 3 4)
text_ratio=$(ratio 3 9)
text_picture_ratio=$(ratio 1 10)
quorvane_copies=$(copies 5 7)
minimal_copies=$(copies 6 8)

verdict() { awk -v v="$1" -v t="$2" 'BEGIN { print (v <= t ? "yes" : "no") }'; }
ms() { awk -v v="$1" 'BEGIN { printf "%.0f ms", v * 1000 }'; }
mib() { awk -v v="$1" 'BEGIN { printf "%.1f MiB", v / 1024 }'; }

echo "# start-up and memory: $runs rounds, medians; launch to window mapped under Xvfb $display;"\
     "session bus: $session_bus"
echo "# quorvane with picture $(ms "$(column 1)"), minimal with picture $(ms "$(column 2)"),"\
     "quorvane empty $(ms "$(column 3)"), minimal empty $(ms "$(column 4)"),"\
     "minimal with a line of text $(ms "$(column 9)") / with it and the picture $(ms "$(column 10)")"
echo "# peak RSS: quorvane $(mib "$(column 5)") / $(mib "$(column 7)") empty,"\
     "minimal $(mib "$(column 6)") / $(mib "$(column 8)") empty;"\
     "minimal's picture costs $(printf '%.2f' "$minimal_copies") copies"
printf '| %s | %s | %.2f (IQR %s) | %s |\n' \
    "Start-up to map, no picture / minimal window with one line of Japanese text" "≤ 1.05" \
    "$text_ratio" "$(spread 3 9)" "$(verdict "$text_ratio" 1.05)"
printf '| %s | %s | %.2f | %s |\n' \
    "Start-up to map, 4000 × 3000 JPEG / that window decoding the same JPEG" "≤ 1.10" \
    "$text_picture_ratio" "$(verdict "$text_picture_ratio" 1.10)"
printf '| %s | %s | %.2f | %s |\n' \
    "… without a picture against a minimal empty window (no text, no fonts)" "—" \
    "$empty_ratio" "—"
printf '| %s | %s | %.2f | %s |\n' \
    "… with the JPEG against a minimal window that only shows it (no text)" "—" \
    "$picture_ratio" "—"
printf '| %s | %s | %.2f | %s |\n' \
    "Peak memory, picture shown minus none, / 4000 × 3000 × 4 bytes" "≤ 1.15" \
    "$quorvane_copies" "$(verdict "$quorvane_copies" 1.15)"
