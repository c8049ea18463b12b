#!/usr/bin/env bash
# Starts Areamark in a real X server with the accessibility bus, draws a rectangle and a circle
# by the keys with their links and alternative texts, and walks the picture as a screen reader
# does: its role and name, one child per area in map order with the list's names; then chooses
# the second area through its action and sees it selected.
# Usage: xtest_atspi.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require convert
walker=$(dirname "$0")/atspi_picture.py
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ] || ! /usr/bin/python3 -c "import pyatspi" 2>/dev/null; then
    echo "SKIP: at-spi2-core or python3-pyatspi is not installed (scripts/setup installs them)"
    exit 77
fi

rm -rf "$work"
mkdir -p "$work"
picture="$work/pic.gif"
convert -size 200x150 xc:'#3080c0' "$picture" || xtest_fail "cannot make the test picture"

xtest_start_display
xtest_start_session_bus
"$launcher" --launch-immediately >/dev/null 2>&1 &
XTEST_PIDS+=($!)
# Qt joins the bus without asking the desktop whether a screen reader runs.
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
sleep 0.5
xtest_start "$program" "$picture"
wid=$(xtest_wait_window Areamark) || exit 1
sleep 0.5
xtest_focus "$wid"

answer() {
    local prompt
    prompt=$(xtest_other_window "$wid" '^Areamark$' "$1") || exit 1
    xtest_focus "$prompt"
    xdotool type --delay 20 "$2"
    xdotool key Return
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | grep -qx "$prompt" || break
        sleep 0.1
    done
    sleep 0.2
}

xdotool key --delay 20 --repeat 2 shift+Right
xdotool key space
xdotool key --delay 20 --repeat 5 shift+Right
xdotool key --delay 20 --repeat 4 shift+Down
xdotool key space
answer "link prompt after the rectangle" "r.html"
answer "alternative text prompt after the rectangle" "Red & blue"
xtest_focus "$wid"
xdotool key alt+e
sleep 0.3
xdotool key c
sleep 0.3
xdotool key --delay 20 --repeat 4 shift+Right
xdotool key space
xdotool key --delay 20 --repeat 2 shift+Right
xdotool key space
answer "link prompt after the circle" "c.html"
answer "alternative text prompt after the circle" "Round"

timeout 60 /usr/bin/python3 "$walker" Areamark "Picture pic.gif" --press 1 >"$work/walk.txt" 2>&1 ||
    { cat "$work/walk.txt" >&2; xtest_fail "the walk on the accessibility bus failed"; }
cat >"$work/expected.txt" <<'WALK'
canvas | Picture pic.gif
  link | Rectangle 20,0 - 70,40, r.html, Red & blue
  link | Circle 110,40 radius 20, c.html, Round
pressed
canvas | Picture pic.gif
  link | Rectangle 20,0 - 70,40, r.html, Red & blue
  link | Circle 110,40 radius 20, c.html, Round | selected
WALK
if ! diff "$work/expected.txt" "$work/walk.txt" >&2; then
    xtest_fail "the picture is not as a screen reader should find it"
fi
echo "picture and areas on the accessibility bus as expected"
