#!/bin/bash
# SPDX-License-Identifier: Zlib
# The window on desktops of three sizes: at 1024 x 768 it is 640 x 480; at 2560 x 1440 it opens
# twice as large and at 3200 x 2000 three times, each game pixel a sharp square of screen pixels
# (the picture shrunk back by the same whole factor is the small window's picture, pixel for
# pixel), and the pointer lands where the player sees it: resting on "Kickups." in the large
# window highlights it, as in the small one. A player's own scaling wins.
set -u
source "$(dirname "$0")/lib.sh"

# The window's picture as a plain PPM, shrunk to 640 x 480 by taking one pixel of every square.
picture() {
    import -window "$1" -depth 8 ppm:- 2>/dev/null | convert ppm:- -sample '640x480!' ppm:-
}

# Whether every SCALE x SCALE square of the window's picture is one colour: shrunk and blown up
# again by whole squares, the picture is unchanged.
sharp() {
    local shot=$E2E_TMP/sharp.ppm
    import -window "$1" -depth 8 "$shot" 2>/dev/null
    [ "$(convert "$shot" -sample '640x480!' -sample "$((640 * $2))x$((480 * $2))!" ppm:- |
        compare -metric AE "$shot" ppm:- null: 2>&1)" = 0 ]
}

# Takes pictures until the window, shrunk to 640 x 480, shows the picture in FILE (up to 10 s).
settle_on() {
    local win=$1 file=$2
    for _ in $(seq 20); do
        picture "$win" | cmp -s - "$file" && return 0
        sleep 0.5
    done
    return 1
}

# Plays the menu on a desktop of SIZE and checks the window at SCALE; the first row makes the
# pictures the others must show.
check() {
    local size=$1 scale=$2 geometry
    e2e_start_x "$size"
    xdotool mousemove 0 0
    e2e_launch
    local win
    win=$(e2e_wait_window "$GAME_PID") || e2e_fail "$size: no window named \"$WIN_NAME\""
    geometry=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$geometry" = "$((640 * scale))x$((480 * scale))" ] ||
        e2e_fail "$size: the window is $geometry, not $scale times 640 x 480"
    if [ "$scale" = 1 ]; then
        sleep 1
        picture "$win" >"$E2E_TMP/menu.ppm"
    fi
    settle_on "$win" "$E2E_TMP/menu.ppm" ||
        e2e_fail "$size: the menu shrunk by $scale is not the small window's menu"
    sharp "$win" "$scale" || e2e_fail "$size: the pixels are not sharp $scale x $scale squares"

    e2e_move "$win" $((260 * scale)) $((255 * scale))
    if [ "$scale" = 1 ]; then
        sleep 1
        picture "$win" >"$E2E_TMP/hover.ppm"
        cmp -s "$E2E_TMP/menu.ppm" "$E2E_TMP/hover.ppm" &&
            e2e_fail "the pointer on Kickups. changed nothing"
    fi
    settle_on "$win" "$E2E_TMP/hover.ppm" ||
        e2e_fail "$size: the pointer on Kickups. does not highlight it as in the small window"

    e2e_key Escape
    e2e_wait_exit "$GAME_PID" 10
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$size: Esc in the mode menu ended with status $E2E_STATUS"
    e2e_stop_x
}

check 1024x768 1
check 2560x1440 2
check 3200x2000 3

# The player's own setting wins over the game's choice.
export SDL12COMPAT_WINDOW_SCALING=1
e2e_start_x 2560x1440
e2e_launch
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "no window named \"$WIN_NAME\""
geometry=$(xwininfo -id "$win" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
[ "$geometry" = 640x480 ] || e2e_fail "SDL12COMPAT_WINDOW_SCALING=1 gave a $geometry window"
e2e_focus "$win"
e2e_key Escape
e2e_wait_exit "$GAME_PID" 10
[ "$E2E_STATUS" = 0 ] || e2e_fail "Esc in the mode menu ended with status $E2E_STATUS"
echo "PASS"
