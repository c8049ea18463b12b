#!/usr/bin/env bash
# Starts Areamark in a real X server and opens the map of a page written by hand in the old
# style (upper case, unquoted values, CR LF, a comment, tool tips, a target, an event, an
# empty link, a default area); the message names the default area as kept. One rectangle is
# moved with the Select tool and the map written back with Ctrl+Shift+H: the page compared
# whole has only that rectangle's coordinates changed.
# Usage: xtest_pagemap.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require convert import

rm -rf "$work"
site="$work/site"
mkdir -p "$site/img"
convert -size 200x150 xc:'#00ff00' "$site/img/plan.gif" || xtest_fail "cannot make the test picture"

page() {
    printf '<HTML><HEAD><TITLE>Plan</TITLE></HEAD>\r\n<BODY BGCOLOR=white>\r\n'
    printf '<IMG SRC="img/plan.gif" USEMAP="#plan" WIDTH=200 HEIGHT=150 BORDER=0>\r\n'
    printf '<MAP NAME="plan">\r\n  <!-- ground floor -->\r\n'
    printf '  <AREA SHAPE=RECT COORDS="%s" HREF="hall.html" ALT="Hall" TITLE="The hall" TARGET=_top>\r\n' "$1"
    printf "  <AREA SHAPE=CIRC COORDS=160,40,20 HREF=tower.html onMouseOver=\"show('tower')\">\r\n"
    printf '  <AREA SHAPE=POLY COORDS="120,100, 180,100, 150,140" HREF="">\r\n'
    printf '  <AREA SHAPE=DEFAULT HREF="index.html">\r\n</MAP>\r\n</BODY></HTML>\r\n'
}
page 20,30,100,90 >"$site/index.htm"
page 30,35,110,95 >"$work/expected.htm"

xtest_start_display
xtest_start "$program"
wid=$(xtest_wait_window Areamark) || exit 1
sleep 0.5

xtest_open_page_map "$wid" "$site/index.htm" || exit 1
# The default area stays in the page: the message says so, and OK closes it.
message=$(xtest_other_window "$wid" '^Areamark$' "message about the kept area") || exit 1
xtest_focus "$message"
xdotool key Return
sleep 0.8

read -r ox oy < <(xtest_picture_at "$wid" "$work" '#00ff00' 200x150 "the page's picture") || exit 1
xtest_move_and_write_back "$wid" $((ox + 60)) $((oy + 60)) 10 5
xtest_same_bytes "$work/expected.htm" "$site/index.htm" "the page holds more changes than the moved rectangle's coordinates"
echo "page written back with the moved rectangle's coordinates, every other byte as it was"
