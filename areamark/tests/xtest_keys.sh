#!/usr/bin/env bash
# Starts Areamark in a real X server with a picture on its command line and draws by the keys
# alone, no mouse: a rectangle, a circle and a polygon with the keyboard pointer, each link and
# alternative text typed into the prompts; then in Edit > Select, Tab to the rectangle, its lower
# right corner moved by Alt+arrows, the last move undone; the whole map read from the clipboard.
# Usage: xtest_keys.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require xclip convert

rm -rf "$work"
mkdir -p "$work"
picture="$work/keys.gif"
convert -size 200x150 xc:'#3080c0' "$picture" || xtest_fail "cannot make the test picture"

xtest_start_display
xtest_start "$program" "$picture"
wid=$(xtest_wait_window Areamark) || exit 1
sleep 0.5
xtest_focus "$wid"

# Each key N times.
keys() {
    xdotool key --delay 20 --repeat "${2:-1}" "$1"
}

# Answers the prompt that opens: types the text and presses Return, or Escape for an empty TEXT.
answer() {
    local what=$1 text=$2 prompt
    prompt=$(xtest_other_window "$wid" '^Areamark$' "$what") || exit 1
    xtest_focus "$prompt"
    if [ -n "$text" ]; then
        xdotool type --delay 20 "$text"
        xdotool key Return
    else
        xdotool key Escape
    fi
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | grep -qx "$prompt" || break
        sleep 0.1
    done
    sleep 0.2
}

# The picture has the focus once loaded; the rectangle tool is chosen. From (0,0) to (20,30),
# Space, to (120,90), Space.
keys shift+Right 2
keys shift+Down 3
keys space
keys shift+Right 10
keys shift+Down 6
keys space
answer "link prompt after the rectangle" "r.html"
answer "alternative text prompt after the rectangle" "Red & <box>"

# Edit > Circle by its access keys; the centre at (150,100), the radius 20.
xtest_focus "$wid"
xdotool key alt+e
sleep 0.3
xdotool key c
sleep 0.3
keys shift+Right 3
keys shift+Down 1
keys space
keys shift+Right 2
keys space
answer "link prompt after the circle" "c.html"
answer "alternative text prompt after the circle" ""

# Edit > Polygon: (20,100), (70,100), (70,140), closed by Return.
xtest_focus "$wid"
xdotool key alt+e
sleep 0.3
xdotool key p
sleep 0.3
keys shift+Left 15
keys space
keys shift+Right 5
keys space
keys shift+Down 4
keys space
keys Return
answer "link prompt after the polygon" "#p"
answer "alternative text prompt after the polygon" "Triangle"

# Edit > Select, Tab to the first shape, its lower right corner two right and ten down; the
# last move undone.
xtest_focus "$wid"
xdotool key alt+e
sleep 0.3
xdotool key s
sleep 0.3
keys Tab
keys alt+Right 2
keys alt+shift+Down
keys ctrl+z
sleep 0.2

xdotool key ctrl+c
sleep 0.3
printf '<map name="imapa">\r\n%s\r\n%s\r\n%s\r\n</map>' \
    '<area shape=rect coords="20,30,122,90" href="r.html" alt="Red & <box>">' \
    '<area shape=circle coords="150,100,20" href="c.html">' \
    '<area shape=poly coords="20,100,70,100,70,140" href="#p" alt="Triangle">' >"$work/expected.txt"
xtest_clipboard >"$work/clipboard.txt"
if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
    cat "$work/clipboard.txt" >&2
    echo >&2
    xtest_fail "the map drawn by keys is not the expected one"
fi
echo "map drawn by keys as expected"
