#!/bin/bash
# SPDX-License-Identifier: Zlib
# A copy of this version against the previous version of the game, the last that knew only the
# lock-step, built from the repository's own history (skipped, status 77, where there is none,
# as in a package build; the build is kept beside the game for the next run). In either role
# the pair plays the lock-step as before: through the tests' relay at 25 ms each way the states
# come at most one per round trip (20 a second), the score moves, and q on either copy ends
# both with status 0, the other within 2 s. Then every ending of tests/e2e/network_endings.sh
# (without loss) with the earlier version in each role.
set -u
source "$(dirname "$0")/lib.sh"
: "${UDP_RELAY:?UDP_RELAY names the udp_relay helper}"
OLDER_COMMIT=4b5af37
CELL_SECONDS=${CELL_SECONDS:-10}

if ! git rev-parse --git-dir >/dev/null 2>&1 || ! git cat-file -e "$OLDER_COMMIT^{commit}" 2>/dev/null; then
    echo "no history holding the earlier version $OLDER_COMMIT: skipped"
    exit 77
fi
older=$(dirname "$(realpath "$GAME")")/older-$OLDER_COMMIT
if [ ! -x "$older/build/tavlo" ]; then
    rm -rf "$older"
    mkdir -p "$older/src"
    git archive "$OLDER_COMMIT" | tar -x -C "$older/src"
    { cmake -S "$older/src" -B "$older/build" -DTAVLO_TESTS=OFF -DTAVLO_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo && cmake --build "$older/build" --target tavlo -j"$(nproc)"; } \
        >"$E2E_TMP/older-build.log" 2>&1 || { cat "$E2E_TMP/older-build.log"; e2e_fail "the earlier version does not build"; }
fi
OLDER_GAME=$older/build/tavlo
CURRENT_GAME=$GAME
e2e_start_x

# play_older OLDER-ROLE QUITTER: QUITTER is older or current.
play_older() {
    local older_role=$1 quitter=$2 name server_game client_game relay_port
    name="the earlier version as $older_role, q on the $quitter copy"
    server_game=$CURRENT_GAME client_game=$CURRENT_GAME
    if [ "$older_role" = server ]; then server_game=$OLDER_GAME; else client_game=$OLDER_GAME; fi
    GAME=$server_game e2e_start_server
    relay_port=$(e2e_free_udp_port)
    e2e_start_relay "$relay_port" "$SERVER_PORT" --delay 25
    GAME=$client_game e2e_launch join 127.0.0.1 "$relay_port"
    local client_pid=$GAME_PID client_win
    client_win=$(e2e_wait_window "$client_pid") || e2e_fail "$name: the client opened no window"
    sleep 2
    local states_mid time_mid states_end time_end rate
    states_mid=$(e2e_relay_stat states)
    time_mid=$(e2e_relay_stat seconds)
    sleep "$CELL_SECONDS"
    states_end=$(e2e_relay_stat states)
    time_end=$(e2e_relay_stat seconds)
    echo "$name: $(cat "$E2E_TMP/relay.stats")"
    rate=$(awk -v n=$((states_end - states_mid)) -v t="$time_end" -v t0="$time_mid" \
        'BEGIN { printf "%d", n / (t - t0) }')
    [ "$rate" -ge 3 ] || e2e_fail "$name: $rate states a second"
    [ "$rate" -le 20 ] || e2e_fail "$name: $rate states a second, more than the lock-step makes"
    [ "$(e2e_relay_stat score)" -gt 0 ] || e2e_fail "$name: no point was scored"
    if { [ "$quitter" = older ] && [ "$older_role" = server ]; } ||
        { [ "$quitter" = current ] && [ "$older_role" = client ]; }; then
        e2e_end_match q "$SERVER_PID" "$SERVER_WIN" "$client_pid" "$name"
    else
        e2e_end_match q "$client_pid" "$client_win" "$SERVER_PID" "$name"
    fi
    kill "$RELAY_PID"
    wait "$RELAY_PID" 2>/dev/null
}

for older_role in server client; do
    for quitter in older current; do
        play_older "$older_role" "$quitter"
    done
done
e2e_stop_x
for older_role in server client; do
    OLDER_GAME=$OLDER_GAME OLDER_ROLE=$older_role ROWS="1 2 3 4 5 6 7 8" \
        bash "$(dirname "$0")/network_endings.sh" "$CURRENT_GAME" || e2e_fail "endings with the earlier version as $older_role"
done
echo "ok"
