#!/usr/bin/env bash
# Runs the ratio-2 screenshot test in an X server of its own at QT_SCALE_FACTOR=2.
# Usage: xtest_hidpi.sh TEST_PROGRAM XTEST_HELPERS_FOLDER
set -u
source "$2/xtest.sh"
xtest_require
xtest_start_display
QT_SCALE_FACTOR=2 "$1"
