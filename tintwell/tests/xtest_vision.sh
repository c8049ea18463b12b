#!/usr/bin/env bash
# Simulation and link suggestions by keys alone, in a real X server: the Menu key on the sample
# page, the Simulate submenu by the arrow keys, "Suggest Link Colors" and its box's OK by Return.
# The colors copied afterwards are the suggested ones, and the page is drawn as protanopia shows
# it while its copy keeps the colors themselves.
# Usage: xtest_vision.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"
xtest_require convert

tabs() { local i; for ((i = 0; i < $2; i++)); do key "$1"; done; }
# Opens the sample page's pop-up menu and moves down to its item number N.
menu_item() { key Menu; sleep 0.5; tabs Down "$1"; }

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# From redByte, twenty-four tabs reach the sample page.
tabs Tab 24
# Simulate is the sixth item; its second entry, Protanopia.
menu_item 6
key Right; sleep 0.3
key Down Return
sleep 0.3
# Suggest Link Colors, the seventh: the box opens with OK as its default button.
menu_item 7
key Return
sleep 0.5
box=$(xtest_other_window "$wid" '^Tintwell$' "the suggestion box") || exit 1
key Return
sleep 0.5
xdotool search --onlyvisible --name '^Tintwell$' | grep -qx "$box" && xtest_fail "Return left the box open"
# Without a window manager the keyboard's focus stays with the closed box.
xtest_focus "$wid"
# Copy as HTML, the second item: the suggested visited link, not the drawn one.
menu_item 2
key Return
sleep 0.3
got=$(xtest_clipboard)
expected='<body text="#000000" bgcolor="#FFFFFF" link="#E60000" vlink="#743EAA">'
[ "$got" = "$expected" ] || xtest_fail "after the suggestion, the clipboard holds '$got'"
# Drawn as seen: with the link's color as the background (L on the page takes it, B on the
# swatch eight tabs back gives it), a point of the page right of the captions shows protanopia's
# E60000, 615500, while Copy as CSS keeps E60000 itself.
key l
tabs shift+Tab 8
key b
sleep 0.3
xtest_screenshot "$work/page.png"
# The client area, 592 pixels high at 96 dpi (the original 280, the CSS color rows, the pick
# panel and the palettes), ends the window; the page stands at 8, 200 in it.
read -r left top width height < <(xdotool getwindowgeometry --shell "$wid" |
    awk -F= '{ v[$1] = $2 } END { print v["X"], v["Y"], v["WIDTH"], v["HEIGHT"] }')
x=$((left + 8 + 235))
y=$((top + height - 592 + 200 + 35))
pixel=$(convert "$work/page.png" -format "%[hex:p{$x,$y}]" info: | cut -c1-6)
[ "$pixel" = "615500" ] || xtest_fail "the page's background at $x,$y shows #$pixel under protanopia"
tabs Tab 8
menu_item 1
key Return
sleep 0.3
got=$(xtest_clipboard)
expected='body { color: rgb(0,0,0); background-color: rgb(230,0,0) } a:link { color: rgb(230,0,0) } a:visited { color: rgb(116,62,170) }'
[ "$got" = "$expected" ] || xtest_fail "the copy of the simulated page holds '$got'"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "simulation chosen, links suggested and taken by keys; the page drawn as seen, its copy as it is"
