#!/bin/bash
# SPDX-License-Identifier: Zlib
# Whole-game figures under a private Xvfb, each measured side by side with its floor in the same
# run, printed as one table:
#   start-up   from exec to the first presented menu frame, against bare_start (SDL's timer,
#              audio and video, the same window, one present); the median of RUNS runs each,
#              taken in turns;
#   CPU        user + system time over PLAY_SECONDS of a Regular match at Normal, against
#              bare_loop (fill and present the same window 60 times a second) running alongside;
#   pace       the median and 99th percentile of the interval between the frames of play,
#              against bare_loop's;
#   render     the cost of one play-field frame against a fill and a flip, from bench_render
#              (SDL's dummy driver, this thread's CPU time).
# Presents are stamped by the preloaded flip_trace shim and the exec by exec_stamp, both on
# CLOCK_MONOTONIC, so the game runs as shipped.
#
# usage: bench/game_perf.sh BUILD-DIR [RUNS]        (PLAY_SECONDS=20 by default)
set -u
BUILD=$(realpath "${1:?usage: $0 BUILD-DIR [RUNS]}")
RUNS=${2:-7}
PLAY_SECONDS=${PLAY_SECONDS:-20}
SHIM=$BUILD/bench/libflip_trace.so
STAMP=$BUILD/bench/exec_stamp
for f in "$BUILD/tavlo" "$SHIM" "$STAMP" "$BUILD/bench/bare_start" "$BUILD/bench/bare_loop" \
    "$BUILD/bench/bench_render"; do
    [ -e "$f" ] || { echo "$f is missing: build the benchmarks first" >&2; exit 1; }
done

# The game reads Graphics/ and Sound/ from its working directory.
cd "$(dirname "$0")/.." || exit 1
source tests/e2e/lib.sh "$BUILD/tavlo"
export SDL_AUDIODRIVER=dummy
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
e2e_start_x

# Starts a program under the shim, its presents traced into $E2E_TMP/NAME.flips and the moment
# before its exec into $E2E_TMP/NAME.exec; leaves its pid in TRACED_PID.
traced() {
    local name=$1
    shift
    rm -f "$E2E_TMP/$name.flips" "$E2E_TMP/$name.exec"
    FLIP_TRACE="$E2E_TMP/$name.flips" LD_PRELOAD="$SHIM" \
        "$STAMP" "$E2E_TMP/$name.exec" "$@" >"$E2E_TMP/game.$name.out" 2>&1 &
    TRACED_PID=$!
    E2E_PIDS+=("$TRACED_PID")
}

# Waits up to 30 s for the Nth present in a trace and prints its time since the exec, in ms.
nth_present_ms() {
    local name=$1 n=$2
    for _ in $(seq 600); do
        [ -f "$E2E_TMP/$name.flips" ] && [ "$(wc -l <"$E2E_TMP/$name.flips")" -ge "$n" ] && break
        sleep 0.05
    done
    awk -v n="$n" -v t0="$(cat "$E2E_TMP/$name.exec")" \
        'NR == n {printf "%.1f\n", ($2 - t0) / 1e6; found = 1} END {if (!found) print "nan"}' \
        "$E2E_TMP/$name.flips"
}

median() { sort -g | awk '{v[NR] = $1} END {print NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Start-up. The game presents a black screen at the end of its start-up and then its first
# menu frame: the second present is the one a player sees.
: >"$E2E_TMP/start.game"
: >"$E2E_TMP/start.bare"
for _ in $(seq "$RUNS"); do
    traced bare "$BUILD/bench/bare_start"
    nth_present_ms bare 1 >>"$E2E_TMP/start.bare"
    wait "$TRACED_PID"
    traced game "$BUILD/tavlo"
    nth_present_ms game 2 >>"$E2E_TMP/start.game"
    kill "$TRACED_PID"
    wait "$TRACED_PID" 2>/dev/null
done
start_game=$(median <"$E2E_TMP/start.game")
start_bare=$(median <"$E2E_TMP/start.bare")

presents() { wc -l <"$E2E_TMP/$1.flips"; }

# A Regular match at Normal: "Regular." then "Normal.", then the countdown. The pointer then
# rests mid-field; the points the opponent wins pause the game for a second each, as they do
# in play, and are counted.
traced game "$BUILD/tavlo"
GAME_PID=$TRACED_PID
win=$(e2e_wait_window "$GAME_PID") || e2e_fail "the game opened no window"
e2e_focus "$win"
e2e_move "$win" 280 215
e2e_click
e2e_move "$win" 280 255
e2e_click
traced bare "$BUILD/bench/bare_loop"
BARE_PID=$TRACED_PID
sleep 5
e2e_move "$win" 320 240
g0=$(cpu_ticks "$GAME_PID")
b0=$(cpu_ticks "$BARE_PID")
gl0=$(presents game)
bl0=$(presents bare)
sleep "$PLAY_SECONDS"
g1=$(cpu_ticks "$GAME_PID")
b1=$(cpu_ticks "$BARE_PID")
gl1=$(presents game)
bl1=$(presents bare)
E2E_KEEP=${E2E_KEEP:-}
sed -n "$((gl0 + 1)),${gl1}p" "$E2E_TMP/game.flips" >"$E2E_TMP/play.game"
sed -n "$((bl0 + 1)),${bl1}p" "$E2E_TMP/bare.flips" >"$E2E_TMP/play.bare"
grep -q . "$E2E_TMP/play.game" || e2e_fail "the game presented nothing during play"

# Intervals between consecutive presents in ms. A rally's end shows its message at once and stands
# still for a second: those long intervals are left out of the pace and counted as points.
STILL_MS=500
intervals() { awk 'NR > 1 {printf "%.3f\n", ($2 - t) / 1e6} {t = $2}' "$1"; }
pace() { intervals "$1" | awk -v still="$STILL_MS" '$1 < still'; }
percentile() { sort -g | awk -v p="$1" '{v[NR] = $1} END {i = int(NR * p + 0.999999); print v[i < 1 ? 1 : i]}'; }
pace_game_med=$(pace "$E2E_TMP/play.game" | median)
pace_game_p99=$(pace "$E2E_TMP/play.game" | percentile 0.99)
pace_bare_med=$(pace "$E2E_TMP/play.bare" | median)
pace_bare_p99=$(pace "$E2E_TMP/play.bare" | percentile 0.99)
points=$(intervals "$E2E_TMP/play.game" | awk -v still="$STILL_MS" '$1 >= still' | wc -l)
game_frames=$(($(grep -c '^flip' "$E2E_TMP/play.game") - points))
bare_frames=$(grep -c '^flip' "$E2E_TMP/play.bare")

# The render cost, on the dummy driver, after the windows are gone.
kill "$GAME_PID" "$BARE_PID"
"$BUILD/bench/bench_render" --benchmark_filter=BM_FrameOverFloor --benchmark_format=json \
    --benchmark_min_time=2 >"$E2E_TMP/render.json" 2>/dev/null
counter() { awk -v k="\"$1\":" '$1 == k {gsub(",", "", $2); print $2}' "$E2E_TMP/render.json"; }
frame_us=$(counter frame_us)
floor_us=$(counter floor_us)
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

awk -v sg="$start_game" -v sb="$start_bare" -v runs="$RUNS" \
    -v g=$((g1 - g0)) -v b=$((b1 - b0)) -v hz="$(getconf CLK_TCK)" -v secs="$PLAY_SECONDS" \
    -v gf="$game_frames" -v bf="$bare_frames" -v points="$points" \
    -v pgm="$pace_game_med" -v pg99="$pace_game_p99" -v pbm="$pace_bare_med" -v pb99="$pace_bare_p99" \
    -v fu="$frame_us" -v lu="$floor_us" -v l0="$load_before" -v l1="$load_after" 'BEGIN {
    row = "| %-48s | %12s | %12s | %7s | %-19s |\n"
    printf row, "figure", "game", "floor", "ratio", "target"
    printf row, "---", "---", "---", "---", "---"
    printf row, "start-up to the first menu frame (median of " runs ")", \
        sprintf("%.0f ms", sg), sprintf("%.0f ms", sb), sprintf("%.2f", sg / sb), "at most 1.5"
    printf row, "CPU over " secs " s of a Regular match", sprintf("%.1f %% core", 100 * g / hz / secs), \
        sprintf("%.1f %% core", 100 * b / hz / secs), (b ? sprintf("%.2f", g / b) : "-"), "at most 1.5"
    printf row, "CPU per presented frame", (gf ? sprintf("%.2f ms", 1000 * g / hz / gf) : "-"), \
        (bf ? sprintf("%.2f ms", 1000 * b / hz / bf) : "-"), \
        (b && gf ? sprintf("%.2f", (g / gf) / (b / bf)) : "-"), ""
    printf row, "frame interval, median", sprintf("%.2f ms", pgm), sprintf("%.2f ms", pbm), "", "16.7 ms"
    printf row, "frame interval, 99th percentile", sprintf("%.2f ms", pg99), sprintf("%.2f ms", pb99), "", \
        "within 2 ms of 16.7"
    printf row, "render one play-field frame (bench_render)", sprintf("%.1f us", fu), \
        sprintf("%.1f us", lu), (lu ? sprintf("%.2f", fu / lu) : "-"), ""
    printf "\n%d frames of play and %d points (a second'"'"'s stand-still each, left out of the pace);\n", gf, points
    printf "load average %s before, %s after.\n", l0, l1
}'
