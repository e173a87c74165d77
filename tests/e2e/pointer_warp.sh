#!/bin/bash
# SPDX-License-Identifier: Zlib
# The pointer warps of a Regular match land where the game means them on screen, in a window at
# 1x and 2x and in full screen (under a window manager, which full screen needs) on two
# desktops: the pointer leaving the window during play comes back to the paddle's row at the
# window's right edge, and f puts it over the paddle on the full-screen picture, letterboxed or
# not. Each time the paddle is drawn at its row, and a move of the pointer by one screen pixel
# sideways leaves it there instead of making it jump to where the pointer reads.
set -u
source "$(dirname "$0")/lib.sh"

ROW=233 # the paddle's row in the game: 1.6 x 233 = 372.8, the game pixel starts past a screen pixel
COL=401 # the pointer's column before f: 1.6 x 401 = 641.6

# Where the game's point X,Y shows on the screen: the first screen pixel of the game pixel, with
# the picture scaled by NUM/DEN from the screen's X0,Y0. Prints "X Y".
on_screen() {
    local x=$1 y=$2 num=$3 den=$4 x0=$5 y0=$6
    echo "$((x0 + (x * num + den - 1) / den)) $((y0 + (y * num + den - 1) / den))"
}

pointer() { xdotool getmouselocation --shell | awk -F= '/^[XY]=/ {printf "%s ", $2}' | sed 's/ $//'; }

# Waits up to 30 s for the pointer to stand at "X Y": a busy machine may take a while to run
# the pass that warps it.
await_pointer() {
    local want=$1 what=$2
    for _ in $(seq 150); do
        [ "$(pointer)" = "$want" ] && return 0
        sleep 0.2
    done
    e2e_fail "$what: the pointer stands at $(pointer), not $want"
}

# The screen rows of screen column X from Y0, H rows down, as one "r g b" line each.
column() {
    import -window root -crop "1x$3+$1+$2" +repage -depth 8 ppm:- 2>/dev/null | tail -c $(($3 * 3)) |
        od -An -v -tu1 -w3
}

# The top screen row of the paddle's cyan (94, 230, 255) in screen column X, between Y0 and
# Y0 + H: the start of the longest run of it, so that a ball crossing the column counts for
# nothing. Empty when the column shows no paddle.
paddle_top() {
    column "$1" "$2" "$3" | awk -v y0="$2" '
        { cyan = $1 < 130 && $2 > 200 && $3 > 240 }
        cyan && !run { start = NR; run = 1 }
        cyan { if (NR - start + 1 > best) { best = NR - start + 1; top = start } }
        !cyan { run = 0 }
        END { if (best) print y0 + top - 1 }'
}

# A fingerprint of the whole screen: the balls move on every pass of play.
screen_print() { import -window root -depth 8 ppm:- 2>/dev/null | md5sum | cut -c1-32; }

# Waits until the screen has changed twice after now, so the game has drawn a frame of a pass
# that began after any input given before.
await_two_frames() {
    local last changes=0
    last=$(screen_print)
    for _ in $(seq 150); do
        sleep 0.1
        local now
        now=$(screen_print)
        [ "$now" != "$last" ] && { changes=$((changes + 1)); last=$now; }
        [ "$changes" -ge 2 ] && return 0
    done
    e2e_fail "$1: the game drew no new frame within 15 s"
}

# Checks the paddle against a picture whose game pixels are NUM/DEN screen pixels from X0,Y0:
# its top (game row ROW - 25) is drawn within one game pixel of where the picture shows that
# row, and stays on its screen row after a move of the pointer one screen pixel left, which
# reads the same row when the warp put the pointer on it.
check_paddle() {
    local what=$1 num=$2 den=$3 x0=$4 y0=$5 x top want after
    x=$((x0 + (613 * 2 + 1) * num / (2 * den))) # the middle of the paddle's column 613
    want=$((y0 + (ROW - 25) * num / den))
    top=$(paddle_top "$x" "$y0" $((480 * num / den)))
    [ -n "$top" ] || e2e_fail "$what: no paddle in screen column $x"
    [ $((top - want < 0 ? want - top : top - want)) -le $(((num + den - 1) / den)) ] ||
        e2e_fail "$what: the paddle's top is on screen row $top, not $want"
    xdotool mousemove_relative -- -1 0
    await_two_frames "$what"
    after=$(paddle_top "$x" "$y0" $((480 * num / den)))
    [ "$after" = "$top" ] ||
        e2e_fail "$what: a one-pixel move took the paddle's top from screen row $top to ${after:-nowhere}"
}

# Starts a Regular match (Easy) on a desktop of SIZE, with the window at SCALE times 640 x 480,
# and puts the pointer on the game's point COL,ROW (coming from another row, so the paddle takes
# it). Leaves the window's origin in ORIGIN.
start_match() {
    local size=$1 scale=$2 wm=$3
    e2e_start_x "$size"
    [ "$wm" = wm ] && e2e_start_wm
    xdotool mousemove 0 0
    e2e_launch
    WIN=$(e2e_wait_window "$GAME_PID") || e2e_fail "$size: no window"
    e2e_focus "$WIN"
    read -r -a ORIGIN < <(e2e_origin "$WIN")
    local geometry
    geometry=$(xwininfo -id "$WIN" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    [ "$geometry" = "$((640 * scale))x$((480 * scale))" ] ||
        e2e_fail "$size: the window is $geometry, not $scale times 640 x 480"
    e2e_move "$WIN" $((COL * scale)) $(((ROW + 20) * scale)) # off the menu entries
    e2e_key Return                                            # Regular.
    e2e_key Return                                            # Easy.
    e2e_move "$WIN" $((COL * scale)) $((ROW * scale))
}

end_match() {
    kill -KILL "$GAME_PID" 2>/dev/null
    wait "$GAME_PID" 2>/dev/null
    e2e_stop_x
}

# The pointer leaves a window at SCALE to the right, on the paddle's row: once play runs, the
# game brings it back to its last place in the window, the right edge (game column 639).
leave_window() {
    local size=$1 scale=$2 what="$1, window ${2}x, pointer out of the window"
    start_match "$size" "$scale" nowm
    xdotool mousemove $((ORIGIN[0] + 640 * scale + 40)) $((ORIGIN[1] + ROW * scale))
    await_pointer "$(on_screen 639 "$ROW" "$scale" 1 "${ORIGIN[0]}" "${ORIGIN[1]}")" "$what"
    check_paddle "$what" "$scale" 1 "${ORIGIN[0]}" "${ORIGIN[1]}"
    end_match
}

# f during play on a desktop of SIZE: the picture fills the screen's height or width, whichever
# comes first, centred, and the pointer goes to the game's point COL,ROW on it.
full_screen() {
    local size=$1 scale=$2 what="$1, full screen"
    local w=${size%x*} h=${size#*x} num den
    if [ $((w * 480)) -le $((h * 640)) ]; then num=$w den=640; else num=$h den=480; fi
    local x0=$(((w - 640 * num / den) / 2)) y0=$(((h - 480 * num / den) / 2))
    start_match "$size" "$scale" wm
    e2e_key f
    await_pointer "$(on_screen "$COL" "$ROW" "$num" "$den" "$x0" "$y0")" "$what"
    check_paddle "$what" "$num" "$den" "$x0" "$y0"
    end_match
}

leave_window 1024x768 1
leave_window 2560x1440 2
full_screen 1024x768 1
full_screen 2560x1440 2
echo "PASS"
