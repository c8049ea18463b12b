#!/usr/bin/env bash
# Opens a 4000 x 3000 JPEG in a real X server: it shows fitted to the window. Ctrl+wheel at the
# picture's top left corner zooms in about it to 200%, a rectangle is dragged there, and Ctrl+C
# puts the map in the picture's own pixels on the clipboard.
# Usage: xtest_zoom.sh PROGRAM HELPERS_DIR WORK_DIR
set -u
program=$1 helpers=$2 work=$3
source "$helpers/xtest.sh"
xtest_require xclip convert import

rm -rf "$work"
mkdir -p "$work"
picture="$work/photo.jpg"
convert -size 4000x3000 xc:'#ff0000' -quality 95 "$picture" || xtest_fail "cannot make the test picture"

# The link prompt alone after each shape: the alternative text is given elsewhere or not at all.
printf '[edit]\naskAlternativeText=false\n' >"$XDG_CONFIG_HOME/areamark.conf"
xtest_start_display
xtest_start "$program" "$picture"
wid=$(xtest_wait_window 'Areamark - [0-9.]*%') || exit 1
sleep 0.5

# The fitted picture is the red box in the window; the title names its zoom.
title=$(xdotool getwindowname "$wid")
import -window "$wid" "$work/window.png" || xtest_fail "cannot take a picture of the window"
box=$(convert "$work/window.png" -fuzz 20% -fill black +opaque '#ff0000' -format '%@' info:)
[[ $box =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || xtest_fail "picture not found in the window ($box)"
width=${BASH_REMATCH[1]} ox=${BASH_REMATCH[3]} oy=${BASH_REMATCH[4]}
((width < 4000)) || xtest_fail "the picture did not open fitted ($box, $title)"
echo "opened fitted: $box, title '$title'"

xtest_focus "$wid"
xdotool mousemove --window "$wid" "$ox" "$oy"
sleep 0.1
# From the fit up: 50%, 100%, 200%.
for _ in 1 2 3; do
    xdotool keydown ctrl click 4 keyup ctrl
    sleep 0.2
done
title=$(xdotool getwindowname "$wid")
[ "$title" = "Areamark - 200%" ] || xtest_fail "the title after zooming in is '$title'"

xtest_drag "$wid" $((ox + 200)) $((oy + 100)) $((ox + 460)) $((oy + 300))
other=$(xtest_other_window "$wid" '^Areamark$' "link prompt after the drag") || exit 1
xtest_focus "$other"
xdotool type --delay 20 "corner.html"
xdotool key Return
sleep 0.3

xtest_focus "$wid"
xdotool key ctrl+c
sleep 0.3
printf '<map name="imapa">\r\n<area shape=rect coords="100,50,230,150" href="corner.html">\r\n</map>' >"$work/expected.txt"
xtest_clipboard >"$work/clipboard.txt"
if ! cmp -s "$work/expected.txt" "$work/clipboard.txt"; then
    od -c "$work/clipboard.txt" | head -20 >&2
    xtest_fail "the clipboard does not hold the map in picture pixels"
fi
echo "map in picture pixels on the clipboard at 200%"
