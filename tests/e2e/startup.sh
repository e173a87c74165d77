#!/bin/bash
# SPDX-License-Identifier: Zlib
# The game opens its window with its caption, shows the mode menu, and ends with status 0
# when the window is closed.
set -u
source "$(dirname "$0")/lib.sh"
e2e_start_x

e2e_launch
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "no window named \"$WIN_NAME\""
caption=$(xdotool getwindowname "$win")
[ "$caption" = "$WIN_NAME" ] || e2e_fail "caption \"$caption\", window $win, display $DISPLAY"
read -r w h < <(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w, h}')
[ "$w x $h" = "640 x 480" ] || e2e_fail "window is $w x $h, not 640 x 480"

sleep 1
e2e_close "$win"
e2e_wait_exit "$GAME_PID" 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after the window was closed"
echo "ok"
