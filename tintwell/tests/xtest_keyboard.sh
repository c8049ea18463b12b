#!/usr/bin/env bash
# The sample page without a mouse, in a real X server: the swatch's color given to the link
# with the L key, Shift+F10 and the Menu key open the sample page's pop-up menu, and V on the
# sample page makes the visited link's color the current color.
# Usage: xtest_keyboard.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"

tabs() { local i; for ((i = 0; i < $2; i++)); do key "$1"; done; }

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# The current color 5, 10, 200, typed into the byte fields (the focus starts in redByte).
key ctrl+a; xdotool type 5; key Tab
key ctrl+a; xdotool type 10; key Tab
key ctrl+a; xdotool type 200; key Tab
# From byteShow, twelve tabs reach the swatch; L gives its color to the link.
tabs Tab 12
key l
# Four tabs on, the sample page; Shift+F10 opens its menu, whose first item copies the CSS.
tabs Tab 4
key shift+F10
sleep 0.5
key Down
key Return
sleep 0.3
expected='body { color: rgb(0,0,0); background-color: rgb(255,255,255) } a:link { color: rgb(5,10,200) } a:visited { color: rgb(79,16,128) }'
got=$(xtest_clipboard)
[ "$got" = "$expected" ] || xtest_fail "after L on the swatch and Shift+F10, the clipboard holds '$got'"

# The Menu key opens the same menu; its second item copies the HTML.
key Menu
sleep 0.5
key Down Down
key Return
sleep 0.3
expected='<body text="#000000" bgcolor="#FFFFFF" link="#050AC8" vlink="#4F1080">'
got=$(xtest_clipboard)
[ "$got" = "$expected" ] || xtest_fail "after the Menu key, the clipboard holds '$got'"

# V on the sample page: the visited link's color becomes the current color, shown in byteShow.
key v
tabs shift+Tab 16
key ctrl+a ctrl+c
got=$(xtest_clipboard)
[ "$got" = "rgb(79,16,128)" ] || xtest_fail "after V on the sample page, byteShow reads '$got'"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "swatch to link by L, menu by Shift+F10 and Menu, visited link to swatch by V"
