#!/usr/bin/env bash
# The portal way of the screen pick against a stand-in portal on a session bus of its own.
# Usage: xtest_pickportal.sh TEST_PROGRAM XTEST_HELPERS_FOLDER
set -u
source "$2/xtest.sh"
xtest_start_session_bus
"$1"
