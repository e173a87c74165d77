#!/bin/bash
# SPDX-License-Identifier: Zlib
# Every way out of a network match tells the other player: for each ending (q, the window's
# close, SIGTERM, Ctrl+C's SIGINT) on the server and on the client, with and without loss, two
# copies play through the tests' impairing relay, one side ends, and both must end with status
# 0, the other copy within 2 s. Then the quit markers are lost 1 to 6 times in a row.
# ROWS="3 7" runs only those rows. OLDER_GAME names a copy of an earlier version of the game to
# play the role OLDER_ROLE (server or client) against this one, which then keeps the lock-step.
set -u
source "$(dirname "$0")/lib.sh"
: "${UDP_RELAY:?UDP_RELAY names the udp_relay helper}"
e2e_start_x
CURRENT_GAME=$GAME

# The game for ROLE: the earlier version where it plays that role.
game_for() { [ "${OLDER_ROLE:-}" = "$1" ] && echo "${OLDER_GAME:?}" || echo "$CURRENT_GAME"; }

# play_row NAME HOW QUITTER RELAY-OPTION...: QUITTER is server or client.
play_row() {
    local name=$1 how=$2 quitter=$3
    shift 3
    local relay_port client_pid client_win
    GAME=$(game_for server) e2e_start_server
    relay_port=$(e2e_free_udp_port)
    e2e_start_relay "$relay_port" "$SERVER_PORT" "$@"
    GAME=$(game_for client) e2e_launch join 127.0.0.1 "$relay_port"
    client_pid=$GAME_PID
    client_win=$(e2e_wait_window "$client_pid") || e2e_fail "$name: the client opened no window"
    # A moment of play: states must have come through.
    for _ in $(seq 50); do
        [ "$(e2e_relay_stat s2c_out)" -gt 20 ] 2>/dev/null && break
        sleep 0.1
    done
    [ "$(e2e_relay_stat s2c_out)" -gt 20 ] 2>/dev/null || e2e_fail "$name: no play came through the relay"
    if [ "$quitter" = server ]; then
        e2e_end_match "$how" "$SERVER_PID" "$SERVER_WIN" "$client_pid" "$name"
    else
        e2e_end_match "$how" "$client_pid" "$client_win" "$SERVER_PID" "$name"
    fi
    kill "$RELAY_PID"
    wait "$RELAY_PID" 2>/dev/null
    echo "$name: the other copy ended after $E2E_OTHER_MS ms; $(e2e_relay_stat quits_dropped) markers dropped"
}

ROW=0
row() {
    ROW=$((ROW + 1))
    [ -z "${ROWS:-}" ] || [[ " $ROWS " == *" $ROW "* ]] || return 0
    play_row "$@"
}

for loss in 0 5; do
    for quitter in server client; do
        for how in q close TERM INT; do
            row "$how on the $quitter, $loss % loss" "$how" "$quitter" --loss "$loss"
        done
    done
done
for n in 1 2 3 4 5 6; do
    quitter=$([ $((n % 2)) = 1 ] && echo server || echo client)
    row "q on the $quitter, its first $n markers lost" q "$quitter" --drop-quits "$n"
done
echo "ok"
