#!/usr/bin/env bash
# tintwell --pick both ways, as a desktop shortcut runs it: on X11 over a main window's white
# sample page, then through a stand-in portal; what it prints, what the clipboard holds once
# it has ended, and its exit status.
# Usage: xtest_pickcli.sh PROGRAM DATA_FOLDER XTEST_HELPERS_FOLDER PORTAL_STANDIN
set -u
source "$(dirname "$0")/xtest_tintwell.sh"
standin=$4

# Runs tintwell with the arguments in the background; its output, errors and status land in
# $work/out, $work/err and $work/status.
pick_start() {
    rm -f "$work/out" "$work/err" "$work/status"
    ( "$work/tintwell" "$@" >"$work/out" 2>"$work/err"; echo $? >"$work/status" ) &
}
pick_wait() {
    local i
    for ((i = 0; i < 100; i++)); do
        [ -s "$work/status" ] && return 0
        sleep 0.1
    done
    xtest_fail "tintwell $* did not end"
}
# Fails unless the run ended with STATUS, printing OUT and writing ERR_START... to stderr.
pick_check() {
    local what=$1 status=$2 out=$3 err=${4:-}
    pick_wait
    [ "$(cat "$work/status")" = "$status" ] || xtest_fail "$what: exit status $(cat "$work/status"), not $status"
    [ "$(cat "$work/out")" = "$out" ] || xtest_fail "$what: printed '$(cat "$work/out")', not '$out'"
    if [ -z "$err" ]; then
        [ ! -s "$work/err" ] || xtest_fail "$what: wrote '$(cat "$work/err")' to stderr"
    else
        [[ "$(cat "$work/err")" == "$err"* ]] || xtest_fail "$what: wrote '$(cat "$work/err")' to stderr"
    fi
}
overlay_wait() {
    xtest_wait_window "Pick a Color" 10 >/dev/null
    sleep 0.3
}
keepers() {
    pgrep -f -x "$work/tintwell --pick.*" | wc -l
}

xtest_start_display
xtest_start "$work/tintwell"
wid=$(xtest_wait_window Tintwell) || exit 1
eval "$(xdotool getwindowgeometry --shell "$wid")"
dpi_scale=$(awk -v w="$WIDTH" 'BEGIN { printf "%.4f", w / (8784 / 15) }')
px() { awk -v t="$1" -v s="$dpi_scale" 'BEGIN { printf "%d", t / 15 * s }'; }
# The original 4200 and the rows below it.
client_top=$((Y + HEIGHT - $(px 8880)))
white_x=$((X + $(px 3500))) white_y=$((client_top + $(px 3950)))

# The pick takes the screen as it is when it starts: the window mapped is not yet drawn (a slow
# build draws it well after), so first the sample page shows white there.
for ((i = 0; i < 100; i++)); do
    shown=$(import -window root -crop "1x1+$white_x+$white_y" -depth 8 txt:- 2>/dev/null | grep -o '#[0-9A-F]\{6\}' | head -n 1)
    [ "$shown" = "#FFFFFF" ] && break
    sleep 0.1
done
[ "$shown" = "#FFFFFF" ] || xtest_fail "the sample page at $white_x,$white_y shows $shown, not white"

# X11: a click on the white sample page.
pick_start --pick
overlay_wait
xdotool mousemove "$white_x" "$white_y" click 1
pick_check "a click" 0 "#ffffff"
[ "$(xtest_clipboard)" = "#ffffff" ] || xtest_fail "the clipboard holds '$(xtest_clipboard)' after tintwell ended"
[ "$(keepers)" -eq 1 ] || xtest_fail "no process keeps the clipboard"
# Another program takes the clipboard: the keeper goes.
printf 'other' | xclip -selection clipboard -i
for ((i = 0; i < 50; i++)); do [ "$(keepers)" -eq 0 ] && break; sleep 0.1; done
[ "$(keepers)" -eq 0 ] || xtest_fail "the keeper stayed after another program took the clipboard"

pick_start --pick --format hex
overlay_wait
xdotool key Escape
pick_check "Escape" 1 ""
[ "$(xtest_clipboard)" = "other" ] || xtest_fail "a cancelled pick changed the clipboard"

pick_start --pick --format nonsense
pick_check "an unknown notation" 2 "" "Tintwell: Unknown notation \"nonsense\"; --format takes hex, rgb,"

pick_start --pick red
pick_check "a color given" 2 "" "Tintwell: --pick takes no colors: red"

( unset DISPLAY WAYLAND_DISPLAY; "$work/tintwell" --pick >"$work/out" 2>"$work/err"; echo $? >"$work/status" )
pick_check "no display" 1 "" "Tintwell: There is no display to pick a color from."

# Inside a Wayland session an X program cannot see the screen: the portal picks.
xtest_start_session_bus
export WAYLAND_DISPLAY=wayland-test
"$standin" color 0.2 0.4 0.6 >/dev/null &
portal=$!
XTEST_PIDS+=("$portal")
sleep 0.5
pick_start --pick --format rgb
pick_check "the portal" 0 "rgb(51 102 153)"
[ "$(xtest_clipboard)" = "rgb(51 102 153)" ] || xtest_fail "the clipboard holds '$(xtest_clipboard)' after the portal's pick"
kill "$portal"
wait "$portal" 2>/dev/null

"$standin" cancel >/dev/null &
portal=$!
XTEST_PIDS+=("$portal")
sleep 0.5
pick_start --pick
pick_check "the portal cancelled" 1 ""
kill "$portal"
wait "$portal" 2>/dev/null

pick_start --pick
pick_check "no portal" 1 "" "Tintwell: Picking a color from the screen needs the desktop portal"
[ "$(xdotool search --onlyvisible --name '^Tintwell$' | wc -l)" -eq 1 ] || xtest_fail "a message box opened"
printf 'done' | xclip -selection clipboard -i
echo "--pick printed, copied and ended with the right status both ways"
