#!/usr/bin/env bash
# Starts Areamark at scale 2, and with a 192-dpi font at scale 1, opens View > Areas by its
# access keys and checks from screenshots that the picture keeps its whole size beside the list
# and the window stays on the screen; the screenshots stay in WORK_DIR.
# Usage: xtest_areasgrow.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require convert import xwininfo

rm -rf "$work"
mkdir -p "$work"
picture="$work/grow.gif"
convert -size 200x150 xc:'#3080c0' "$picture" || xtest_fail "cannot make the test picture"

XTEST_SCREENS="-screen 0 1600x1200x24"
xtest_start_display

check() {
    local what=$1 size=$2 wid width
    shift 2
    env "$@" "$program" "$picture" &
    XTEST_APP=$!
    XTEST_PIDS+=("$XTEST_APP")
    wid=$(xtest_wait_window Areamark) || exit 1
    sleep 0.5
    xtest_picture_at "$wid" "$work" '#3080c0' "$size" "the picture $what" >/dev/null
    xtest_focus "$wid"
    xdotool key alt+v
    sleep 0.3
    xdotool key r
    sleep 1
    xtest_picture_at "$wid" "$work" '#3080c0' "$size" "the whole picture beside the list $what" >/dev/null
    cp "$work/window.png" "$work/$what.png"
    # Kept for a look: the list's buttons, "Properties..." last, show whole.
    width=$(xwininfo -id "$wid" | awk '/Width:/ {print $2}')
    ((width <= 1600)) || xtest_fail "the window is wider than the screen $what ($width)"
    kill "$XTEST_APP"
    wait "$XTEST_APP" 2>/dev/null
    xtest_wait_gone Areamark
    echo "picture whole beside the list $what"
}

check "at scale 2" 400x300 QT_SCALE_FACTOR=2
check "with a 192-dpi font" 200x150 QT_ENABLE_HIGHDPI_SCALING=0 QT_FONT_DPI=192
