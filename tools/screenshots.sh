#!/bin/bash
# SPDX-License-Identifier: Zlib
# Takes the README's pictures from the real game window under a private Xvfb, so they can be
# made again after a change of the art: the mode menu, a Regular match with the score and a
# bullet-time trail, Kickups and 2 vs 2. They go to docs/ as PNG.
#
# usage: tools/screenshots.sh BUILD-DIR
set -u
BUILD=$(realpath "${1:?usage: $0 BUILD-DIR}")
cd "$(dirname "$0")/.." || exit 1
source tests/e2e/lib.sh "$BUILD/tavlo"
OUT=docs
mkdir -p "$OUT"
e2e_start_x

# Mode menu entries are 40 pixels apart from y 200; each entry's box spans x 200 to 370.
entry_y() { echo $((215 + 40 * ($1 - 1))); }

# Selects entry N of the menu on show with the mouse.
select_entry() {
    e2e_move "$win" 280 "$(entry_y "$1")"
    e2e_click
}

# From the mode menu: mode entry MODE (and level entry LEVEL, for Regular), then the countdown.
start_match() {
    select_entry "$1"
    [ $# -gt 1 ] && select_entry "$2"
    sleep 5
}

e2e_launch
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "the game opened no window"
e2e_focus "$win"
sleep 2
# The pointer rests on "Regular.", which is highlighted.
e2e_move "$win" 280 "$(entry_y 1)"
e2e_shot "$win" "$OUT/menu.png"

# Regular at Normal with the paddle parked at the top: the opponent wins points, two in a row
# earn a bullet-time charge, and b spends it; the slowed balls leave their trail of rings.
start_match 1 2
e2e_move "$win" 320 0
sleep "${RALLY_SECONDS:-25}"
e2e_move "$win" 320 240
e2e_key b
sleep 1.2
e2e_shot "$win" "$OUT/regular.png"
e2e_key Escape

# Kickups: the paddle follows the mouse sideways under the falling balls for a while.
start_match 2
for x in 300 360 260 330 300 280; do
    e2e_move "$win" "$x" 400
    sleep 0.5
done
e2e_shot "$win" "$OUT/kickups.png"
e2e_key Escape

# 2 vs 2, a few seconds into play.
start_match 3
e2e_move "$win" 320 240
sleep 2
e2e_shot "$win" "$OUT/2vs2.png"
e2e_key Escape

e2e_key Escape
e2e_wait_exit "$GAME_PID" 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "the game ended with status $E2E_STATUS"
ls -l "$OUT"/*.png
