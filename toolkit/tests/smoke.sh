#!/usr/bin/env bash
# Starts a window program in a real X server, waits for its window and takes a screenshot.
# Usage: smoke.sh PROGRAM TITLE SCREENSHOT [ARGS...]
set -u
source "$(dirname "$0")/xtest.sh"
xtest_require import
program=$1 title=$2 shot=$3
shift 3
xtest_start_display
xtest_start "$program" "$@"
wid=$(xtest_wait_window "$title") || exit 1
sleep 0.5
xtest_screenshot "$shot"
kill -0 "$XTEST_APP" 2>/dev/null || xtest_fail "$program ended on its own"
echo "window $wid of $program shown; screenshot in $shot"
