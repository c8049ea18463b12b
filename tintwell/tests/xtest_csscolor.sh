#!/usr/bin/env bash
# Real keys in a real X server: an oklch() color typed into the CSS color field and Return give
# red 255 in redByte; the notation list set to color(display-p3) and Copy put that form of the
# color on the clipboard.
# Usage: xtest_csscolor.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"

copied() {
    key ctrl+a ctrl+c
    xtest_clipboard
}

# The notation chosen is kept in the settings: keep them out of the user's.
export XDG_CONFIG_HOME="$work/config"

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# From redByte, nine steps back (past the palettes, "Pick from Screen" and the alpha) reach the
# CSS color field, the first control after the original ones.
for ((i = 0; i < 9; i++)); do key shift+Tab; done
xdotool type --delay 20 'oklch(62.8% 0.2577 29.23)'
key Return
for ((i = 0; i < 9; i++)); do key Tab; done
got=$(copied)
[ "$got" = "255" ] || xtest_fail "redByte reads '$got' after oklch(62.8% 0.2577 29.23), expected 255"

# Back to the notation list: its last entry, then Copy.
for ((i = 0; i < 7; i++)); do key shift+Tab; done
key End
key Tab Tab
key space
sleep 0.3
got=$(xtest_clipboard)
[ "$got" = "color(display-p3 0.9175 0.2003 0.1386)" ] || xtest_fail "clipboard holds '$got'"
grep -q 'cssNotation=p3' "$XDG_CONFIG_HOME/tintwell/tintwell.conf" || xtest_fail "the notation chosen is not kept"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "oklch() typed in gives red; color(display-p3 ...) copied"
