#!/usr/bin/env bash
# The sample page without a mouse, in a real X server: the swatch's color given to the link
# with the L key, Shift+F10 and the Menu key open the sample page's pop-up menu, Alt+S the same
# commands in the menu bar, and V on the sample page makes the visited link's color the current
# color.
# Usage: xtest_keyboard.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"

tabs() { local i; for ((i = 0; i < $2; i++)); do key "$1"; done; }

# Opens the pop-up menu with the keys given, chooses its item with that many Down keys and
# compares the clipboard with the text expected.
copy_by_menu() {
    local open=$1 downs=$2 expected=$3 got
    key "$open"
    sleep 0.5
    tabs Down "$downs"
    key Return
    sleep 0.3
    got=$(xtest_clipboard)
    [ "$got" = "$expected" ] || xtest_fail "after $open, the clipboard holds '$got'"
}

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# The current color 5, 10, 200, typed into the byte fields (the focus starts in redByte).
type_bytes 5 10 200
# From byteShow back to the swatch (twenty-one steps, round past the rows below, the palettes
# and the plane):
# forward, leaving the name field would look its name up and, finding none, turn it black.
tabs shift+Tab 21
key l
# Eight tabs on (the frame "RGB", the OKLCH plane and its hue strip), the sample page; Shift+F10
# opens its menu, whose first item copies the CSS.
tabs Tab 8
copy_by_menu shift+F10 1 'body { color: rgb(0,0,0); background-color: rgb(255,255,255) } a:link { color: rgb(5,10,200) } a:visited { color: rgb(79,16,128) }'
# The Menu key opens the same menu; its second item copies the HTML.
copy_by_menu Menu 2 '<body text="#000000" bgcolor="#FFFFFF" link="#050AC8" vlink="#4F1080">'
# The same commands in the menu bar by their access keys: Alt+S opens Sample, C copies the CSS.
key alt+s
sleep 0.5
key c
sleep 0.3
got=$(xtest_clipboard)
[ "$got" = 'body { color: rgb(0,0,0); background-color: rgb(255,255,255) } a:link { color: rgb(5,10,200) } a:visited { color: rgb(79,16,128) }' ] ||
    xtest_fail "after Alt+S, C the clipboard holds '$got'"

# V on the sample page: the visited link's color becomes the current color, shown in byteShow.
key v
# Thirteen tabs on, round past the rows below and the palettes, byteShow.
tabs Tab 13
key ctrl+a ctrl+c
got=$(xtest_clipboard)
[ "$got" = "rgb(79,16,128)" ] || xtest_fail "after V on the sample page, byteShow reads '$got'"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "swatch to link by L, menu by Shift+F10, Menu and Alt+S, visited link to swatch by V"
