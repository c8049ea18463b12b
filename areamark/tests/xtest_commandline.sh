#!/usr/bin/env bash
# Starts Areamark in a real X server with a path on its command line that it does not open, a
# BMP picture and then a text file: the window opens, and a message box over it (its text is
# the widget tests' to check).
# Usage: xtest_commandline.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require convert xprop

rm -rf "$work"
mkdir -p "$work"
convert -size 50x40 xc:'#00ff00' "$work/pic.bmp" || xtest_fail "cannot make the test picture"
printf 'not a picture\n' >"$work/notes.txt"

xtest_start_display
for file in pic.bmp notes.txt; do
    xtest_start "$program" "$work/$file"
    for ((i = 0; i < 100; i++)); do
        [ "$(xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null | wc -l)" -ge 2 ] && break
        sleep 0.1
    done
    main= box=
    for wid in $(xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null); do
        if xprop -id "$wid" _NET_WM_WINDOW_TYPE | grep -q DIALOG; then box=$wid; else main=$wid; fi
    done
    [ -n "$main" ] || xtest_fail "$file: the window did not open"
    [ -n "$box" ] || xtest_fail "$file: no message says why it is not opened"
    xtest_focus "$box"
    xdotool key Return
    sleep 0.5
    [ "$(xdotool search --onlyvisible --name '^Areamark$' 2>/dev/null)" = "$main" ] \
        || xtest_fail "$file: after OK the window is not the only one left"
    kill "$XTEST_APP"
    wait "$XTEST_APP" 2>/dev/null
done
echo "the window opens with a message for a BMP picture and a text file on the command line"
