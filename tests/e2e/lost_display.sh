#!/bin/bash
# SPDX-License-Identifier: Zlib
# A game whose X server goes away ends at once with status 1 instead of hanging.
set -u
source "$(dirname "$0")/lib.sh"
e2e_start_x

e2e_launch
e2e_wait_window "$GAME_PID" >/dev/null || e2e_fail "no window"
sleep 1
kill "$XVFB_PID"
XVFB_PID=
e2e_wait_exit "$GAME_PID" 20
[ "$E2E_STATUS" = 1 ] || e2e_fail "exit status $E2E_STATUS after the display went away"
e2e_output "$GAME_PID" | grep -q "Lost the connection to the display" ||
    e2e_fail "no message about the lost display"
echo ok
