#!/usr/bin/env bash
# Simulation and link suggestions by keys alone, in a real X server: the Menu key on the sample
# page, the Simulate submenu by the arrow keys, "Suggest Link Colors" and its box's OK by Return.
# The colors copied afterwards are the suggested ones, whatever the simulation draws.
# Usage: xtest_vision.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"

tabs() { local i; for ((i = 0; i < $2; i++)); do key "$1"; done; }
# Opens the sample page's pop-up menu and moves down to its item number N.
menu_item() { key Menu; sleep 0.5; tabs Down "$1"; }

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# From redByte, nineteen tabs reach the sample page.
tabs Tab 19
# Simulate is the fifth item; its second entry, Protanopia.
menu_item 5
key Right; sleep 0.3
key Down Return
sleep 0.3
# Suggest Link Colors, the sixth: the box opens with OK as its default button.
menu_item 6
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
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "simulation chosen, links suggested and taken by keys; the copy holds the suggested colors"
