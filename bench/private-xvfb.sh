# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the benchmark scripts: a private X server on a free display.
#
#   start_private_xvfb WORK_DIR SCRIPT_NAME
#
# Starts Xvfb, which writes the display number it took to fd 3, waits for it (at most 5 s) and
# sets xvfb_pid and display (":N") for the caller, whose clean-up kills xvfb_pid. Its log is
# WORK_DIR/xvfb.log.
start_private_xvfb() {
    local work=$1 name=$2
    exec 3>"$work/display"
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    exec 3>&-
    for _ in $(seq 100); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    display=:$(tr -d '\n' <"$work/display")
    [ "$display" != ":" ] || { echo "$name: Xvfb did not start" >&2; exit 1; }
}
