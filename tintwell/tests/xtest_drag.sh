#!/usr/bin/env bash
# A real mouse drag in a real X server: the swatch dragged onto the link label gives the link
# the current color, and "Copy as CSS" from the pop-up menu puts it on the clipboard.
# Usage: xtest_drag.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER
set -u
source "$(dirname "$0")/xtest_tintwell.sh"

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
xtest_focus "$wid"

# The current color 5, 10, 200, typed into the byte fields (the focus starts in redByte).
type_bytes 5 10 200

# Places in the client area at 96 dpi; the menu bar lies above it.
eval "$(xdotool getwindowgeometry --shell "$wid")"
dpi_scale=$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", w / (8784 / 15) }')
px() { awk -v t="$1" -v s="$dpi_scale" 'BEGIN { printf "%d", t / 15 * s }'; }
# The client area is 8880 high: the original 4200, the CSS color row, the pick panel and the
# palettes below.
client_top=$((Y + HEIGHT - $(px 8880)))
swatch_x=$((X + $(px 3547))) swatch_y=$((client_top + $(px 2046)))
link_x=$((X + $(px 1000))) link_y=$((client_top + $(px 3486)))

xdotool mousemove --sync "$swatch_x" "$swatch_y"
sleep 0.2
xdotool mousedown 1
sleep 0.2
for ((i = 1; i <= 10; i++)); do
    xdotool mousemove --sync $((swatch_x + (link_x - swatch_x) * i / 10)) $((swatch_y + (link_y - swatch_y) * i / 10))
    sleep 0.05
done
sleep 0.2
xdotool mouseup 1
sleep 0.5

xdotool click 3
sleep 0.5
key Down
key Return
sleep 0.3
expected='body { color: rgb(0,0,0); background-color: rgb(255,255,255) } a:link { color: rgb(5,10,200) } a:visited { color: rgb(79,16,128) }'
got=$(xtest_clipboard)
[ "$got" = "$expected" ] || xtest_fail "clipboard holds '$got'"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "tintwell ended on its own"
echo "link color dragged from the swatch and copied as CSS"
