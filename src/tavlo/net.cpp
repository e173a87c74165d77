// SPDX-License-Identifier: Zlib
// Network play: the command-line roles, the one UDP socket, quitting, the exchange of paddle
// and state datagrams, and the waits for the peer. No pass waits here: a wait is a screen of its
// own, which the main loop rests through (below). Only the quitting side's stay after the main
// loop (net_finish) waits where it stands, with the window already closed.
//
// The exchange adapts to the peer. Every datagram this copy sends announces it behind its text
// (netproto.h). As long as the peer's datagrams announce nothing, the peer may be a copy of the
// game that knows only the lock-step, and the exchange is the lock-step: one step per new 10 ms
// tick, the client's paddle up and the server's state down in turn, each side waiting for the
// other. Once the peer's newest datagram announces it, nobody waits: the server runs the match
// at its own pace and sends a numbered state on every pass, the client sends its paddle on
// every pass and shows the newest state it has, and a lost, late or repeated datagram costs
// only its own step. A datagram without the announcement puts the exchange back in lock-step.
//
// However a match ends on one side, the other is told with the quit marker: q and Esc, the
// window's close, SIGTERM and Ctrl+C (SDL turns both signals into a quit event) send it and
// stay a moment to make sure it arrived; a failure sends it once on the way out. Only the
// give-up sends nothing, since its peer is gone. A side that receives the marker answers it once,
// so the quitting side knows at once that it was heard.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game.h"

void diep(const char *label) {
    perror(label);
    net_last_marker();
    exit(1);
}

// Once the peer is known the socket takes datagrams from it alone: the kernel drops every
// stranger's, which would otherwise cost a read each.
static void connect_peer() {
    if (connect(s, reinterpret_cast<sockaddr *>(&si_other), static_cast<socklen_t>(slen)) == -1)
        diep("connect()");
}

static void open_socket() {
    if ((s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP)) == -1) diep("socket");
}

void start_server() {
    open_socket();
    memset(&si_me, 0, sizeof si_me);
    si_me.sin_family = AF_INET;
    si_me.sin_port = htons(static_cast<uint16_t>(PORT));
    si_me.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(s, reinterpret_cast<sockaddr *>(&si_me), sizeof si_me) == -1) diep("bind");
}

void connect_server() {
    open_socket();
    memset(&si_other, 0, sizeof si_other);
    si_other.sin_family = AF_INET;
    si_other.sin_port = htons(static_cast<uint16_t>(PORT));
    if (inet_aton(SRV_IP, &si_other.sin_addr) == 0) {
        fputs("inet_aton() failed\n", stderr);
        exit(1);
    }
    connect_peer();
}

// A connected socket reports a peer's closed port ("connection refused", from an ICMP message)
// on its next send or receive, which then does nothing else. Such a message can be forged or
// late, and a copy that quit may just have closed: the datagram goes out again, and only the
// give-up decides that the peer is gone.
static bool send_once() {
    return sendto(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&si_other),
                  static_cast<socklen_t>(slen)) != -1;
}

static void send_buf() {
    if (send_once()) return;
    if (errno == ECONNREFUSED && send_once()) return;
    if (errno != ECONNREFUSED) diep("sendto()");
}

// Whether the socket is connected to the peer: from the moment the peer is known.
static bool peer_known() {
    sockaddr_in peer;
    socklen_t len = sizeof peer;
    return s >= 0 && getpeername(s, reinterpret_cast<sockaddr *>(&peer), &len) == 0;
}

// What this side announces behind its text: the server the number of its newest state, the
// client the step its picture showed, the newest state moved on by the passes since.
static void announce() {
    const bool from_server = role == ROLE_SERVER;
    put_announcement(buf, sizeof buf, from_server,
                     from_server ? state_no : state_no + static_cast<uint32_t>(extrapolated));
}

static void put_number(int value) {
    snprintf(buf, sizeof buf, "%d", value);
    announce();
}

void net_last_marker() {
    if (!peer_known()) return;
    put_number(QUIT_MARKER);
    send_once(); // the game is ending anyway: a failure changes nothing
}

static void send_number(int value) {
    put_number(value);
    send_buf();
}

[[noreturn]] static void peer_lost() {
    fprintf(stderr, "recvfrom(): no datagram from the other player for %g seconds\n",
            net_timeout_ms / 1000.0);
    exit(1);
}

// One waiting datagram: a peer's goes into buf and its length is returned; a stranger's (one
// queued before the socket was connected) is dropped (-1) before it touches buf, whose tail
// goes out again with the next send. A "connection refused" is dropped too (see send_buf).
static ssize_t take_datagram() {
    char data[sizeof buf];
    sockaddr_in from;
    socklen_t from_len = sizeof from;
    ssize_t got = recvfrom(s, data, sizeof data, 0, reinterpret_cast<sockaddr *>(&from), &from_len);
    if (got == -1 && errno == ECONNREFUSED) return -1;
    if (got == -1) diep("recvfrom()");
    if (from.sin_family != si_other.sin_family || from.sin_port != si_other.sin_port ||
        from.sin_addr.s_addr != si_other.sin_addr.s_addr)
        return -1;
    memcpy(buf, data, static_cast<size_t>(got));
    heard_ms = game_ms();
    return got;
}

static bool datagram_waiting() {
    pollfd ready = {s, POLLIN, 0};
    return poll(&ready, 1, 0) > 0;
}

// The peer's next datagram that is already waiting, into buf: its length, or -1 when none is.
static ssize_t next_waiting() {
    while (datagram_waiting()) {
        const ssize_t got = take_datagram();
        if (got >= 0) return got;
    }
    return -1;
}

// A datagram queued behind the one just taken makes it old news: repeats, duplicates and late
// datagrams would otherwise stay queued and keep this side a step behind for good. The newest
// is kept, but a quit marker is never passed over.
static size_t newest_from_peer(size_t len) {
    for (ssize_t got; !is_quit_marker(buf, len) && (got = next_waiting()) >= 0;)
        len = static_cast<size_t>(got);
    return len;
}

static StateFields current_fields() {
    return {{x[0], x[1]}, {y[0], y[1]}, {xs[0], xs[1]}, {ys[0], ys[1]}, scoree, scorep};
}

// Every state sent carries the next number, repeats included.
static void send_state() {
    format_state(buf, sizeof buf, j, current_fields());
    state_no++;
    announce();
    send_buf();
}

// What the peer waits for after a loss either way: the server's state, the client's paddle.
static void send_again() {
    if (role == ROLE_SERVER)
        send_state();
    else
        send_number(j);
}

// The window's close button, SIGTERM and Ctrl+C all arrive as a quit event.
static bool quit_requested() {
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK) > 0;
}

// --- Waits for the peer ---
//
// Where the lock-step needs the peer's datagram before it can go on and the datagram has not
// come yet, this side waits for it as a screen of its own (SCREEN_NET_WAIT): the pass stops
// there, the picture on display stays, and the main loop rests between the wait's looks. A look
// takes the datagram, or a quit event (the main loop reads no event meanwhile: the others stay
// queued), sends this side's own datagram again when the answer is overdue, and gives up a peer
// silent for net_timeout_ms instead of freezing the game. Strangers' datagrams do not move the
// deadline, so their stream cannot keep this copy waiting for ever. The server's first wait,
// for its client, has neither: the server may well be started long before its client.

// How often a wait for the peer looks for a quit event.
const int QUIT_LOOK_MS = 100;

static void begin_wait(int what) {
    net_wait = what;
    shown_under = shown;
    shown = SCREEN_NET_WAIT;
}

// The datagram this side waits for, if it has come already: its length goes into answer_len.
// Otherwise the wait for it begins, with its first repeat due when an answer would be overdue.
static bool answer_now(int what) {
    const ssize_t got = next_waiting();
    if (got >= 0) {
        answer_len = static_cast<int>(newest_from_peer(static_cast<size_t>(got)));
        return true;
    }
    const long long now = game_ms();
    wait_deadline = now + net_timeout_ms;
    wait_repeats = 0;
    wait_repeat_at = now + repeat_after_ms(role == ROLE_CLIENT, got_state, wait_repeats);
    begin_wait(what);
    return false;
}

// The datagram the wait ended with, taken: its length, or -1 when a quit event ended it.
static ssize_t take_answer() {
    const ssize_t len = answer_len;
    answer_len = -1;
    return len;
}

// A look that found neither datagram nor quit event: the silent peer is given up, or this side's
// datagram goes again when it is due.
static void keep_waiting() {
    const long long now = game_ms();
    if (now >= wait_deadline) peer_lost();
    if (now < wait_repeat_at) return;
    send_again();
    wait_repeats++;
    wait_repeat_at = now + repeat_after_ms(role == ROLE_CLIENT, got_state, wait_repeats);
}

void rest_for_peer() {
    long long wait = QUIT_LOOK_MS;
    if (net_wait != WAIT_CLIENT) {
        const long long due =
            (wait_repeat_at < wait_deadline ? wait_repeat_at : wait_deadline) - game_ms();
        if (due < wait) wait = due > 0 ? due : 0;
    }
    if (wait_readable(s, wait) == -1 && errno != EINTR) diep("recvfrom()");
}

// A port the player did not mean would only fail later, or reach someone else's program, so a
// bad one ends the game before any socket is opened.
static int port_arg(const char *text) {
    int port = parse_port(text);
    if (port == 0) {
        fprintf(stderr,
                "Bad port \"%s\": give a number from 1 to 65535 (a larger number is cut to its "
                "low 16 bits, which must not be 0)\n",
                text);
        exit(1);
    }
    return port;
}

int role_for_args(int argc) {
    switch (argc - 1) {
    case 2:
        return ROLE_SERVER;
    case 3:
        return ROLE_CLIENT;
    default:
        return ROLE_NONE;
    }
}

void net_setup(int argc, char **argv, MainVars &m) {
    role = role_for_args(argc);
    if (role == ROLE_SERVER) {
        PORT = port_arg(argv[2]);
        start_server();
        begin_wait(WAIT_CLIENT); // the match starts when the client makes itself known
    } else if (role == ROLE_CLIENT) {
        SRV_IP = argv[2];
        PORT = port_arg(argv[3]);
        xs[0] = 0; // no extrapolation before the first state arrives
        connect_server();
        send_number(j);
        start_match(m, MODE_NETWORK, START_NETWORK);
    }
}

// The end of the network match on this side: the socket goes (s < 0 marks it closed, so no
// datagram goes out or comes in again) and the loop ends after this pass.
static void close_socket(MainVars &m) {
    close(s);
    s = -1;
    m.done = 1;
}

// The peer's marker: answered once, so that a peer still waiting for its marker to be heard
// stops at once. A marker forged from the peer's address ends this side as before, and the
// answer now ends the real peer too instead of leaving it to its give-up.
static void peer_quit(MainVars &m) {
    send_number(QUIT_MARKER);
    close_socket(m);
}

// The marker goes out and the loop ends after this pass; the socket stays for net_finish's
// linger. Whatever the peer sent before the marker reached it is answered by the marker
// already; a client that has sent its paddle has one state still to come, unless it is queued
// here. A queued marker means the peer has quit too: nobody is left to answer.
static void quit_and_stay(MainVars &m) {
    send_number(QUIT_MARKER);
    bool queued = false;
    for (ssize_t got; (got = next_waiting()) >= 0;) {
        if (is_quit_marker(buf, static_cast<size_t>(got))) {
            close_socket(m);
            return;
        }
        queued = true;
    }
    owed = role == ROLE_CLIENT && sr == 1 && !queued && !peer_current;
    quitting = 1;
    m.done = 1;
}

// The quit of a server that owed the client a receive, once the owed datagram came (answer_len),
// or a quit event came while it was overdue: the player who quits again leaves at once.
static void quit_owing(MainVars &m) {
    const ssize_t len = take_answer();
    if (len >= 0 && is_quit_marker(buf, static_cast<size_t>(len)))
        peer_quit(m); // the client has quit too: the marker is all it needs
    else
        quit_and_stay(m);
    if (quit_bye) farewell();
}

void net_quit(MainVars &m, bool bye) {
    // Esc and q in the same pass: the marker has gone already.
    if (s >= 0 && !quitting && role == ROLE_SERVER && sr == 0 && !peer_current) {
        // In lock-step the server owes the client a receive; taking it keeps the marker where the
        // client expects its next state.
        quit_bye = bye;
        if (answer_now(WAIT_OWED)) quit_owing(m);
        return;
    }
    if (s >= 0 && !quitting) quit_and_stay(m);
    if (bye) farewell();
}

// The quitting side's stay: the marker goes again on its own timer and for each datagram the
// peer sends once it should have had it, until the peer's marker comes or the time is up.
static void stay_for_the_answer() {
    const long long begun = game_ms();
    const long long until = begun + QUIT_LINGER_MS;
    const int timer_repeats = sizeof QUIT_REPEAT_AT_MS / sizeof QUIT_REPEAT_AT_MS[0];
    int sent = 0; // of the timer's repeats
    for (long long now; (now = game_ms()) < until;) {
        // What has come is read first: the answer may be there already.
        const long long repeat_at = sent < timer_repeats ? begun + QUIT_REPEAT_AT_MS[sent] : until;
        int n = wait_readable(s, repeat_at > now ? repeat_at - now : 0);
        if (n == -1 && errno != EINTR) diep("recvfrom()");
        if (n == 0 && sent < timer_repeats && game_ms() >= repeat_at) {
            send_number(QUIT_MARKER);
            sent++;
        }
        if (n <= 0) continue;
        ssize_t got = take_datagram();
        if (got < 0) continue;
        if (is_quit_marker(buf, static_cast<size_t>(got))) break;
        if (owed)
            owed = 0;
        else
            send_number(QUIT_MARKER); // the marker was lost
    }
    close(s);
    s = -1;
}

void net_finish() {
    if (s < 0 || !quitting) return;
    // The player is done: the window goes now, while the socket stays a moment in case the
    // marker was lost.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    stay_for_the_answer();
}

static void store_fields(const StateFields &f) {
    for (int i = 0; i < 2; i++) {
        x[i] = f.x[i];
        y[i] = f.y[i];
        xs[i] = f.xs[i];
        ys[i] = f.ys[i];
    }
    scoree = f.scoree;
    scorep = f.scorep;
}

// The client's reading of a state datagram of len bytes in buf; returns whether it was a state
// (not the server's marker, which ends the match here).
static bool take_state_text(MainVars &m, size_t len) {
    StateFields f = current_fields();
    const int quit = read_state(buf, len, ej[0], f);
    store_fields(f);
    got_state = 1;
    if (quit) peer_quit(m);
    return !quit;
}

// --- The server's judgement of the client's returns ---
//
// Between two copies that play unlocked, the client's paddle reaches the server a round trip
// after the client saw the state it placed it by: judged on arrival, a client whose paddle
// covers the ball on its own screen would be scored against. So the server judges the
// client's side as a game on one machine judges its player, one step after the picture the
// player saw: the sub-steps that follow the state numbered n are tested against the paddle the
// client placed while its picture showed state n (or, where that datagram was lost, the last
// one before it). A ball that passes the client's paddle is not scored until the server has
// heard the client's paddle for every step it took to get out, and then it is the server's
// point or, if the paddle covered it on one of those sub-steps, it leaves that paddle as any
// return does, from where it was hit, at the moment the server learns of it. The server looks
// back CLIENT_LOOKBACK_STEPS at most (a third of a second): past that it judges with the newest
// paddle it has, so a slow link gives the client no more time than that, and holds the
// server's point back no longer.
const uint32_t CLIENT_LOOKBACK_STEPS = 20;

// A paddle datagram of a client that plays unlocked: its position, kept by the tag of the
// picture it was placed by. A tag of a state not yet sent, or older than the memory, is no
// picture the client can have seen.
static void note_tag(uint32_t tag) {
    if (is_newer(tag, state_no) || state_no - tag >= static_cast<uint32_t>(RETURN_HISTORY)) return;
    clamp_positions(); // judged on the field, as the paddle is drawn
    client_paddles[tag % RETURN_HISTORY] = {tag, ej[0], 1};
    if (!tag_heard || is_newer(tag, newest_tag)) newest_tag = tag;
    tag_heard = 1;
}

// What the server reads behind a paddle datagram (len bytes in buf) in lock-step: the moment a
// client announces that it plays unlocked, the balls past its paddle are judged from the next
// step on.
static void note_paddle(size_t len) {
    uint32_t tag = 0;
    if (!read_announcement(buf, len, false, tag)) return;
    if (!peer_current) judged[0] = judged[1] = state_no;
    peer_current = 1;
    note_tag(tag);
}

// The paddle the client had placed while its picture showed step.
static float paddle_at(uint32_t step) {
    for (uint32_t k = 0; k < static_cast<uint32_t>(RETURN_HISTORY); k++) {
        const TaggedPaddle &p = client_paddles[(step - k) % RETURN_HISTORY];
        if (p.valid && p.tag == step - k) return p.pos;
    }
    return ej[0];
}

// Whether ball i reached the client's paddle line in this step: where a paddle right on it
// would return it, or already out.
static bool at_client_line(const StepRecord &r, int i) {
    for (int sub = 0; sub < r.substeps; sub++) {
        const float bx = r.x[sub][i], by = r.y[sub][i];
        if (side_paddle_hit(20, static_cast<int>(by) + 5, bx, by) ||
            rally_result(MODE_NETWORK, bx, by) == 1)
            return true;
    }
    return false;
}

// Ball i's sub-steps of one step against the paddle at pos: returns whether the rally changed
// (the ball returned, or out for the server's point).
static bool judge_step(const StepRecord &r, int i, float pos) {
    const int line = static_cast<int>(pos);
    for (int sub = 0; sub < r.substeps; sub++) {
        if (side_paddle_hit(20, line, r.x[sub][i], r.y[sub][i])) {
            x[i] = r.x[sub][i];
            y[i] = r.y[sub][i];
            xs[i] = r.xs[sub][i];
            ys[i] = r.ys[sub][i];
            ReturnBall(i, 20, line);
            judged[i] = state_no;
            return true;
        }
        if (rally_result(MODE_NETWORK, r.x[sub][i], r.y[sub][i]) == 1) {
            win(1);
            return true;
        }
    }
    return false;
}

static void judge_returns() {
    const int rally = scorep + scoree;
    for (int i = 0; i < 2; i++) {
        if (state_no - judged[i] > static_cast<uint32_t>(RETURN_HISTORY))
            judged[i] = state_no - RETURN_HISTORY;
        while (judged[i] != state_no) {
            const uint32_t step = judged[i] + 1;
            const StepRecord &r = steps_seen[step % RETURN_HISTORY];
            if (r.number == step && r.rally == rally && at_client_line(r, i)) {
                const bool heard = tag_heard && !is_newer(step, newest_tag);
                if (!heard && state_no - step < CLIENT_LOOKBACK_STEPS) break;
                if (judge_step(r, i, heard ? paddle_at(step) : ej[0])) return;
            }
            judged[i] = step;
        }
    }
}

// --- The exchange ---

// The receiving half of the lock-step's exchange, with the peer's datagram (answer_len bytes in
// buf): the client's paddle on the server, the server's state on the client. Returns whether a
// new state came in.
static bool take_received(MainVars &m) {
    const size_t len = static_cast<size_t>(take_answer());
    bool new_state = false;
    if (role == ROLE_SERVER) {
        if (read_paddle(buf, len, ej[0]))
            peer_quit(m);
        else
            note_paddle(len);
    } else {
        new_state = take_state_text(m, len);
        uint32_t n = 0;
        if (new_state && read_announcement(buf, len, true, n)) {
            peer_current = 1;
            state_no = n;
            extrapolated = 0;
            state_dropped = 0;
        }
    }
    sr = !sr;
    return new_state;
}

// sr 0: the client's paddle comes up; sr 1: the server's state goes down. Returns whether a
// new state came in. A datagram still to come begins the wait for it instead, and the step goes
// on once it is over.
static bool exchange(MainVars &m) {
    const bool receives = (role == ROLE_SERVER) == (sr == 0);
    if (receives) return answer_now(WAIT_STEP) && take_received(m);
    if (role == ROLE_SERVER)
        send_state();
    else
        send_number(j);
    sr = !sr;
    return false;
}

// Between states the client moves the balls on so that they do not stand still; a zero x speed
// of ball 0 stops both, as it does before the first state arrives.
static void extrapolate() {
    x[0] += xs[0];
    x[1] += xs[1];
    y[0] += ys[0];
    y[1] += ys[1];
}

// The field is this side's picture only while its play runs: its own pause screen or countdown
// stays up alone, instead of alternating with the field on every pass.
static bool field_shown() {
    return shown == SCREEN_PLAY;
}

// A datagram without the announcement: the peer may be a copy that knows only the lock-step,
// which answers each datagram with one and never drops one. The lock-step takes over where
// this datagram leaves it: the server has had a paddle and owes a state, the client has had a
// state and owes its paddle.
static void lock_step_again() {
    peer_current = 0;
    sr = role == ROLE_SERVER ? 1 : 0;
    timern = timern2;
}

// In unlocked play silence is no wait: the peer is given up after net_timeout_ms all the same.
static void check_silence() {
    if (game_ms() - heard_ms >= net_timeout_ms) peer_lost();
}

// The state for the step this pass simulates, and the record its sub-steps go into.
static void send_step_state() {
    send_state();
    steps_seen[state_no % RETURN_HISTORY] =
        StepRecord{state_no, scorep + scoree, 0, {}, {}, {}, {}};
}

// One pass of the server in unlocked play: every paddle that came, the judgement of the
// client's side, then the state (numbered) for the step this pass simulates. Its picture is the
// simulation's frame or the screen of the pass.
static void server_unlocked(MainVars &m) {
    for (ssize_t got; (got = next_waiting()) >= 0;) {
        const size_t len = static_cast<size_t>(got);
        if (read_paddle(buf, len, ej[0])) {
            peer_quit(m);
            return;
        }
        uint32_t tag = 0;
        if (!read_announcement(buf, len, false, tag)) {
            lock_step_again();
            return;
        }
        note_tag(tag);
    }
    check_silence();
    judge_returns();
    if (timed_screen()) {
        state_due = 1; // the point stands still first, as every point does
        return;
    }
    send_step_state();
}

// One pass of the client in unlocked play: its paddle goes up with the step its picture showed,
// then it takes the newest of the states that came and draws. Without a new state the balls
// move on, for a few passes at most: longer, the server is standing still (after a point, or
// for a message) rather than losing datagrams.
const int EXTRAPOLATE_PASSES = 6;

static bool client_unlocked(MainVars &m) {
    send_number(j);
    bool new_state = false;
    for (ssize_t got; (got = next_waiting()) >= 0;) {
        const size_t len = static_cast<size_t>(got);
        uint32_t n = 0;
        const bool announced = read_announcement(buf, len, true, n);
        if (announced && !is_quit_marker(buf, len) && !take_state(n, state_no, state_dropped)) {
            state_dropped = 1;
            continue;
        }
        if (!take_state_text(m, len)) break; // the server's marker: the pass runs on as usual
        if (!announced) {
            lock_step_again();
            return field_shown();
        }
        state_no = n;
        state_dropped = 0;
        extrapolated = 0;
        new_state = true;
    }
    if (s >= 0) check_silence();
    if (!new_state && xs[0] != 0 && extrapolated < EXTRAPOLATE_PASSES) {
        extrapolate();
        extrapolated++;
    }
    return field_shown();
}

bool network_step(MainVars &m, bool simulates) {
    if (s < 0 || quitting) return false;
    if (state_due) {
        state_due = 0;
        send_step_state();
        return false;
    }
    if (peer_current) {
        if (role == ROLE_CLIENT) return client_unlocked(m);
        server_unlocked(m);
        return false;
    }
    const int tick = timern2;
    // A wait that this pass stood in ended with the peer's datagram: the step goes on with it.
    bool stepped = answer_len >= 0;
    bool new_state = false;
    if (stepped) {
        new_state = take_received(m);
    } else if (tick != timern) {
        // However many ticks have passed, one step: the lock-step never makes ticks up.
        timern = tick;
        stepped = true;
        new_state = exchange(m);
        if (shown == SCREEN_NET_WAIT) return false;
    }
    // A pass that runs the simulation shows its own frame.
    if (role == ROLE_SERVER) return !simulates && field_shown();
    if (!new_state && xs[0] != 0) {
        extrapolate();
        return field_shown();
    }
    return stepped && field_shown();
}

// --- The end of a wait ---

// A quit event that came while this side waited for its peer: the window's close as the main
// loop would have taken it.
static void quit_while_waiting(MainVars &m) {
    quit_and_stay(m);
    farewell();
}

// A look of the server's first wait: the client's datagram starts the match, whose first
// exchange step comes with the next tick; a quit event ends the game with the farewell. The
// datagram's text is not read, but what rides behind it says whether the client plays unlocked.
static bool client_came(MainVars &m) {
    if (!datagram_waiting()) {
        if (!quit_requested()) return false;
        shown = shown_under;
        farewell();
        return true;
    }
    shown = shown_under;
    socklen_t from_len = sizeof si_other;
    const ssize_t got =
        recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&si_other), &from_len);
    if (got == -1) diep("recvfrom()");
    connect_peer();
    uint32_t tag = 0;
    peer_current = read_announcement(buf, static_cast<size_t>(got), false, tag);
    heard_ms = game_ms();
    judged[0] = judged[1] = state_no;
    start_match(m, MODE_NETWORK, START_NETWORK);
    timern = timern2;
    return true;
}

bool peer_wait_over(MainVars &m) {
    if (net_wait == WAIT_CLIENT) return client_came(m);
    const ssize_t got = next_waiting();
    if (got < 0 && !quit_requested()) {
        keep_waiting();
        return false;
    }
    shown = shown_under;
    answer_len = got < 0 ? -1 : static_cast<int>(newest_from_peer(static_cast<size_t>(got)));
    if (net_wait == WAIT_OWED)
        quit_owing(m);
    else if (got < 0)
        quit_while_waiting(m);
    return true;
}
