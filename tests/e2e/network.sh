#!/bin/bash
# SPDX-License-Identifier: Zlib
# Two copies of the game play a network match on 127.0.0.1: the client shows the server's paddle
# at x 610 and its own at x 20, and q on the client closes its window at once and ends both
# copies with status 0.
set -u
source "$(dirname "$0")/lib.sh"
e2e_start_x

e2e_start_server
server_pid=$SERVER_PID
# Out of the client's way: only the client's picture is sampled.
xdotool windowmove "$SERVER_WIN" 700 500

e2e_launch join 127.0.0.1 "$SERVER_PORT"
client_pid=$GAME_PID
client_win=$(e2e_wait_window "$client_pid") || e2e_fail "the client opened no window"
xdotool windowmove "$client_win" 0 0
xdotool windowraise "$client_win"

# Some seconds of play; both copies stay in the match.
sleep 3
kill -0 "$server_pid" 2>/dev/null || e2e_fail "the server ended during play"
kill -0 "$client_pid" 2>/dev/null || e2e_fail "the client ended during play"

# The paddle images are shaded across their width and uniform down it: column c of a paddle on
# the screen has the colour of column c of its image.
image_column() { convert "$1" -crop "1x1+$2+25" -depth 8 txt:- | awk 'NR == 2 {print $3}'; }

# Whether the picture SHOT shows, on some row, a paddle drawn from image IMAGE at exactly x X:
# its first and last columns at X and X + 9, and neither of them one pixel further out.
paddle_at() {
    local shot=$1 image=$2 px=$3
    convert "$shot" -crop "12x480+$((px - 1))+0" +repage -depth 8 txt:- | awk \
        -v first="$(image_column "$image" 0)" -v last="$(image_column "$image" 9)" '
        NR > 1 { split($1, at, "[,:]"); c[at[1], at[2]] = $3 }
        END {
            for (y = 0; y < 480; y++)
                if (c[1, y] == first && c[10, y] == last && c[0, y] != first && c[11, y] != last)
                    found = 1
            exit !found
        }'
}

# A ball passing over a paddle may hide a row or two, not a whole paddle; still, up to five
# pictures are taken.
placed=
for _ in 1 2 3 4 5; do
    e2e_shot "$client_win" "$E2E_TMP/client.png"
    paddle_at "$E2E_TMP/client.png" Graphics/paddle.bmp 610 &&
        paddle_at "$E2E_TMP/client.png" Graphics/paddleo.bmp 20 && { placed=1; break; }
    sleep 0.2
done
[ -n "$placed" ] || e2e_fail "the client's paddles are not at x 610 (server) and x 20 (its own)"

e2e_focus "$client_win"
e2e_key q
# The window goes at once; the game itself stays a moment to repeat a lost quit.
for _ in $(seq 20); do
    xdotool search --all --pid "$client_pid" --name "^$WIN_NAME\$" >/dev/null 2>&1 || break
    sleep 0.1
done
xdotool search --all --pid "$client_pid" --name "^$WIN_NAME\$" >/dev/null 2>&1 &&
    e2e_fail "the client's window stayed up after q"
e2e_expect_both_end "$client_pid" "$server_pid" "q on the client"
echo "ok"
