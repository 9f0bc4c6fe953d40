#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes docs/screenshot.png, the README's picture of Quorvane at work, and the pictures of the
# help's five steps (resources/help/step*.png): it draws a chart, starts the program with it
# under a private Xvfb, calibrates the axes through the calibration dialog, picks one decimal in
# the display format dialog, switches the crosshair on, collects points into the point list with
# real clicks, opens the save dialog and photographs each step.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/scripts/packages.sh"
# shellcheck disable=SC2086
"$root/scripts/ensure-packages.sh" $QUORVANE_BUILD_PACKAGES $QUORVANE_RUN_PACKAGES \
    $QUORVANE_TEST_PACKAGES
cmake --preset default -S "$root" -DQUORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/default" --target quorvane
program="$root/build/default/src/quorvane"
output="$root/docs/screenshot.png"
help_pictures="$root/resources/help"

work=$(mktemp -d)
xvfb_pid=""
program_pid=""
cleanup() {
    if [ -n "$program_pid" ]; then kill "$program_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "screenshot.sh: $*" >&2
    exit 1
}

# Waits until the command succeeds, for at most ten seconds.
wait_for() {
    local tries=200
    until "$@" >/dev/null 2>&1; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "gave up waiting for: $*"
        sleep 0.05
    done
}

# ---- the chart: a temperature curve on a 0..10 by 0..100 grid. The plot frame has a colour
# of its own, drawn without smoothing, so the script can find it on the screen.
font=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf
frame_colour='#1F3A5F'
left=70 top=30 right=570 bottom=330 # the plot frame in picture pixels
x_pixel() { echo $((left + $1 * (right - left) / 10)); }
y_pixel() { awk -v y="$1" -v t=$top -v b=$bottom 'BEGIN { printf "%d", b - y * (b - t) / 100 + 0.5 }'; }
values=(0 28.3 48.7 63.2 73.6 81.1 86.5 90.3 93.1 95.0 96.4)

draw=(-stroke '#DDE3EA' -strokewidth 1)
for i in $(seq 1 9); do
    x=$(x_pixel "$i")
    draw+=(-draw "line $x,$top $x,$bottom")
done
for v in 20 40 60 80; do
    y=$(y_pixel "$v")
    draw+=(-draw "line $left,$y $right,$y")
done
draw+=(-stroke "$frame_colour" -fill none -draw "rectangle $left,$top $right,$bottom")
curve=""
for i in "${!values[@]}"; do
    curve+="$(x_pixel "$i"),$(y_pixel "${values[$i]}") "
done
labels=(-antialias -stroke none -fill '#333333' -font "$font" -pointsize 13)
for i in 0 2 4 6 8 10; do
    labels+=(-annotate "+$(($(x_pixel "$i") - 4 * ${#i}))+$((bottom + 18))" "$i")
done
for v in 0 20 40 60 80 100; do
    labels+=(-annotate "+$((left - 10 - 8 * ${#v}))+$(($(y_pixel "$v") + 5))" "$v")
done
labels+=(-pointsize 14 -annotate "+$(((left + right) / 2 - 40))+$((bottom + 38))" '時間 (分)')
labels+=(-annotate '+10+16' '温度 (℃)')
markers=(-stroke '#C0392B' -strokewidth 2 -fill white)
for i in "${!values[@]}"; do
    x=$(x_pixel "$i") y=$(y_pixel "${values[$i]}")
    markers+=(-draw "circle $x,$y $((x + 3)),$y")
done
convert -size 600x380 xc:white +antialias "${draw[@]}" \
    -antialias -stroke '#2E86C1' -strokewidth 2 -fill none -draw "polyline $curve" \
    "${markers[@]}" "${labels[@]}" -type TrueColor "BMP3:$work/chart.bmp"

# ---- a private X server and the program on it
Xvfb -displayfd 1 -screen 0 1280x1024x24 -dpi 96 -nolisten tcp -noreset \
    >"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
wait_for test -s "$work/display"
DISPLAY=":$(cat "$work/display")"
export DISPLAY
mkdir -m 700 "$work/runtime"
# The program runs in a folder of measurements, which the save dialog shows.
mkdir -p "$work/measurements"
printf '\r\nX,Y\r\n1.0,28.3\r\n\r\n' >"$work/measurements/earlier.csv"
(cd "$work/measurements" && XDG_RUNTIME_DIR="$work/runtime" XDG_STATE_HOME="$work/state" \
    LANG=ja_JP.UTF-8 QT_QPA_PLATFORM=xcb \
    exec "$program" "$work/chart.bmp" >"$work/program.log" 2>&1) &
program_pid=$!

# The program's shown window with the caption; xdotool's own name search cannot take the
# Japanese captions, so the names are compared here.
window_of() {
    local id
    for id in $(xdotool search --onlyvisible --pid "$program_pid" --name . 2>/dev/null); do
        if [ "$(xdotool getwindowname "$id")" = "$1" ]; then
            echo "$id"
            return 0
        fi
    done
    return 1
}
no_window() { ! window_of "$1"; }
# One of the help's pictures: the window as it is now, kept small (a palette of its own colours;
# scaled down when wider than the help window shows).
help_picture() {
    # The window has drawn what its last input changed by then.
    sleep 0.5
    import -window "$1" "$work/help.png"
    convert "$work/help.png" -resize '640x>' -strip +dither -colors 96 "PNG8:$help_pictures/$2"
}
wait_for window_of Quorvane
main=$(window_of Quorvane)
# The user moves the window to the corner and makes it large enough for the whole chart.
xdotool windowmove "$main" 0 0 windowsize "$main" 612 470 windowfocus --sync "$main"

# The chart's plot frame on the screen gives where each picture pixel is.
frame_box() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -fill black +opaque "$frame_colour" -fill white \
        -opaque "$frame_colour" -format '%@' info:
}
frame_shown() { [[ "$(frame_box)" == "$((right - left + 1))x$((bottom - top + 1))+"* ]]; }
wait_for frame_shown
help_picture "$main" step1-open.png
box=$(frame_box)
origin_x=$(($(echo "$box" | cut -d+ -f2) - left))
origin_y=$(($(echo "$box" | cut -d+ -f3) - top))

# X handles a window's events in order, so the pointer's move has reached the readout before
# the click that follows it.
point_at() { xdotool mousemove "$((origin_x + $1))" "$((origin_y + $2))"; }
click_at() { xdotool mousemove "$((origin_x + $1))" "$((origin_y + $2))" click 1; }
# A place in a tool window, in twips from its top-left corner (15 twips a pixel).
click_in() {
    local place x y
    place=$(xdotool getwindowgeometry --shell "$1")
    x=$(echo "$place" | sed -n 's/^X=//p')
    y=$(echo "$place" | sed -n 's/^Y=//p')
    xdotool mousemove "$((x + $2 / 15))" "$((y + $3 / 15))" click 1
}
has_focus() { [ "$(xdotool getwindowfocus)" = "$1" ]; }
type_value() { xdotool key End BackSpace BackSpace BackSpace BackSpace type "$1"; }
# The screen's colour at a picture pixel.
colour_at() {
    import -window root "$work/screen.png"
    convert "$work/screen.png" -format "%[hex:p{$((origin_x + $1)),$((origin_y + $2))}]" info:
}
is_black_at() { [ "$(colour_at "$1" "$2")" = 000000 ]; }

# ---- calibration: X from 0 at the frame's left to 10 at its right, Y from 100 at the top
# to 0 at the bottom.
xdotool key ctrl+x
wait_for window_of ＸＹ座標入力
calibration=$(window_of ＸＹ座標入力)
row_tops=(120 585 1035 1500)
row_clicks=("$left 100" "$right 100" "$left $top" "$left $bottom")
row_values=(0 10 100 0)
for row in 0 1 2 3; do
    click_in "$calibration" 200 $((row_tops[row] + 135))
    # shellcheck disable=SC2086
    click_at ${row_clicks[$row]}
    # The click puts the caret into the row's value field, in the dialog.
    wait_for has_focus "$calibration"
    type_value "${row_values[$row]}"
done
help_picture "$calibration" step2-calibrate.png
click_in "$calibration" 1830 2835
wait_for no_window ＸＹ座標入力

# ---- one decimal for X and Y: one click on each lower arrow of the decimals bars.
xdotool windowfocus --sync "$main" key ctrl+w
wait_for window_of ＸＹ表示書式設定
format=$(window_of ＸＹ表示書式設定)
click_in "$format" 1417 940
click_in "$format" 1417 1540
help_picture "$format" step3-format.png
click_in "$format" 1147 2017
wait_for no_window ＸＹ表示書式設定

# ---- the crosshair, the point list beside the main window and five measured points
xdotool windowfocus --sync "$main" key ctrl+z key ctrl+i
wait_for window_of XY入力
list=$(window_of XY入力)
xdotool windowmove "$list" 618 0
for i in 1 2 3 4 5 6; do
    click_at "$(x_pixel "$i")" "$(y_pixel "${values[$i]}")"
done
last_x=$(x_pixel 7) last_y=$(y_pixel "${values[7]}")
point_at "$last_x" "$last_y"
# The crosshair's horizontal line at the last point shows that every event has been handled.
wait_for is_black_at $((last_x - 150)) "$last_y"

# ---- the photograph: both windows on a quiet background with a thin edge each, since
# there is no window manager to draw frames.
import -window "$main" "$work/main.png"
import -window "$list" "$work/list.png"
eval "$(xdotool getwindowgeometry --shell "$list")"
list_x=$X list_y=$Y
eval "$(xdotool getwindowgeometry --shell "$main")"
main_height=$HEIGHT
margin=16
canvas_w=$((list_x + $(identify -format %w "$work/list.png") + 2 * margin))
canvas_h=$((main_height + 2 * margin))
mkdir -p "$root/docs"
convert -size "${canvas_w}x${canvas_h}" xc:'#E9EDF2' \
    \( "$work/main.png" -bordercolor '#9AA5B1' -border 1 \) \
    -geometry "+$((margin - 1))+$((margin - 1))" -composite \
    \( "$work/list.png" -bordercolor '#9AA5B1' -border 1 \) \
    -geometry "+$((margin + list_x - 1))+$((margin + list_y - 1))" -composite \
    "$output"
convert "$output" -resize '640x>' -strip +dither -colors 96 "PNG8:$help_pictures/step4-collect.png"

# ---- the save dialog, as step 5 of the help shows it
xdotool windowfocus --sync "$main" key ctrl+k
wait_for window_of 保存
save=$(window_of 保存)
xdotool windowsize --sync "$save" 560 300 type temperature.csv
help_picture "$save" step5-save.png
echo "wrote $output and $help_pictures/step1-open.png ... step5-save.png"
