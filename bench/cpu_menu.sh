#!/bin/bash
# SPDX-License-Identifier: Zlib
# CPU use of the game sitting in its mode menu, paced, against a bare SDL program that fills
# and flips the same window 60 times a second: both run side by side on one private Xvfb for
# SECONDS (10 by default), and the CPU time each spends in that span is read from
# /proc/<pid>/stat (user + system).
#
# The Xvfb and the CPU reading are tests/e2e/lib.sh's.
#
# usage: bench/cpu_menu.sh GAME-BINARY BARE-LOOP-BINARY [SECONDS]
#   e.g. bench/cpu_menu.sh build/tavlo build/bench/bare_loop
set -u
GAME=$(realpath "${1:?usage: $0 GAME-BINARY BARE-LOOP-BINARY [SECONDS]}")
BARE=$(realpath "${2:?usage: $0 GAME-BINARY BARE-LOOP-BINARY [SECONDS]}")
SECONDS_RUN=${3:-10}
TARGET=1.3

# The game reads Graphics/ and Sound/ from its working directory.
cd "$(dirname "$0")/.." || exit 1

source tests/e2e/lib.sh "$GAME"
e2e_start_x
export SDL_AUDIODRIVER=dummy
"$GAME" >/dev/null 2>&1 &
GAME_PID=$!
E2E_PIDS+=("$GAME_PID")
"$BARE" >/dev/null 2>&1 &
BARE_PID=$!
E2E_PIDS+=("$BARE_PID")

# Let both finish starting up (loading, the window, the first frames) before measuring.
sleep 2
g0=$(cpu_ticks "$GAME_PID")
b0=$(cpu_ticks "$BARE_PID")
t0=$(date +%s.%N)
sleep "$SECONDS_RUN"
g1=$(cpu_ticks "$GAME_PID")
b1=$(cpu_ticks "$BARE_PID")
t1=$(date +%s.%N)

awk -v g=$((g1 - g0)) -v b=$((b1 - b0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" \
    -v target="$TARGET" 'BEGIN {
    span = t1 - t0
    gp = 100 * g / hz / span
    bp = 100 * b / hz / span
    printf "%-28s %10s %8s\n", "program (paced, Xvfb)", "CPU s", "% core"
    printf "%-28s %10.2f %8.1f\n", "game in the mode menu", g / hz, gp
    printf "%-28s %10.2f %8.1f\n", "bare fill-and-flip loop", b / hz, bp
    if (b > 0) printf "%-28s %10.2f %8s   (target at most %s)\n", "game / bare", g / b, "", target
    printf "over %.1f s of wall time\n", span
}'
