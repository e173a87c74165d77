# SPDX-License-Identifier: Zlib
# shellcheck shell=bash disable=SC2034  # sourced; its variables are the sourcing scripts'
# Helpers for the end-to-end tests and the benchmarks that run the game: a private Xvfb, the
# real game window, XTEST input through xdotool, pictures through ImageMagick and the CPU time
# of a process. Source it, then call e2e_start_x.
#
# The scripts run from the project root (where Graphics/ and Sound/ are) and get the game
# binary as their first argument; wm_close (built beside the tests) is found through WM_CLOSE.

GAME=${1:?usage: $0 GAME-BINARY}
E2E_TMP=$(mktemp -d)
E2E_PIDS=()
XVFB_PID=
WIN_NAME="Tavlo v0.6"

# A game that outlives its test is killed outright: a polite signal is a quit to the game, and
# a copy in a network match would stay up to 3 s to tell its peer.
e2e_cleanup() {
    for pid in "${E2E_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAIL: $*"
    for f in "$E2E_TMP"/game*.out; do
        [ -f "$f" ] && { echo "--- $f"; cat "$f"; }
    done
    if [ -n "${E2E_KEEP:-}" ]; then
        import -window root "$E2E_KEEP" 2>/dev/null && echo "screenshot in $E2E_KEEP"
    fi
    exit 1
}

# Starts a private Xvfb of SIZE (default 800x600) on a display number it picks itself (no race
# with other tests) and exports DISPLAY. Without -noreset the server resets when its last client
# leaves, as the readiness check's xdpyinfo does, and a game connecting during the reset finds
# no display.
e2e_start_x() {
    rm -f "$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 "${1:-800x600}x24" -nolisten tcp -noreset 3>"$E2E_TMP/display" \
        >/dev/null 2>&1 &
    XVFB_PID=$!
    local i n
    for i in $(seq 100); do
        n=$(cat "$E2E_TMP/display" 2>/dev/null)
        if [ -n "$n" ]; then
            export DISPLAY=":$n"
            xdpyinfo >/dev/null 2>&1 && return 0
        fi
        kill -0 "$XVFB_PID" 2>/dev/null || break
        sleep 0.1
    done
    e2e_fail "no Xvfb display could be started"
}

# Starts openbox on the Xvfb of e2e_start_x and waits (up to 30 s) until it manages the screen:
# full screen needs a window manager to grant it. Skips the test (status 77) without openbox.
e2e_start_wm() {
    command -v openbox >/dev/null || { echo "SKIP: no openbox (./test.sh installs it)"; exit 77; }
    openbox --sm-disable >/dev/null 2>&1 &
    E2E_PIDS+=("$!")
    for _ in $(seq 300); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    e2e_fail "openbox did not take over the screen"
}

# Ends the Xvfb that e2e_start_x started, so that a test can start another.
e2e_stop_x() {
    kill "$XVFB_PID" 2>/dev/null
    wait "$XVFB_PID" 2>/dev/null
    XVFB_PID=
}

# The desktop icons' theme paths, below share/, one per size.
E2E_ICONS=$(for n in 32 48 64 128 256; do echo "icons/hicolor/${n}x$n/apps/tavlo.png"; done)

# Checks the desktop entry and the AppStream description installed below SHARE with their own
# tools, each where it is installed.
e2e_validate_desktop_files() {
    local share=$1
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$share/applications/tavlo.desktop" ||
            e2e_fail "desktop-file-validate finds fault with the desktop entry"
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net --pedantic "$share/metainfo/org.tavlo.tavlo.metainfo.xml" ||
            e2e_fail "appstreamcli finds fault with the AppStream description"
    fi
}

# Starts the launcher LAUNCHER, which execs the game (so the game keeps its pid), waits for its
# window and presses Esc in the mode menu, which must end the game with status 0.
e2e_play_and_quit() {
    GAME=$1
    e2e_launch
    local win
    win=$(e2e_wait_window "$GAME_PID") || e2e_fail "no window from $1"
    e2e_focus "$win"
    e2e_key Escape
    e2e_wait_exit "$GAME_PID" 10
    [ "$E2E_STATUS" = 0 ] || e2e_fail "exit status $E2E_STATUS after Esc in the menu ($1)"
}

# Ends a benchmark at once when one of the given files has not been built.
e2e_need_built() {
    local f
    for f; do
        [ -e "$f" ] || { echo "$f is missing: build the tests and benchmarks first" >&2; exit 1; }
    done
}

# A UDP port that no socket holds at the moment.
e2e_free_udp_port() {
    local port
    while :; do
        port=$((20000 + RANDOM % 40000))
        grep -qi ":$(printf '%04X' "$port") " /proc/net/udp || { echo "$port"; return; }
    done
}

# Starts the tests' impairing relay (tests/relay/udp_relay.cpp, named by UDP_RELAY) from UDP
# port LISTEN to the server's port SERVER, with its seed fixed and the given options; its pid
# is left in RELAY_PID.
e2e_start_relay() {
    local listen=$1 server=$2
    shift 2
    rm -f "$E2E_TMP/relay.stats"
    "${UDP_RELAY:?UDP_RELAY names the udp_relay helper}" "$listen" "$server" --seed 7 \
        --stats "$E2E_TMP/relay.stats" "$@" &
    RELAY_PID=$!
    E2E_PIDS+=("$RELAY_PID")
}

# One figure of the statistics line the tests' relay keeps in $E2E_TMP/relay.stats (empty while
# there is none).
e2e_relay_stat() {
    { tr ' ' '\n' <"$E2E_TMP/relay.stats"; } 2>/dev/null | awk -F= -v k="$1" '$1 == k {print $2}'
}

# Starts a network server on a free UDP port; leaves its pid in SERVER_PID, its port in
# SERVER_PORT and its window's id in SERVER_WIN. The port is free when it is chosen, but another
# program may take it before the game binds it, and the game then ends with "bind": it tries
# again on another.
e2e_start_server() {
    for _ in 1 2 3 4 5; do
        SERVER_PORT=$(e2e_free_udp_port)
        e2e_launch host "$SERVER_PORT"
        SERVER_PID=$GAME_PID
        SERVER_WIN=$(e2e_wait_window "$SERVER_PID") || SERVER_WIN=
        sleep 0.5 # the window opens before the port is bound
        if kill -0 "$SERVER_PID" 2>/dev/null; then
            [ -n "$SERVER_WIN" ] || e2e_fail "the server opened no window"
            return 0
        fi
        e2e_output "$SERVER_PID" | grep -q "^bind: " || e2e_fail "the server ended before its client came"
    done
    e2e_fail "no free port found for the server"
}

# Ends a network match on one side: HOW is q (the key), close (the window manager's close),
# TERM or INT (the signal; INT is Ctrl+C in a terminal), done to process QUITTER with window
# WIN. Then both copies must end with status 0, the OTHER one within 2 s of the ending, not by
# its give-up after 10 s; it reports how long the other took in E2E_OTHER_MS. NAME prefixes
# the messages.
e2e_end_match() {
    local how=$1 quitter=$2 win=$3 other=$4 name=$5 begun
    case $how in
    q) e2e_focus "$win" ;;
    esac
    begun=$(date +%s%N)
    case $how in
    q) xdotool key q ;;
    close) e2e_close "$win" ;;
    TERM | INT) kill -"$how" "$quitter" ;;
    esac
    e2e_expect_both_end "$quitter" "$other" "$name: $how" "$begun"
}

# Waits for the QUITTER and then the OTHER copy of a network match to end with status 0; the
# other must end within 2 s of BEGUN (date +%s%N), or within 15 s when BEGUN is not given.
e2e_expect_both_end() {
    local quitter=$1 other=$2 name=$3 begun=${4:-}
    e2e_wait_exit "$other" 15
    E2E_OTHER_MS=$((($(date +%s%N) - ${begun:-$(date +%s%N)}) / 1000000))
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$name: the other copy's exit status $E2E_STATUS"
    e2e_wait_exit "$quitter" 15
    [ "$E2E_STATUS" = 0 ] || e2e_fail "$name: the quitting copy's exit status $E2E_STATUS"
    [ -z "$begun" ] || [ "$E2E_OTHER_MS" -le 2000 ] ||
        e2e_fail "$name: the other copy took $E2E_OTHER_MS ms to end"
}

# Starts the game with the given arguments; its pid is left in GAME_PID and its console
# output in $E2E_TMP/game.<pid>.out.
# The subshell names the file after its own pid, which exec hands on to the game: a rename
# after the launch could run before the redirection had made the file.
# shellcheck disable=SC2120 # the game's arguments, which lib.sh's own callers do not give
e2e_launch() {
    (SDL_AUDIODRIVER=dummy exec "$GAME" "$@" >"$E2E_TMP/game.$BASHPID.out" 2>&1) &
    GAME_PID=$!
    E2E_PIDS+=("$GAME_PID")
}

# The console output of a game process so far.
e2e_output() { cat "$E2E_TMP/game.$1.out" 2>/dev/null; }

# Waits (up to 30 s: start-up is slow on a busy machine) for the window of the game process PID
# and prints its id.
e2e_wait_window() {
    local pid=$1 i id
    for i in $(seq 300); do
        id=$(xdotool search --all --pid "$pid" --name "^$WIN_NAME\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# The window's top-left corner on the screen, as "X Y".
e2e_origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        END {print x, y}'
}

# Gives the window the keyboard focus, so that XTEST keys reach it.
e2e_focus() { xdotool windowfocus "$1" 2>/dev/null; sleep 0.2; }

e2e_key() { xdotool key "$@"; sleep 0.3; }

# Moves the pointer to (X, Y) inside window WIN.
e2e_move() {
    local o
    read -r -a o < <(e2e_origin "$1")
    xdotool mousemove $((o[0] + $2)) $((o[1] + $3))
    sleep 0.3
}

e2e_click() { xdotool click 1; sleep 0.3; }

# Saves a picture of window WIN.
e2e_shot() { import -window "$1" "$2"; }

# How many pixels of the W x H box at (X, Y) in window WIN are not black.
e2e_lit() {
    local o
    read -r -a o < <(e2e_origin "$1")
    import -window root -depth 8 -crop "$4x$5+$((o[0] + $2))+$((o[1] + $3))" txt:- 2>/dev/null |
        grep -v '^#' | grep -cv '#000000'
}

# Asks window WIN to close, as a window manager's close button does.
e2e_close() { "${WM_CLOSE:?WM_CLOSE names the wm_close helper}" "$1"; }

# Waits up to SECONDS for process PID (a child of this shell) to end; leaves its exit status
# in E2E_STATUS ("timeout" if it is still running). Call it directly, not in $(...).
e2e_wait_exit() {
    local pid=$1 secs=$2 state
    for _ in $(seq $((secs * 10))); do
        # Read without a fork, so that the moment of the end is seen within the 0.1 s.
        state=
        read -r _ _ state _ 2>/dev/null <"/proc/$pid/stat"
        if [ -z "$state" ] || [ "$state" = Z ]; then
            wait "$pid"
            E2E_STATUS=$?
            return 0
        fi
        sleep 0.1
    done
    E2E_STATUS=timeout
}

# utime + stime of process PID in clock ticks. The fields are counted after the ")" that ends
# the command name, which may itself hold blanks.
cpu_ticks() {
    local stat
    stat=$(cat "/proc/$1/stat" 2>/dev/null) || e2e_fail "process $1 has ended"
    stat=${stat##*) }
    awk '{print $12 + $13}' <<<"$stat"
}
