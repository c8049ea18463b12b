#!/usr/bin/env bash
# The screen pick in X servers of its own: two screens, then one at a device pixel ratio of 2.
# Usage: xtest_pickscreen.sh TEST_PROGRAM XTEST_HELPERS_FOLDER
set -u
source "$2/xtest.sh"
xtest_require
XTEST_SCREENS="-screen 0 1280x1024x24 -screen 1 800x600x24" xtest_start_display
"$1" || exit 1
xtest_cleanup
XTEST_PIDS=()
XTEST_SCREENS="-screen 0 2560x2048x24" xtest_start_display
QT_SCALE_FACTOR=2 "$1"
