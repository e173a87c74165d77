#!/bin/bash
# SPDX-License-Identifier: Zlib
# A network match at a distance, side by side with one at 0 ms: for each cell of a grid of links
# (delay each way, loss, jitter), two matches play at once under one private Xvfb, the cell's
# through the tests' impairing relay (tests/relay/udp_relay.cpp) and a second lane through the
# same relay without impairment, so that the machine's load weighs on both alike. On both sides
# of both matches a scripted player (tests/e2e/follow_ball.c) keeps its paddle on the ball its
# own screen shows; the preloaded flip_trace and net_trace shims time every present, datagram
# and mouse reading. Per cell, over SECONDS (30 by default) from the moment both matches play,
# with the second the server stands still after each point left out:
#   pace        the server's passes a second, against the 0 ms lane's (the same game at no
#               distance): 1 is full speed
#   frames/s    the client's presents a second
#   own paddle  from the client's reading of the mouse to the present that shows its paddle
#               there, median and 90th percentile, and the share of readings shown within the
#               same pass (before the next reading)
#   freeze      the longest time between two presents of the client
#   returns     the balls each scripted player returned, of those that reached it (from the
#               server's states, as the relay counts them): the client, whose returns the server
#               judges at a distance, and the server, whose paddle is judged where it plays, as
#               in a local match
#
# usage: bench/net_distance.sh BUILD-DIR [SECONDS]     (CELLS="3 7" runs only those rows)
set -u
BUILD=$(realpath "${1:?usage: $0 BUILD-DIR [SECONDS]}")
SECONDS_CELL=${2:-30}
cd "$(dirname "$0")/.." || exit 1
source tests/e2e/lib.sh "$BUILD/tavlo"
RELAY=$BUILD/tests/udp_relay
SHIMS="$BUILD/tests/libfollow_ball.so $BUILD/bench/libflip_trace.so $BUILD/bench/libnet_trace.so"
# shellcheck disable=SC2086 # the shims' paths hold no blanks
e2e_need_built "$BUILD/tavlo" "$RELAY" $SHIMS
e2e_start_x 1400x1100

# name | relay options
GRID=(
    "0 ms|"
    "10 ms|--delay 10"
    "25 ms|--delay 25"
    "50 ms|--delay 50"
    "100 ms|--delay 100"
    "25 ms + 2 % loss|--delay 25 --loss 2"
    "50 ms + 1 % loss +-5 ms|--delay 50 --loss 1 --jitter 5"
    "100 ms + 2 % loss|--delay 100 --loss 2"
)

# Starts one match of lane LANE (at offset X Y on the screen) through a relay with the given
# options: its processes' pids go to LANE_PIDS.
start_lane() {
    local lane=$1 ox=$2 oy=$3
    shift 3
    local relay_port server_port win
    relay_port=$(e2e_free_udp_port)
    server_port=$(e2e_free_udp_port)
    "$RELAY" "$relay_port" "$server_port" --seed 1 --stats "$E2E_TMP/$lane.stats" "$@" &
    LANE_PIDS+=("$!")
    E2E_PIDS+=("$!")
    for side in server client; do
        rm -f "$E2E_TMP/$lane.$side.net" "$E2E_TMP/$lane.$side.flips"
        local follow=right x=$((ox + 700)) args=(host "$server_port")
        [ "$side" = client ] && follow=left x=$ox args=(join 127.0.0.1 "$relay_port")
        NET_TRACE="$E2E_TMP/$lane.$side.net" FLIP_TRACE="$E2E_TMP/$lane.$side.flips" \
            LD_PRELOAD="$SHIMS" FOLLOW_SIDE=$follow e2e_launch "${args[@]}"
        LANE_PIDS+=("$GAME_PID")
        win=$(e2e_wait_window "$GAME_PID")
        [ -n "$win" ] && xdotool windowmove "$win" "$x" "$oy"
        [ "$side" = server ] && sleep 0.5 # bound before its client knocks
    done
}

# "passes/s frames/s in-pass-% freeze-ms paddle-median paddle-p90" of lane LANE, from FROM on
# (a time on the traces' clock, in ns).
figures() {
    local d=$E2E_TMP/snap/$1 from=$2
    # Every event in time order: the server's passes (S), the client's states (R), mouse
    # readings (P) and presents (F).
    {
        awk '$1 == "pass" {print $2, "S"}' "$d.server.net"
        awk '$1 == "pass" {print $2, "P"} $1 == "recv" {print $2, "R"}' "$d.client.net"
        awk '{print $2, "F"}' "$d.client.flips"
    } | sort -n -k1,1 >"$d.events"
    # Read twice: first the stand-stills (server passes more than 900 ms apart), then the rest.
    awk -v delays="$d.delays" -v from="$from" '
        function still(a, b,   k) {
            for (k = 1; k <= stills; k++) if (a < still_to[k] && b > still_from[k]) return 1
            return 0
        }
        NR == FNR {
            if ($2 == "R" && !t0) t0 = $1 + 2e9 > from ? $1 + 2e9 : from
            if ($2 == "S") {
                if (last && $1 - last > 900e6) { still_from[++stills] = last; still_to[stills] = $1 }
                last = $1; end = $1
            }
            next
        }
        $1 < t0 || $1 > end { next }
        $2 == "S" { passes++ }
        $2 == "P" {
            if (reading && !still(reading, $1)) unshown++
            reading = $1; readings++
        }
        $2 == "F" {
            if (!still($1, $1)) frames++
            if (shown && !still(shown, $1) && $1 - shown > freeze) freeze = $1 - shown
            shown = $1
            if (reading) { print ($1 - reading) / 1e6 > delays; reading = 0 }
        }
        END {
            for (k = 1; k <= stills; k++)
                if (still_to[k] > t0) held += still_to[k] - (still_from[k] > t0 ? still_from[k] : t0)
            span = (end - t0 - held) / 1e9
            if (span <= 0 || !readings) { print "0 0 0"; exit }
            printf "%.1f %.1f %.0f %.0f ", passes / span, frames / span,
                100 * (readings - unshown) / readings, freeze / 1e6
        }' "$d.events" "$d.events"
    sort -g "$d.delays" 2>/dev/null |
        awk '{v[NR] = $1} END {printf "%.1f %.1f\n", v[int((NR + 1) / 2)], v[int(NR * 0.9 + 0.5)]}'
}

stat() { tr ' ' '\n' <"$E2E_TMP/snap/$1.stats" | awk -F= -v k="$2" '$1 == k {print $2}'; }

printf '| %-24s | %5s | %8s | %17s | %9s | %6s | %14s | %14s |\n' "link (each way)" pace \
    frames/s "own paddle, ms" "in its pass" "freeze" "client returns" "server returns"
printf '| %s | %s | %s | %s | %s | %s | %s | %s |\n' --- ---: ---: ---: ---: ---: ---: ---:
row=0
for cell in "${GRID[@]}"; do
    row=$((row + 1))
    if [ -n "${CELLS:-}" ] && ! [[ " $CELLS " == *" $row "* ]]; then continue; fi
    name=${cell%%|*}
    read -r -a options <<<"${cell#*|}"
    LANE_PIDS=()
    start_lane cell 0 0 "${options[@]}"
    start_lane zero 0 520
    # Measured once both matches play: a copy that starts up (its fonts recoloured) holds the
    # other lane back for a moment. The newest present traced is the time now.
    sleep 3
    from=$(tail -n 1 "$E2E_TMP/zero.client.flips" | awk '{print $2}')
    sleep "$SECONDS_CELL"
    rm -rf "$E2E_TMP/snap"
    mkdir "$E2E_TMP/snap"
    for f in "$E2E_TMP"/{cell,zero}.*; do cp "$f" "$E2E_TMP/snap/"; done
    kill -KILL "${LANE_PIDS[@]}" 2>/dev/null
    wait "${LANE_PIDS[@]}" 2>/dev/null
    read -r passes frames in_pass freeze median p90 < <(figures cell "$from")
    read -r zero_passes _ < <(figures zero "$from")
    pace=$(awk -v a="$passes" -v b="$zero_passes" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    creturns="$(stat cell client_returns)/$(($(stat cell client_returns) + $(stat cell client_misses)))"
    sreturns="$(stat cell server_returns)/$(($(stat cell server_returns) + $(stat cell server_misses)))"
    printf '| %-24s | %5s | %8s | %17s | %8s%% | %3s ms | %14s | %14s |\n' "$name" "$pace" "$frames" \
        "$median, p90 $p90" "$in_pass" "$freeze" "$creturns" "$sreturns"
done
