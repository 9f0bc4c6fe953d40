#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Peak resident memory of the real program with large pictures, under a private Xvfb:
#
#   bench/memory.sh BUILD_DIR
#
# Each case starts Quorvane, lets it settle (its resident memory unchanged for a while), does
# what the case says through real keys (xdotool) or a second copy that hands a picture over,
# lets it settle again and reads the peak (VmHWM in /proc/PID/status). Printed per case: the
# peak and the peak above the same program started without a picture, in MiB. The pictures
# are written by bench/make_large_png.py (16384 x 16384 PNGs of a grid, a few MB each, that
# decode to 1 GiB) and bench/make_hostile_emf.py (a 16384 x 16384 enhanced metafile, and one
# of 600 pattern brushes of 1024 x 1024).
set -euo pipefail

build=${1:?usage: memory.sh BUILD_DIR}
quorvane=$build/src/quorvane
here=$(cd "$(dirname "$0")" && pwd)
. "$here/private-xvfb.sh"
[ -x "$quorvane" ] || { echo "memory.sh: $quorvane is not built" >&2; exit 1; }
for tool in Xvfb xdotool python3; do
    command -v "$tool" >/dev/null || { echo "memory.sh: $tool is missing" >&2; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

python3 "$here/make_large_png.py" "$work/first.png" 16384 16384 0
python3 "$here/make_large_png.py" "$work/second.png" 16384 16384 200
python3 "$here/make_large_png.py" "$work/small.png" 2000 2000 0
python3 "$here/make_hostile_emf.py" "$work/filled.emf" filled 16384
python3 "$here/make_hostile_emf.py" "$work/patterns.emf" patterns 600

start_private_xvfb "$work" memory.sh
mkdir -m 700 "$work/runtime"
# Folders of its own: the program keeps its work for recovery when it is ended, which must
# neither land in the user's state folder nor be offered back to a later run.
run_env=(env -u QT_QPA_PLATFORM -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS
         DISPLAY="$display" XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state"
         QT_QPA_PLATFORM=xcb
         QT_LOGGING_RULES="quorvane.picture.info=true")

status_kib() { awk -v field="$2:" '$1 == field { print $2 }' "/proc/$1/status"; }

# Waits until the program's resident memory has not changed for 1.5 s (at most 60 s).
settle() {
    local last="" same=0 now
    for _ in $(seq 600); do
        now=$(status_kib "$program_pid" VmRSS)
        if [ "$now" = "$last" ]; then
            same=$((same + 1))
            [ "$same" -ge 15 ] && return 0
        else
            same=0
            last=$now
        fi
        sleep 0.1
    done
}

# Each start gets a home of its own, so no settings or unsaved work of an earlier run are found.
start() {
    home=$(mktemp -d "$work/home.XXXX")
    "${run_env[@]}" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" "$quorvane" "$@" >>"$work/log" 2>&1 &
    program_pid=$!
    settle
}

# A second copy, which hands its picture over to the running one and ends.
handover() {
    "${run_env[@]}" HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" \
        XDG_CACHE_HOME="$home/cache" "$quorvane" "$1" >>"$work/log" 2>&1
}

stop() {
    kill "$program_pid" 2>/dev/null
    wait "$program_pid" 2>/dev/null || true
    program_pid=""
}

main_window() { "${run_env[@]}" xdotool search --sync --onlyvisible --pid "$program_pid" --name "^Quorvane$" | head -1; }

report() {
    local hwm
    hwm=$(status_kib "$program_pid" VmHWM)
    awk -v name="$1" -v h="$hwm" -v idle="$idle_kib" \
        'BEGIN { printf "%-44s peak %7.1f MiB, above idle %7.1f MiB\n", name, h / 1024, (h - idle) / 1024 }'
}

start
idle_kib=$(status_kib "$program_pid" VmHWM)
report "no picture"
stop

start "$work/first.png"
report "16384² PNG at 100 %"
window=$(main_window)
"${run_env[@]}" xdotool windowfocus --sync "$window"
"${run_env[@]}" xdotool key --clearmodifiers ctrl+minus
settle
report "16384² PNG zoomed out one step"
"${run_env[@]}" xdotool key --clearmodifiers ctrl+minus
settle
report "16384² PNG zoomed out two steps"
"${run_env[@]}" xdotool key --clearmodifiers ctrl+minus ctrl+minus
settle
report "16384² PNG zoomed out four steps"
stop

start "$work/first.png"
handover "$work/second.png" >>"$work/log" 2>&1
settle
report "second 16384² PNG handed over"
handover "$work/small.png" >>"$work/log" 2>&1
settle
report "then a 2000² PNG handed over"
stop

start "$work/first.png"
handover "$work/filled.emf"
settle
report "16384² EMF handed over beside a 16384² PNG"
stop

start "$work/patterns.emf"
report "EMF of 600 pattern brushes"
stop

grep -h "refused" "$work/log" || true
