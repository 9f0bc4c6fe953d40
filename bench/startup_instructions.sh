#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up in instructions, which a busy machine does not change: each program runs under
# callgrind on a private Xvfb until its window is mapped (the MapNotify xev sees), when the
# counts so far are taken. Quorvane against the minimal window that draws one line of Japanese
# text, without a picture and with the 4000 x 3000 JPEG.
#
#   bench/startup_instructions.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: startup_instructions.sh BUILD_DIR}
quorvane=$build/src/quorvane
minimal=$build/bench/bench_minimal_window
maker=$build/bench/bench_make_chart_jpeg
for tool in Xvfb xev valgrind callgrind_control; do
    command -v "$tool" >/dev/null || { echo "startup_instructions.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
xev_pid=""
cleanup() {
    [ -n "$xev_pid" ] && kill "$xev_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -m 700 "$work/runtime"
picture=$work/chart-4000x3000.jpg
XDG_RUNTIME_DIR="$work/runtime" "$maker" "$picture" 4000 3000

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
done
display=:$(tr -d '\n' <"$work/display")
run_env=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS
         DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM=xcb)
coproc XEV { exec "${run_env[@]}" xev -root -event substructure 2>/dev/null; }
# shellcheck disable=SC2153 # coproc sets XEV_PID
xev_pid=$XEV_PID
exec 4<&"${XEV[0]}"
sleep 0.3

# count PROGRAM [ARGS]: instructions from launch to the window mapped.
count() {
    while read -r -t 0.1 -u 4 _; do :; done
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

q_empty=$(count "$quorvane")
m_text=$(count "$minimal" --text)
q_picture=$(count "$quorvane" "$picture")
m_text_picture=$(count "$minimal" --text "$picture")
mi() { awk -v v="$1" 'BEGIN { printf "%.1f M", v / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
echo "# instructions to map: quorvane $(mi "$q_empty") / $(mi "$q_picture") with the JPEG;"\
     "minimal with a line of text $(mi "$m_text") / $(mi "$m_text_picture") with the JPEG"
printf '| %s | %s | %s | %s |\n' \
    "… in instructions to map, no picture / minimal window with one line of Japanese text" "—" \
    "$(ratio "$q_empty" "$m_text")" "—"
printf '| %s | %s | %s | %s |\n' \
    "… in instructions to map, with the JPEG / that window decoding the same JPEG" "—" \
    "$(ratio "$q_picture" "$m_text_picture")" "—"
