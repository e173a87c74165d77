#!/bin/bash
# SPDX-License-Identifier: Zlib
# Network matches over poor links between two current copies of the game, which play unlocked:
# two copies under Xvfb play through the tests' impairing relay (tests/relay/udp_relay.cpp),
# which delays, loses, duplicates or reorders datagrams. The client starts first and must join
# once the server comes up. After CELL_SECONDS of play both still play, the server's states keep
# coming at the pace of its passes (at least 25 a second in play, where the lock-step could make
# no more than 20 at 25 ms each way), the score moves, and q on the client ends both with status
# 0, the server within 2 s. The longest wait between two states of one rally is asserted only
# against 500 ms, a margin that holds on a loaded machine (the figure itself, against 150 ms, is
# bench/net_distance.sh's). In the last cell both players are scripted (tests/e2e/follow_ball.c:
# each keeps its paddle on the ball its own screen shows) at 100 ms each way, and the client must
# return at least four in five of the balls that reach it.
# CELLS="3 7" runs only those cells.
set -u
source "$(dirname "$0")/lib.sh"
: "${UDP_RELAY:?UDP_RELAY names the udp_relay helper}"
: "${FOLLOW_BALL:?FOLLOW_BALL names the follow_ball shim}"
CELL_SECONDS=${CELL_SECONDS:-12}
e2e_start_x

# play_cell NAME SCRIPTED RELAY-OPTION...: SCRIPTED is 1 for the scripted players.
play_cell() {
    local name=$1 scripted=$2
    shift 2
    local relay_port server_port client_pid server_pid client_win server_win preload=
    [ "$scripted" = 1 ] && preload=$FOLLOW_BALL
    relay_port=$(e2e_free_udp_port)
    server_port=$(e2e_free_udp_port)
    e2e_start_relay "$relay_port" "$server_port" "$@"

    LD_PRELOAD=$preload FOLLOW_SIDE=left e2e_launch join 127.0.0.1 "$relay_port"
    client_pid=$GAME_PID
    client_win=$(e2e_wait_window "$client_pid") || e2e_fail "$name: the client opened no window"
    sleep 1
    kill -0 "$client_pid" 2>/dev/null || e2e_fail "$name: the client gave up before its server came"
    LD_PRELOAD=$preload FOLLOW_SIDE=right e2e_launch host "$server_port"
    server_pid=$GAME_PID
    server_win=$(e2e_wait_window "$server_pid") || e2e_fail "$name: the server opened no window"
    xdotool windowmove "$server_win" 400 300
    xdotool windowmove "$client_win" 0 0

    # Two seconds to settle, then the rest of the cell is measured.
    sleep 2
    local states_mid score_mid time_mid states_end score_end time_end
    states_mid=$(e2e_relay_stat states)
    score_mid=$(e2e_relay_stat score)
    time_mid=$(e2e_relay_stat seconds)
    sleep $((CELL_SECONDS - 2))
    states_end=$(e2e_relay_stat states)
    score_end=$(e2e_relay_stat score)
    time_end=$(e2e_relay_stat seconds)
    kill -0 "$server_pid" 2>/dev/null || e2e_fail "$name: the server ended during play"
    kill -0 "$client_pid" 2>/dev/null || e2e_fail "$name: the client ended during play"
    echo "$name: $(cat "$E2E_TMP/relay.stats")"
    # Each point stands the server still for a second; those seconds are left out.
    local rate
    rate=$(awk -v n=$((states_end - states_mid)) -v t="$time_end" -v t0="$time_mid" \
        -v points=$((score_end - score_mid)) 'BEGIN {
            play = t - t0 - points; printf "%d", (play > 1 ? n / play : 0) }')
    [ "$rate" -ge 25 ] || e2e_fail "$name: $rate states a second in play"
    local stall
    stall=$(e2e_relay_stat longest_stall_ms)
    [ "$stall" -lt 500 ] || e2e_fail "$name: the client waited $stall ms for a state"
    if [ "$scripted" = 1 ]; then
        local returns misses
        returns=$(e2e_relay_stat client_returns)
        misses=$(e2e_relay_stat client_misses)
        if [ "$returns" -lt 5 ] || [ $((4 * misses)) -gt "$returns" ]; then
            e2e_fail "$name: the scripted client returned $returns balls and missed $misses"
        fi
    else
        [ "$score_end" -gt "$score_mid" ] || e2e_fail "$name: the score stood still at $score_mid"
    fi

    e2e_end_match q "$client_pid" "$client_win" "$server_pid" "$name"
    kill "$RELAY_PID"
    wait "$RELAY_PID" 2>/dev/null
}

CELL=0
cell() {
    CELL=$((CELL + 1))
    [ -z "${CELLS:-}" ] || [[ " $CELLS " == *" $CELL "* ]] || return 0
    play_cell "$@"
}

cell "0 ms each way" 0
cell "25 ms each way" 0 --delay 25
cell "50 ms each way" 0 --delay 50
cell "100 ms each way" 0 --delay 100
cell "2 % loss, 25 ms" 0 --loss 2 --delay 25
cell "5 % loss, 25 ms" 0 --loss 5 --delay 25
cell "50 ms, 10 ms jitter" 0 --delay 50 --jitter 10
cell "5 % duplicates, 10 ms" 0 --duplicate 5 --delay 10
cell "25 % reordered, 10 ms" 0 --reorder 25 --delay 10
CELL_SECONDS=20 cell "100 ms each way, scripted players" 1 --delay 100
echo "ok"
