#!/usr/bin/env bash
# Starts Areamark in a real X server with a picture on its command line, drags a rectangle with
# the mouse, answers the link prompt, copies the map with Ctrl+C and reads the clipboard; then
# picks the Select tool from the pop-up menu, drags the rectangle twice, undoes the second drag
# with Ctrl+Z, gives it an alternative text in its properties and reads the clipboard again;
# then duplicates it with Ctrl+D and gives the copy a title and coordinates by keyboard.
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

# Prompts and dialogs are second windows of the same title: waits for one and focuses it.
second_window() {
    local other
    other=$(xtest_other_window "$wid" '^Areamark$' "$1") || exit 1
    xtest_focus "$other"
}

second_window_gone() {
    local i
    for ((i = 0; i < 50; i++)); do
        xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | grep -qvx "$wid" || break
        sleep 0.1
    done
}

# Copies the map with Ctrl+C and compares the clipboard byte for byte: CR LF between the lines,
# nothing after "</map>".
expect_clipboard() {
    xtest_focus "$wid"
    xdotool key ctrl+c
    sleep 0.3
    printf '<map name="imapa">\r\n%s\r\n</map>' "$1" >"$work/expected.txt"
    xtest_clipboard >"$work/clipboard.txt"
    if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
        od -c "$work/clipboard.txt" | head -20 >&2
        xtest_fail "the clipboard does not hold the expected map after $2"
    fi
    echo "map on the clipboard as expected after $2"
}

# Drags with the left button from (x1, y1) to (x2, y2) of the picture.
drag() {
    xtest_drag "$wid" $((ox + $1)) $((oy + $2)) $((ox + $3)) $((oy + $4))
}

xtest_focus "$wid"
drag 20 30 120 90
second_window "link prompt after the drag"
xdotool type --delay 20 "folder/file.html"
xdotool key Return
# The second prompt asks for the alternative text; Escape gives none.
sleep 0.5
second_window "alternative text prompt after the link"
xdotool key Escape
second_window_gone
expect_clipboard '<area shape=rect coords="20,30,120,90" href="folder/file.html">' "drawing"

# The Select tool from the right-button pop-up menu, by its access key.
xtest_popup_key "$wid" $((ox + 60)) $((oy + 60)) s
drag 60 60 90 80
drag 100 80 100 40
xtest_focus "$wid"
xdotool key ctrl+z
sleep 0.2
expect_clipboard '<area shape=rect coords="50,50,150,110" href="folder/file.html">' "two drags and Ctrl+Z"

# Return opens the selected shape's properties: the link, then the alternative text.
xdotool key Return
second_window "properties dialog after Return"
xdotool key Tab
xdotool type --delay 20 'Red "box"'
xdotool key Return
second_window_gone
expect_clipboard '<area shape=rect coords="50,50,150,110" href="folder/file.html" alt="Red &quot;box&quot;">' \
    "the properties dialog"

# Ctrl+D copies the selected rectangle 10 pixels right and down and selects the copy; Return
# opens its properties, where the access keys reach the title and the coordinates. Three
# numbers are refused with the dialog left open; four are taken.
xtest_focus "$wid"
xdotool key ctrl+d
sleep 0.2
xdotool key Return
second_window "properties dialog of the duplicate"
xdotool key alt+t
xdotool type --delay 20 'Tip'
xdotool key alt+c ctrl+a
xdotool type --delay 20 '1,2,3'
xdotool key Return
sleep 0.5
xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | grep -qvx "$wid" \
    || xtest_fail "the properties dialog closed on coordinates that do not fit a rectangle"
xdotool key ctrl+a
xdotool type --delay 20 '10,10,40,40'
xdotool key Return
second_window_gone
expect_clipboard '<area shape=rect coords="50,50,150,110" href="folder/file.html" alt="Red &quot;box&quot;">'$'\r\n''<area shape=rect coords="10,10,40,40" href="folder/file.html" alt="Red &quot;box&quot;" title="Tip">' \
    "Duplicate and the copy's properties"
