# Shell helpers for tests that drive a real program in a real X server (Xvfb).
# Source this file; every function fails the test with a message on its own.

# Exits with CTest's skip code when the X tools are not installed.
xtest_require() {
    local tool
    for tool in Xvfb xdotool "$@"; do
        if ! command -v "$tool" >/dev/null 2>&1; then
            echo "SKIP: $tool is not installed (scripts/setup installs it)"
            exit 77
        fi
    done
}

xtest_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

XTEST_PIDS=()
xtest_cleanup() {
    local pid live
    # Only what still runs: the number of a process that ended may by now be another test's X
    # server (process numbers come round again within a minute when many tests run at once).
    jobs >/dev/null 2>&1
    live=" $(jobs -p | tr '\n' ' ') "
    for pid in "${XTEST_PIDS[@]}"; do
        [[ $live == *" $pid "* ]] && kill "$pid" 2>/dev/null
    done
    wait 2>/dev/null
}
# The settings the programs keep go to a folder of the test's own, never the user's, so that no
# run sees what an earlier one left.
XTEST_CONFIG=$(mktemp -d)
export XDG_CONFIG_HOME="$XTEST_CONFIG"
xtest_exit() {
    xtest_cleanup
    rm -rf "$XTEST_CONFIG"
}
trap xtest_exit EXIT

# Starts an X server of its own on a free display and exports DISPLAY; XTEST_SCREENS gives
# other screens than one of 1280 x 1024. The server takes the first number no other server
# holds and tells it (-displayfd); a display that does not answer while the server runs, or a
# server that ended at once (another one starting beside it took the number), is given up for
# a new one. The server never resets (-noreset): one that resets when its last client leaves
# drops a client still connecting at that moment, as the program is while the check's xdotool
# leaves, or one xdotool's search while another's ends.
xtest_start_display() {
    local fifo dir number server try
    for try in 1 2 3; do
        dir=$(mktemp -d)
        fifo="$dir/displayfd"
        mkfifo "$fifo"
        Xvfb -displayfd 3 ${XTEST_SCREENS:--screen 0 1280x1024x24} -nolisten tcp -noreset \
            3>"$fifo" >/dev/null 2>&1 &
        server=$!
        XTEST_PIDS+=("$server")
        number=
        read -r -t 20 number <"$fifo"
        rm -rf "$dir"
        [ -n "$number" ] || xtest_fail "Xvfb did not start"
        if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1 && kill -0 "$server" 2>/dev/null; then
            export DISPLAY=":$number"
            unset WAYLAND_DISPLAY
            export QT_QPA_PLATFORM=xcb
            return 0
        fi
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    done
    xtest_fail "no display of Xvfb's own answered (the last one was :$number)"
}

# Starts a program in the background; its pid is in XTEST_APP.
xtest_start() {
    "$@" &
    XTEST_APP=$!
    XTEST_PIDS+=("$XTEST_APP")
}

# Prints the id of the first visible window whose title is exactly TITLE.
xtest_wait_window() {
    local title=$1 seconds=${2:-20} wid i
    for ((i = 0; i < seconds * 10; i++)); do
        wid=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
        if [ -n "$wid" ]; then
            echo "$wid"
            return 0
        fi
        sleep 0.1
    done
    xtest_fail "no window titled '$title' within ${seconds}s"
}

# Waits until no visible window has the title.
xtest_wait_gone() {
    local title=$1 seconds=${2:-10} i
    for ((i = 0; i < seconds * 10; i++)); do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    xtest_fail "window '$title' still open after ${seconds}s"
}

# Prints the id of a visible window other than MAIN whose title matches the pattern (a dialog
# or prompt of the program), waiting for it up to ten seconds; WHAT names it when it fails.
xtest_other_window() {
    local main=$1 pattern=$2 what=$3 other= i
    for ((i = 0; i < 100; i++)); do
        other=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | grep -vx "$main" | head -n 1)
        if [ -n "$other" ]; then
            echo "$other"
            return 0
        fi
        sleep 0.1
    done
    xtest_fail "no $what"
}

# Areamark's Open Map from Page by its access keys (the last item of the File menu, after
# Exit), the page's path typed into the file dialog.
xtest_open_page_map() {
    local wid=$1 page=$2 dialog
    xtest_focus "$wid"
    xdotool key alt+f
    sleep 0.3
    xdotool key m
    dialog=$(xtest_other_window "$wid" '.' "file dialog after Open Map from Page") || return 1
    xtest_focus "$dialog"
    xdotool type --delay 10 "$page"
    xdotool key Return
}

# Where the window shows a picture of one colour and the size given: prints "X Y" of its top
# left corner in the window; fails naming WHAT when it is not shown.
xtest_picture_at() {
    local wid=$1 work=$2 colour=$3 size=$4 what=$5 box
    import -window "$wid" "$work/window.png" || xtest_fail "cannot take a picture of the window"
    box=$(convert "$work/window.png" -fill black +opaque "$colour" -format '%@' info:)
    [[ $box =~ ^${size}\+([0-9]+)\+([0-9]+)$ ]] || xtest_fail "$what is not shown ($box)"
    echo "${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}

# In Areamark: the Select tool from the right-button pop-up menu at the point, a drag from
# there by DX and DY, and the map written back with Ctrl+Shift+H.
xtest_move_and_write_back() {
    local wid=$1 x=$2 y=$3 dx=$4 dy=$5
    xtest_focus "$wid"
    xtest_popup_key "$wid" "$x" "$y" s
    xtest_drag "$wid" "$x" "$y" $((x + dx)) $((y + dy))
    xtest_focus "$wid"
    xdotool key ctrl+shift+h
    sleep 0.5
}

# Fails with the message unless the two files hold the same bytes, showing where they differ.
xtest_same_bytes() {
    local expected=$1 actual=$2 message=$3
    if ! cmp -s "$expected" "$actual"; then
        diff <(od -c "$expected") <(od -c "$actual") | head -20 >&2
        xtest_fail "$message"
    fi
}

# Gives the window the keyboard focus (there is no window manager to do it).
xtest_focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"
    sleep 0.2
}

# Saves a picture of the whole screen.
xtest_screenshot() {
    if command -v import >/dev/null 2>&1; then
        import -window root "$1" 2>/dev/null || xtest_fail "screenshot failed"
    else
        xwd -root -silent >"$1.xwd" || xtest_fail "screenshot failed"
    fi
}

# Prints the clipboard's text.
xtest_clipboard() {
    xclip -selection clipboard -o 2>/dev/null
}

# Drags with the left button from (X1, Y1) to (X2, Y2) of the window, through the point halfway.
xtest_drag() {
    local wid=$1 x1=$2 y1=$3 x2=$4 y2=$5
    xdotool mousemove --window "$wid" "$x1" "$y1"
    sleep 0.1
    xdotool mousedown 1
    xdotool mousemove --window "$wid" $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
    sleep 0.1
    xdotool mousemove --window "$wid" "$x2" "$y2"
    sleep 0.1
    xdotool mouseup 1
    sleep 0.2
}

# Opens the pop-up menu with the right button at (X, Y) of the window and picks an item by its
# access key.
xtest_popup_key() {
    local wid=$1 x=$2 y=$3 key=$4
    xdotool mousemove --window "$wid" "$x" "$y"
    sleep 0.1
    xdotool click 3
    sleep 0.5
    xdotool key "$key"
    sleep 0.3
}

# Ends the test as passed, with a line saying so, when Chromium is not installed: the browser
# checks come last.
xtest_browser_or_pass() {
    if ! command -v chromium >/dev/null 2>&1 && ! command -v chromium-browser >/dev/null 2>&1; then
        echo "chromium is not installed: the browser check is left out"
        exit 0
    fi
}

# Prints the page as headless Chromium holds it once loaded, after its scripts ran. WORK keeps
# the browser's profile.
xtest_browser_dom() {
    local page=$1 work=$2 browser
    browser=$(command -v chromium || command -v chromium-browser)
    "$browser" --headless --no-sandbox --disable-gpu --user-data-dir="$work/chromium" --virtual-time-budget=5000 \
        --dump-dom "file://$page" 2>/dev/null
}

# Fails the test unless the text that the page's own script writes into <pre id="hits"> is
# EXPECTED once Chromium has loaded the page.
xtest_browser_hits() {
    local page=$1 work=$2 expected=$3 hits
    hits=$(xtest_browser_dom "$page" "$work" | grep -o '<pre id="hits">[^<]*</pre>')
    [ "$hits" = "<pre id=\"hits\">$expected</pre>" ] || xtest_fail "chromium found ${hits:-nothing}, not $expected"
}

# Starts a session bus of its own and exports DBUS_SESSION_BUS_ADDRESS.
xtest_start_session_bus() {
    command -v dbus-daemon >/dev/null 2>&1 || { echo "SKIP: dbus-daemon is not installed"; exit 77; }
    local dir fifo address
    dir=$(mktemp -d)
    fifo="$dir/address"
    mkfifo "$fifo"
    dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$fifo" >/dev/null 2>&1 &
    XTEST_PIDS+=($!)
    read -r -t 20 address <"$fifo" || xtest_fail "dbus-daemon did not start"
    rm -rf "$dir"
    export DBUS_SESSION_BUS_ADDRESS=$address
}
