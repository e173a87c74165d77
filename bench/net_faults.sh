#!/bin/bash
# SPDX-License-Identifier: Zlib
# Network matches over poor links: for each cell of a grid of impairments (loss, delay with and
# without jitter, duplicates, reordering, a stranger flooding the server), two copies of the game play for SECONDS (60 by
# default) under a private Xvfb, the client reaching the server through the tests' impairing
# relay. Per cell it prints whether the match survived (both copies still playing at the end,
# and both ending with status 0 after q on the client), the new states per second the client
# took, the server's passes and presents per second (the second's stand-still after each point
# left out), and the median age of the state behind the client's picture: from the server's
# send of that state to each frame the client presents.
# The games run as shipped, traced by the preloaded flip_trace and net_trace shims.
#
# usage: bench/net_faults.sh BUILD-DIR [SECONDS]     (CELLS="3 7" runs only those rows)
set -u
BUILD=$(realpath "${1:?usage: $0 BUILD-DIR [SECONDS]}")
SECONDS_CELL=${2:-60}
cd "$(dirname "$0")/.." || exit 1
source tests/e2e/lib.sh "$BUILD/tavlo"
RELAY=$BUILD/tests/udp_relay
SHIMS="$BUILD/bench/libflip_trace.so $BUILD/bench/libnet_trace.so"
# shellcheck disable=SC2086 # the shims' paths hold no blanks
e2e_need_built "$BUILD/tavlo" "$RELAY" $SHIMS
e2e_start_x

# name | relay options
GRID=(
    "no loss, 0 ms|"
    "no loss, 5 ms|--delay 5"
    "no loss, 25 ms|--delay 25"
    "no loss, 5 ms +-20 %|--delay 5 --jitter 1"
    "no loss, 25 ms +-20 %|--delay 25 --jitter 5"
    "0.1 % loss, 0 ms|--loss 0.1"
    "0.1 % loss, 25 ms|--loss 0.1 --delay 25"
    "1 % loss, 0 ms|--loss 1"
    "1 % loss, 5 ms|--loss 1 --delay 5"
    "1 % loss, 25 ms|--loss 1 --delay 25"
    "1 % loss, 25 ms +-20 %|--loss 1 --delay 25 --jitter 5"
    "5 % loss, 0 ms|--loss 5"
    "5 % loss, 5 ms|--loss 5 --delay 5"
    "5 % loss, 25 ms|--loss 5 --delay 25"
    "5 % loss, 25 ms +-20 %|--loss 5 --delay 25 --jitter 5"
    "1 % duplicates, 0 ms|--duplicate 1"
    "5 % duplicates, 5 ms|--duplicate 5 --delay 5"
    "5 % reordered, 10 ms|--reorder 5 --delay 10"
    "25 % reordered, 10 ms|--reorder 25 --delay 10"
    "5 % loss, 1 % dup., 5 % reord., 25 ms +-20 %|--loss 5 --duplicate 1 --reorder 5 --delay 25 --jitter 5"
    "no loss, 0 ms, strangers flood the server|--flood"
)

# Starts the game traced into $E2E_TMP/NAME.net and NAME.flips; pid in GAME_PID.
traced_game() {
    local name=$1
    shift
    rm -f "$E2E_TMP/$name.net" "$E2E_TMP/$name.flips"
    NET_TRACE="$E2E_TMP/$name.net" FLIP_TRACE="$E2E_TMP/$name.flips" LD_PRELOAD="$SHIMS" \
        e2e_launch "$@"
}

# The figures of one cell from the traces, as "points states/s passes/s presents/s age-ms".
# The span starts 2 s after the client's first state and ends at the last event traced. The
# second the server stands still after each point is the game's rule, not the link's doing:
# those passes (more than 900 ms from one pass to the next) are counted as points and left out,
# with their time, of the rates. The present of each point's result text stays in: it is one
# more present in the pass that scored.
figures() {
    local d=$E2E_TMP/snap
    {
        awk '{print "S", $0}' "$d/server.net" "$d/server.flips"
        awk '{print "C", $0}' "$d/client.net" "$d/client.flips"
    } | sort -s -n -k3,3 | awk -v ages="$d/ages" '
        { t = $3; text = $0; sub(/^[SC] [a-z]+ [0-9]+ ?/, "", text) }
        $1 == "S" && $2 == "send" { sent[text] = t }
        $1 == "C" && $2 == "recv" && text != "-666" && (text in sent) {
            if (!t0) t0 = t + 2e9
            shown = sent[text]
            if (t >= t0 && !(text in seen)) { seen[text] = 1; states++ }
        }
        !t0 || t < t0 { next }
        { last = t }
        $1 == "S" && $2 == "pass" {
            if (pass_at && t - pass_at > 900e6) {
                points++
                still += t - pass_at
            } else {
                passes++
            }
            pass_at = t
        }
        $1 == "S" && $2 == "flip" { presents++ }
        $1 == "C" && $2 == "flip" { print (t - shown) / 1e6 > ages }
        END {
            span = (last - t0 - still) / 1e9
            if (span <= 0) { print "- - - - -"; exit }
            printf "%d %.1f %.1f %.1f ", points, states / span, passes / span, presents / span
        }'
    sort -g "$d/ages" 2>/dev/null | awk '{v[NR] = $1} END {printf "%.0f\n", NR ? v[int((NR + 1) / 2)] : -1}'
}

printf '| %-44s | %-8s | %6s | %15s | %15s | %17s | %13s |\n' link survived points \
    "client states/s" "server passes/s" "server presents/s" "state age, ms"
printf '| %s | %s | %s | %s | %s | %s | %s |\n' --- --- ---: ---: ---: ---: ---:
row=0
for cell in "${GRID[@]}"; do
    row=$((row + 1))
    if [ -n "${CELLS:-}" ] && ! [[ " $CELLS " == *" $row "* ]]; then continue; fi
    name=${cell%%|*}
    read -r -a options <<<"${cell#*|}"
    relay_port=$(e2e_free_udp_port)
    server_port=$(e2e_free_udp_port)
    "$RELAY" "$relay_port" "$server_port" --seed "$row" "${options[@]}" &
    relay_pid=$!
    E2E_PIDS+=("$relay_pid")
    traced_game server host "$server_port"
    server_pid=$GAME_PID
    server_win=$(e2e_wait_window "$server_pid")
    traced_game client join 127.0.0.1 "$relay_port"
    client_pid=$GAME_PID
    client_win=$(e2e_wait_window "$client_pid")
    [ -n "$server_win" ] && xdotool windowmove "$server_win" 400 300
    [ -n "$client_win" ] && xdotool windowmove "$client_win" 0 0

    sleep "$SECONDS_CELL"
    survived=yes
    kill -0 "$server_pid" 2>/dev/null && kill -0 "$client_pid" 2>/dev/null || survived=no
    rm -rf "$E2E_TMP/snap"
    mkdir "$E2E_TMP/snap"
    cp "$E2E_TMP"/{server,client}.{net,flips} "$E2E_TMP/snap/" 2>/dev/null
    if [ "$survived" = yes ]; then
        e2e_focus "$client_win"
        e2e_key q
        e2e_wait_exit "$client_pid" 15
        [ "$E2E_STATUS" = 0 ] || survived="no (q: $E2E_STATUS)"
        e2e_wait_exit "$server_pid" 15
        [ "$E2E_STATUS" = 0 ] || survived="no (q: $E2E_STATUS)"
    fi
    kill -KILL "$server_pid" "$client_pid" "$relay_pid" 2>/dev/null
    wait "$server_pid" "$client_pid" "$relay_pid" 2>/dev/null
    read -r points states passes presents age < <(figures)
    printf '| %-44s | %-8s | %6s | %15s | %15s | %17s | %13s |\n' "$name" "$survived" "$points" \
        "$states" "$passes" "$presents" "$age"
done
