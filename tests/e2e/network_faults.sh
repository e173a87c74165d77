#!/bin/bash
# SPDX-License-Identifier: Zlib
# Network matches over a poor link: two copies under Xvfb play through the tests' impairing
# relay (tests/relay/udp_relay.cpp), which loses, delays, duplicates or reorders datagrams. The
# client starts first and must join once the server comes up; after CELL_SECONDS of play both
# still play (states arriving, the score moving), and q on the client ends both with status 0,
# the server within 2 s, also where the quit marker itself may be lost. At 1 % loss the client
# never waits half a second for a state (the server's own repeat after 0.1 s ends every stall
# of a loss), the second's stand-still after each point aside.
set -u
source "$(dirname "$0")/lib.sh"
: "${UDP_RELAY:?UDP_RELAY names the udp_relay helper}"
CELL_SECONDS=${CELL_SECONDS:-30}
e2e_start_x

# play_cell NAME RELAY-OPTION...
play_cell() {
    local name=$1
    shift
    local relay_port server_port client_pid server_pid client_win server_win
    relay_port=$(e2e_free_udp_port)
    server_port=$(e2e_free_udp_port)
    e2e_start_relay "$relay_port" "$server_port" "$@"

    e2e_launch join 127.0.0.1 "$relay_port"
    client_pid=$GAME_PID
    client_win=$(e2e_wait_window "$client_pid") || e2e_fail "$name: the client opened no window"
    sleep 1
    kill -0 "$client_pid" 2>/dev/null || e2e_fail "$name: the client gave up before its server came"
    e2e_launch host "$server_port"
    server_pid=$GAME_PID
    server_win=$(e2e_wait_window "$server_pid") || e2e_fail "$name: the server opened no window"
    xdotool windowmove "$server_win" 400 300
    xdotool windowmove "$client_win" 0 0

    # Half the cell to settle, then the second half must see states and points.
    sleep $((CELL_SECONDS / 2))
    local states_mid score_mid states_end score_end
    states_mid=$(e2e_relay_stat s2c_out)
    score_mid=$(e2e_relay_stat score)
    sleep $((CELL_SECONDS - CELL_SECONDS / 2))
    states_end=$(e2e_relay_stat s2c_out)
    score_end=$(e2e_relay_stat score)
    kill -0 "$server_pid" 2>/dev/null || e2e_fail "$name: the server ended during play"
    kill -0 "$client_pid" 2>/dev/null || e2e_fail "$name: the client ended during play"
    echo "$name: $(cat "$E2E_TMP/relay.stats")"
    # A lock-step round trip of 50 ms and a second's stand-still after each point still make
    # several states a second; a stalled match makes none.
    [ "$states_end" -gt $((states_mid + CELL_SECONDS)) ] ||
        e2e_fail "$name: states stopped arriving ($states_mid, then $states_end)"
    [ "$score_end" -gt "$score_mid" ] || e2e_fail "$name: the score stood still at $score_mid"
    if [ -n "${STALL_LIMIT_MS:-}" ]; then
        local stall
        stall=$(e2e_relay_stat longest_stall_ms)
        [ "$stall" -lt "$STALL_LIMIT_MS" ] ||
            e2e_fail "$name: the client waited $stall ms for a state (at most $STALL_LIMIT_MS)"
    fi

    e2e_end_match q "$client_pid" "$client_win" "$server_pid" "$name"
    kill "$RELAY_PID"
    wait "$RELAY_PID" 2>/dev/null
}

play_cell "5% loss, 25 ms delay, 20% jitter" --loss 5 --delay 25 --jitter 5
STALL_LIMIT_MS=500 play_cell "1% loss, 5 ms delay" --loss 1 --delay 5
play_cell "1% duplicates" --duplicate 1
play_cell "5% reordering, 10 ms delay" --reorder 5 --delay 10
echo "ok"
