#!/usr/bin/env bash
# Real key events in a real X server: 50 typed into redPercent gives 128 in redByte, and 300
# typed into greenByte gives exactly one range message.
# Usage: xtest_typing.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"

# Copies the focused field's text and prints it.
copied() {
    key ctrl+a ctrl+c
    xtest_clipboard
}

count_windows() {
    xdotool search --onlyvisible --name '^Tintwell$' 2>/dev/null | wc -l
}

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# The window opens with the focus in redByte; four tabs reach redPercent.
[ "$(copied)" = "0" ] || xtest_fail "redByte does not have the focus at start"
key Tab Tab Tab Tab
xdotool type --delay 50 50
key Tab
key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
got=$(copied)
[ "$got" = "128" ] || xtest_fail "redByte reads '$got' after 50 in redPercent, expected 128"

# greenByte: 300 and Tab show one message box; closing it must not bring up another.
key Tab
xdotool type --delay 50 300
key Tab
for ((i = 0; i < 50; i++)); do
    [ "$(count_windows)" -ge 2 ] && break
    sleep 0.1
done
[ "$(count_windows)" -eq 2 ] || xtest_fail "no range message after 300 in greenByte"
box=$(xdotool search --onlyvisible --name '^Tintwell$' | grep -v "^$wid\$" | head -n 1)
xtest_focus "$box"
key Return
sleep 1
[ "$(count_windows)" -eq 1 ] || xtest_fail "a second range message appeared"
xtest_focus "$wid"
key shift+Tab
got=$(copied)
[ "$got" = "255" ] || xtest_fail "greenByte reads '$got' after 300, expected 255"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "redByte 128 after 50% red; one range message for 300"
