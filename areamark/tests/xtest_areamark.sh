#!/usr/bin/env bash
# Starts Areamark in a real X server with a picture on its command line, drags a rectangle with
# the mouse, answers the link prompt, copies the map with Ctrl+C and reads the clipboard.
# Usage: xtest_areamark.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require xclip convert import

rm -rf "$work"
mkdir -p "$work"
picture="$work/red picture.gif"
convert -size 200x150 xc:'#ff0000' "$picture" || xtest_fail "cannot make the test picture"

xtest_start_display
xtest_start "$program" "$picture"
wid=$(xtest_wait_window Areamark) || exit 1
sleep 0.5

# Where the picture lies in the window: the bounding box of its red pixels.
import -window "$wid" "$work/window.png" || xtest_fail "cannot take a picture of the window"
box=$(convert "$work/window.png" -fill black +opaque '#ff0000' -format '%@' info:)
[[ $box =~ ^200x150\+([0-9]+)\+([0-9]+)$ ]] || xtest_fail "picture not found in the window ($box)"
ox=${BASH_REMATCH[1]} oy=${BASH_REMATCH[2]}

xtest_focus "$wid"
xdotool mousemove --window "$wid" $((ox + 20)) $((oy + 30))
sleep 0.1
xdotool mousedown 1
xdotool mousemove --window "$wid" $((ox + 70)) $((oy + 60))
sleep 0.1
xdotool mousemove --window "$wid" $((ox + 120)) $((oy + 90))
sleep 0.1
xdotool mouseup 1

# The link prompt is a second window of the same title.
prompt=
for ((i = 0; i < 100; i++)); do
    prompt=$(xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | grep -vx "$wid" | head -n 1)
    [ -n "$prompt" ] && break
    sleep 0.1
done
[ -n "$prompt" ] || xtest_fail "no link prompt after the drag"
xtest_focus "$prompt"
xdotool type --delay 20 "folder/file.html"
xdotool key Return
for ((i = 0; i < 50; i++)); do
    xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | grep -qvx "$wid" || break
    sleep 0.1
done

xtest_focus "$wid"
xdotool key ctrl+c
sleep 0.3
# Compared byte for byte: CR LF between the lines, nothing after "</map>".
printf '<map name="imapa">\r\n<area shape=rect coords="20,30,120,90" href="folder/file.html">\r\n</map>' \
    >"$work/expected.txt"
xtest_clipboard >"$work/clipboard.txt"
if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
    od -c "$work/clipboard.txt" | head -20 >&2
    xtest_fail "the clipboard does not hold the expected map"
fi
echo "map on the clipboard as expected"
