// Network play: the command-line roles, the one UDP socket, quitting, and the lock-step exchange
// of paddle and state datagrams, one step per new 10 ms tick.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game.h"

int net_timeout_ms = 10000;

void diep(const char *label) {
    perror(label);
    exit(1);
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
}

static void send_buf() {
    if (sendto(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&si_other),
               static_cast<socklen_t>(slen)) == -1)
        diep("sendto()");
}

static void send_number(int value) {
    snprintf(buf, sizeof buf, "%d", value);
    send_buf();
}

[[noreturn]] static void peer_lost() {
    fprintf(stderr, "recvfrom(): no datagram from the other player for %g seconds\n",
            net_timeout_ms / 1000.0);
    exit(1);
}

// The next datagram from the peer into buf; returns its length. Anyone else's datagrams are
// dropped without moving the deadline, so a stranger's stream cannot keep this copy waiting
// for ever, and a peer that has gone silent ends the game instead of freezing it.
static size_t receive_from_peer() {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(net_timeout_ms);
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) peer_lost();
        pollfd ready = {s, POLLIN, 0};
        int n = poll(&ready, 1, static_cast<int>(left.count()));
        if (n == -1 && errno != EINTR) diep("recvfrom()");
        if (n <= 0) continue;

        // A stranger's bytes never reach buf, whose tail goes out again with the next send.
        char data[sizeof buf];
        sockaddr_in from;
        socklen_t from_len = sizeof from;
        ssize_t got =
            recvfrom(s, data, sizeof data, 0, reinterpret_cast<sockaddr *>(&from), &from_len);
        if (got == -1) diep("recvfrom()");
        if (from.sin_family == si_other.sin_family && from.sin_port == si_other.sin_port &&
            from.sin_addr.s_addr == si_other.sin_addr.s_addr) {
            memcpy(buf, data, static_cast<size_t>(got));
            return static_cast<size_t>(got);
        }
    }
}

// The window's close button and Ctrl+C both arrive as a quit event.
static bool quit_requested() {
    SDL_PumpEvents();
    SDL_Event event;
    return SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_QUITMASK) > 0;
}

// The client makes itself known with its first datagram, whose text nobody reads. This wait
// has no time-out: the server may well be started long before its client. It handles no
// input, but a player who gives up waiting can still close the window or press Ctrl+C.
static void await_client() {
    for (;;) {
        pollfd ready = {s, POLLIN, 0};
        int n = poll(&ready, 1, 200);
        if (n == -1 && errno != EINTR) diep("recvfrom()");
        if (n > 0) break;
        if (quit_requested()) {
            farewell();
            exit(0);
        }
    }
    socklen_t from_len = sizeof si_other;
    if (recvfrom(s, buf, sizeof buf, 0, reinterpret_cast<sockaddr *>(&si_other), &from_len) == -1)
        diep("recvfrom()");
}

// A port the player did not mean would only fail later, or reach someone else's program, so a
// bad one ends the game before any socket is opened.
static int port_arg(const char *text) {
    int port = parse_port(text);
    if (port == 0) {
        fprintf(stderr, "Bad port \"%s\": give a number from 1 to 65535\n", text);
        exit(1);
    }
    return port;
}

// A network match starts at once: no menu and no countdown.
static void begin_match(MainVars &m) {
    m.running = 1;
    playing = 1;
    mode = MODE_NETWORK;
    m.choice = 1;
    m.level_menu = 0;
}

void net_setup(int argc, char **argv, MainVars &m) {
    server = role_for_args(argc);
    if (server == ROLE_SERVER) {
        PORT = port_arg(argv[2]);
        start_server();
        await_client();
        begin_match(m);
        init(j);
    } else if (server == ROLE_CLIENT) {
        SRV_IP = argv[2];
        PORT = port_arg(argv[3]);
        xs[0] = 0; // no extrapolation before the first state arrives
        connect_server();
        send_number(j);
        begin_match(m);
    }
}

// The end of the network match on this side: the socket goes (s < 0 marks it closed, so no
// datagram goes out or comes in again) and the loop ends after this pass.
static void close_socket(MainVars &m) {
    close(s);
    s = -1;
    m.done = 1;
}

void net_quit(MainVars &m) {
    if (s < 0) return; // Esc and q in the same pass: the marker has gone already
    // The server owes the client a receive when sr is 0; taking it keeps the marker where the
    // client expects its next state.
    if (server == ROLE_SERVER && sr == 0) receive_from_peer();
    send_number(QUIT_MARKER);
    close_socket(m);
}

static StateFields current_fields() {
    return {{x[0], x[1]}, {y[0], y[1]}, {xs[0], xs[1]}, {ys[0], ys[1]}, scoree, scorep};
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

// sr 0: the client's paddle comes up; sr 1: the server's state goes down.
static void exchange(MainVars &m) {
    if (server == ROLE_SERVER && sr == 0) {
        size_t len = receive_from_peer();
        if (read_paddle(buf, len, ej[0])) close_socket(m);
    } else if (server == ROLE_SERVER) {
        format_state(buf, sizeof buf, j, current_fields());
        send_buf();
    } else if (sr == 0) {
        send_number(j);
    } else {
        size_t len = receive_from_peer();
        StateFields f = current_fields();
        int quit = read_state(buf, len, ej[0], f);
        store_fields(f);
        if (quit) close_socket(m);
    }
    sr = !sr;
}

void net_step(MainVars &m) {
    if (s < 0) return;
    const int tick = timern2;
    if (tick != timern) {
        // However many ticks have passed, one step: the lock-step never makes ticks up.
        timern = tick;
        exchange(m);
        draw_field();
    } else if (server == ROLE_SERVER) {
        draw_field();
    } else if (xs[0] != 0) {
        // Between states the client moves the balls on so that they do not stand still; a
        // zero x speed of ball 0 stops both, as it does before the first state arrives.
        x[0] += xs[0];
        x[1] += xs[1];
        y[0] += ys[0];
        y[1] += ys[1];
        draw_field();
    }
}
