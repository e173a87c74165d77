// SPDX-License-Identifier: Zlib
// Network play on loopback: the game's side runs here (or in a forked copy), its peer is either
// a plain UDP socket of the test, which sees every datagram exactly, or a second copy of the
// game. Every wait is bounded.
#include <arpa/inet.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "net_peer.h"
#include "test_support.h"

namespace {

// Waits up to 20 s for a child to end and gives its exit status; kills it after that.
int child_status(pid_t pid) {
    int status = 0;
    for (int i = 0; i < 2000; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

// The window's close, SIGTERM or Ctrl+C, as SDL hands them on.
void push_quit() {
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
}

// The game's drawing and the helper threads of these tests make fork() without exec unsafe
// for the death tests: each re-runs its test in a fresh process instead.
class NetDeath : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class Net : public NetDeath {
  protected:
    void SetUp() override {
        NetDeath::SetUp();
        boot_game();
        reset_state();
        m = MainVars();
    }
    // The exchange block of one pass, and the field when the exchange shows it, as the pass
    // draws it.
    void exchange_pass() {
        if (network_step(m, simulation_runs())) draw_field();
    }
    // A new 10 ms tick, then the exchange block of one pass.
    void tick_step() {
        timern2 = timern2 + 1;
        exchange_pass();
    }
    // A fresh start in role against the test's peer; returns the game's address, where the peer
    // sends.
    sockaddr_in start_as(int side, const Peer &peer) {
        reset_state();
        m = MainVars();
        if (side == ROLE_CLIENT) return start_client(m, peer, std::to_string(peer.port()));
        start_server_for(m, peer);
        return loopback(PORT);
    }
    // This process as the client of srv, with state as the first state it took.
    sockaddr_in client_with_state(const Peer &srv, const std::string &state) {
        sockaddr_in client = start_client(m, srv, std::to_string(srv.port()));
        tick_step(); // the paddle goes up
        receive(srv);
        send_text(srv, client, state);
        tick_step();
        return client;
    }
    // The end of the run, which closes a quitting side's window; the tests' window comes back.
    void finish() {
        net_finish();
        if (SDL_WasInit(SDL_INIT_VIDEO)) return;
        screen = nullptr;
        boot_game();
    }
    MainVars m;
};

void paint_screen() {
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 255, 0, 255));
}
bool screen_untouched() {
    return screen_pixel(320, 240) == Rgb{255, 0, 255};
}

} // namespace

TEST(NetRole, FollowsArgumentCount) {
    const struct {
        int argc; // program name included
        int role;
    } cases[] = {{1, ROLE_NONE},   {2, ROLE_NONE}, {3, ROLE_SERVER},
                 {4, ROLE_CLIENT}, {5, ROLE_NONE}, {9, ROLE_NONE}};
    for (const auto &c : cases)
        EXPECT_EQ(role_for_args(c.argc), c.role) << "argc " << c.argc;
}

TEST_F(Net, ClientJoinsAndWaitsForTheFirstState) {
    Peer srv;
    // A port beyond 16 bits is cut to them: this one reaches srv.
    sockaddr_in me = start_client(m, srv, std::to_string(srv.port() + 3 * 65536));
    EXPECT_EQ(me.sin_addr.s_addr, htonl(INADDR_LOOPBACK));
    EXPECT_EQ(role, ROLE_CLIENT);
    EXPECT_EQ(PORT, srv.port());
    EXPECT_STREQ(SRV_IP, "127.0.0.1");
    EXPECT_EQ(mode, MODE_NETWORK);
    EXPECT_EQ(shown, SCREEN_PLAY);
    EXPECT_EQ(m.choice, 1);
    EXPECT_EQ(xs[0], 0);

    // No tick and no state yet: the balls stand at (0, 0) and nothing is drawn.
    paint_screen();
    for (int pass = 0; pass < 5; pass++)
        exchange_pass();
    EXPECT_TRUE(screen_untouched());
    EXPECT_EQ(x[0], 0);
    EXPECT_EQ(y[0], 0);
    EXPECT_TRUE(nothing_arrives(srv));

    // The first tick sends the paddle and draws.
    j = 123;
    tick_step();
    EXPECT_EQ(receive(srv).text, "123");
    EXPECT_FALSE(screen_untouched());
    EXPECT_EQ(sr, 1);
}

TEST_F(Net, ClientFollowsTheServerAndIgnoresStrangers) {
    Peer srv, stranger;
    sockaddr_in client = start_client(m, srv, std::to_string(srv.port()));
    for (int k = 0; k < 300; k++) {
        j = 37 + k;
        tick_step(); // the paddle goes up
        Datagram up = receive(srv);
        ASSERT_EQ(up.len, DATAGRAM_SIZE) << k;
        ASSERT_EQ(up.text, std::to_string(j)) << k;
        ASSERT_TRUE(same_address(up.from, client));

        // A stranger's state, even from the server's own address family and a near port, is
        // queued first and must be dropped.
        send_text(stranger, client, "50 1 1 1 1 1 1 1 1 77 77");
        char text[DATAGRAM_SIZE];
        const StateFields f = {{100.5f + k, 200}, {150, 250}, {-2.5f, 1.5f},
                               {0.75f, -3},       k / 7,      k / 5};
        format_state(text, sizeof text, 400 - k, f);
        send_text(srv, client, text);
        tick_step(); // the state comes down
        ASSERT_EQ(sr, 0);
        ASSERT_EQ(ej[0], 400 - k);
        ASSERT_EQ(x[0], 100.5f + k);
        ASSERT_EQ(xs[0], -2.5f);
        ASSERT_EQ(scoree, k / 7);
        ASSERT_EQ(scorep, k / 5);

        // A pass without a tick moves both balls on by one step of their speeds.
        exchange_pass();
        ASSERT_EQ(x[0], 100.5f + k - 2.5f);
        ASSERT_EQ(x[1], 201.5f);
        ASSERT_EQ(y[0], 150.75f);
        ASSERT_EQ(y[1], 247);
    }
    EXPECT_TRUE(nothing_arrives(srv));
}

TEST_F(Net, ClientStopsExtrapolatingOnZeroSpeed) {
    Peer srv;
    // Ball 1 moves, but the test looks at ball 0's x speed alone.
    client_with_state(srv, "300 10 20 30 40 0 5 5 5 0 0");
    paint_screen();
    exchange_pass();
    EXPECT_EQ(x[1], 20);
    EXPECT_EQ(y[1], 40);
    EXPECT_TRUE(screen_untouched());
}

TEST_F(Net, ServerWaitsForItsClientAndSendsTheState) {
    Peer cli, stranger;
    start_server_for(m, cli);
    EXPECT_EQ(role, ROLE_SERVER);
    EXPECT_EQ(mode, MODE_NETWORK);
    EXPECT_EQ(shown, SCREEN_PLAY);
    EXPECT_EQ(m.choice, 1);
    EXPECT_EQ(scorep, 0);
    EXPECT_EQ(scoree, 0);
    EXPECT_TRUE(same_address(si_other, cli.addr));
    const sockaddr_in srv = loopback(PORT);

    for (int k = 0; k < 300; k++) {
        send_text(stranger, srv, "999");
        send_text(cli, srv, std::to_string(100 + k));
        tick_step(); // the client's paddle comes up
        ASSERT_EQ(ej[0], 100 + k) << k;
        ASSERT_EQ(sr, 1);

        // However many ticks have passed, one step.
        timern2 = timern2 + 100;
        exchange_pass();
        exchange_pass(); // no new tick: drawing only
        Datagram down = receive(cli);
        ASSERT_EQ(down.len, DATAGRAM_SIZE);
        ASSERT_TRUE(same_address(down.from, srv));
        StateFields got = {};
        float server_paddle = 0;
        ASSERT_EQ(read_state(down.text.c_str(), down.text.size() + 1, server_paddle, got), 0);
        ASSERT_EQ(server_paddle, j);
        ASSERT_EQ(got.x[0], x[0]);
        ASSERT_EQ(sr, 0);
    }
    EXPECT_TRUE(nothing_arrives(cli));

    j = 200;
    x[0] = 50, x[1] = 60, y[0] = 100, y[1] = 110;
    xs[0] = -2.5f, xs[1] = 3, ys[0] = 1.25f, ys[1] = -1;
    scorep = 3, scoree = 1;
    send_text(cli, srv, "0");
    tick_step();
    tick_step();
    EXPECT_EQ(receive(cli).text, "200 50.000000 60.000000 100.000000 110.000000 -2.500000 "
                                 "3.000000 1.250000 -1.000000 1 3");
}

// Either side quits (Esc and q in the same pass), or takes the other's marker: one marker goes
// out at once, the quitter's or the answer to the peer's, and the loop ends after this pass. A
// side that took a marker closes at once; a quitter keeps its socket for net_finish unless the
// peer has quit too. Later passes exchange nothing.
namespace {

struct QuitCase {
    const char *name;
    int role;
    int step_first;     // client: its paddle went up; server: the client's paddle came up
    const char *queued; // from the peer before this side acts, or none
    int quits;          // this side quits; else a tick takes what is queued
    int closed;         // the socket is closed after this pass
    int drawn;          // the pass drew the play field
};

const QuitCase QUIT_CASES[] = {
    {"client quits", ROLE_CLIENT, 0, nullptr, 1, 0, 0},
    {"client quits owing a state", ROLE_CLIENT, 1, nullptr, 1, 0, 0},
    // The fields behind the marker are not read; the rest of the pass runs as usual.
    {"client takes the server's marker", ROLE_CLIENT, 1, "-666 5 5 5 5 5 5 5 5 5 5", 0, 1, 1},
    // The owed paddle is taken before the marker goes out, so the marker arrives where the
    // client waits for a state.
    {"server quits owing a receive", ROLE_SERVER, 0, "250", 1, 0, 0},
    {"server quits, the owed datagram the client's marker", ROLE_SERVER, 0, "-666", 1, 1, 0},
    // Nothing owed: no receive, which would wait for the give-up here.
    {"server quits after taking the paddle", ROLE_SERVER, 1, nullptr, 1, 0, 0},
    {"server takes the client's marker", ROLE_SERVER, 0, "-666", 0, 1, 0},
};

class NetQuit : public Net, public ::testing::WithParamInterface<QuitCase> {};

// A row's name as a test name: its words run together, each capitalised.
std::string case_name(const ::testing::TestParamInfo<QuitCase> &info) {
    std::string out;
    bool word_start = true;
    for (const char *c = info.param.name; *c; c++) {
        if (!isalnum(static_cast<unsigned char>(*c))) {
            word_start = *c == ' ';
            continue;
        }
        out += word_start ? static_cast<char>(toupper(static_cast<unsigned char>(*c))) : *c;
        word_start = false;
    }
    return out;
}

} // namespace

TEST_P(NetQuit, OneMarkerGoesOutAndTheMatchEnds) {
    const QuitCase &c = GetParam();
    Peer peer;
    const sockaddr_in game = start_as(c.role, peer);
    if (c.step_first && c.role == ROLE_CLIENT) {
        tick_step();
        receive(peer);
    } else if (c.step_first) {
        send_text(peer, game, "250");
        tick_step();
        ASSERT_EQ(sr, 1);
    }
    if (c.queued) send_text(peer, game, c.queued);
    paint_screen();
    if (c.quits) {
        net_quit(m);
        net_quit(m);
    } else {
        tick_step();
    }
    EXPECT_EQ(receive(peer).text, "-666");
    EXPECT_EQ(m.done, 1);
    EXPECT_EQ(s < 0, c.closed == 1);
    EXPECT_EQ(quitting, c.closed ? 0 : 1);
    EXPECT_EQ(!screen_untouched(), c.drawn == 1);
    if (c.role == ROLE_CLIENT) {
        EXPECT_EQ(x[0], 0) << "no state was taken";
    }
    tick_step();
    tick_step();
    EXPECT_TRUE(nothing_arrives(peer));
}

INSTANTIATE_TEST_SUITE_P(Quits, NetQuit, ::testing::ValuesIn(QUIT_CASES), case_name);

TEST_F(NetDeath, BadPortEndsBeforeAnySocket) {
    for (const char *port : {"abc", "", "12x", "-5", "0", "65536", "131072"}) {
        std::string quoted =
            std::string("Bad port \"") + port + "\": give a number from 1 to 65535";
        const char *as_server[] = {"tavlo", "host", port, nullptr};
        const char *as_client[] = {"tavlo", "join", "127.0.0.1", port, nullptr};
        MainVars m;
        EXPECT_EXIT(net_setup(3, const_cast<char **>(as_server), m), ::testing::ExitedWithCode(1),
                    quoted)
            << port;
        EXPECT_EXIT(net_setup(4, const_cast<char **>(as_client), m), ::testing::ExitedWithCode(1),
                    quoted)
            << port;
    }
}

TEST_F(NetDeath, AServerWaitingForItsClientEndsOnAQuitRequest) {
    boot_game();
    std::string port = std::to_string(free_port());
    const char *argv[] = {"tavlo", "host", port.c_str(), nullptr};
    MainVars m;
    EXPECT_EXIT((push_quit(), net_setup(3, const_cast<char **>(argv), m), exit(3)),
                ::testing::ExitedWithCode(0), "");
}

TEST_F(NetDeath, HostNameIsNoAddress) {
    Peer srv;
    std::string port = std::to_string(srv.port());
    const char *argv[] = {"tavlo", "join", "localhost", port.c_str(), nullptr};
    MainVars m;
    EXPECT_EXIT(net_setup(4, const_cast<char **>(argv), m), ::testing::ExitedWithCode(1),
                "^inet_aton\\(\\) failed\n$");
    EXPECT_TRUE(nothing_arrives(srv));
}

TEST_F(NetDeath, PortInUseFailsToBind) {
    // The server binds the wildcard address, which another socket there blocks.
    int fd = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr *>(&any), sizeof any), 0);
    socklen_t len = sizeof any;
    getsockname(fd, reinterpret_cast<sockaddr *>(&any), &len);
    std::string port = std::to_string(ntohs(any.sin_port));
    const char *argv[] = {"tavlo", "host", port.c_str(), nullptr};
    MainVars m;
    EXPECT_EXIT(net_setup(3, const_cast<char **>(argv), m), ::testing::ExitedWithCode(1),
                "^bind: Address already in use\n$");
    close(fd);
}

const char *const SILENCE = "^recvfrom\\(\\): no datagram from the other player for 10 seconds\n$";

TEST_F(Net, SilentServerEndsTheClient) {
    Peer srv;
    start_client(m, srv, std::to_string(srv.port()));
    tick_step();
    EXPECT_EXIT(tick_step(), ::testing::ExitedWithCode(1), SILENCE);
}

TEST_F(Net, SilentClientEndsTheServer) {
    Peer cli;
    start_server_for(m, cli);
    EXPECT_EXIT(tick_step(), ::testing::ExitedWithCode(1), SILENCE);
    // Quitting while the client's paddle is owed waits for it too.
    EXPECT_EXIT(net_quit(m), ::testing::ExitedWithCode(1), SILENCE);
}

// The window's close, SIGTERM and Ctrl+C all reach the game as a quit event. In a network
// match it tells the other player as q does, shows the farewell, and the side then stays to
// make sure the marker arrived; the peer's answer ends the stay.
TEST_F(Net, TheWindowsCloseTellsTheOtherPlayer) {
    for (int side : {ROLE_CLIENT, ROLE_SERVER}) {
        SCOPED_TRACE(side == ROLE_SERVER ? "server" : "client");
        Peer peer;
        const sockaddr_in game = start_as(side, peer);
        if (side == ROLE_SERVER) send_text(peer, game, "250"); // the paddle the server owes
        push_quit();
        keep_presents = true;
        run_pass(m);
        keep_presents = false;
        EXPECT_EQ(receive(peer).text, "-666");
        EXPECT_EQ(m.done, 1);
        EXPECT_EQ(quitting, 1);
        EXPECT_FALSE(presents.empty()) << "the farewell";
        send_text(peer, game, "-666");
        const long long before = game_ms();
        finish();
        EXPECT_LT(game_ms() - before, 100) << "the answer ended the stay";
        EXPECT_TRUE(nothing_arrives(peer));
    }
}

// The main loop reads no events while this side waits for its peer: the wait looks for a quit
// event itself, so the player need not wait for the give-up. The marker goes out at once.
TEST_F(Net, AQuitEventEndsAWaitForThePeer) {
    for (int side : {ROLE_CLIENT, ROLE_SERVER}) {
        SCOPED_TRACE(side == ROLE_SERVER ? "server waiting for a paddle" : "client waiting");
        Peer peer;
        start_as(side, peer);
        if (side == ROLE_CLIENT) {
            tick_step(); // the paddle goes up; the next step waits for a state
            receive(peer);
        }
        push_quit();
        const long long before = game_ms();
        tick_step();
        EXPECT_LE(game_ms() - before, 100);
        EXPECT_EQ(drain(peer), std::vector<std::string>{"-666"});
        EXPECT_EQ(m.done, 1);
        EXPECT_EQ(quitting, 1);
        EXPECT_EQ(owed, side == ROLE_CLIENT) << "the state for the last paddle may still come";
    }
}

// A failure's way out sends one marker, waiting for nothing; before the peer is known there is
// nobody to send it to.
TEST_F(Net, AFailureSendsOneMarkerOnItsWayOut) {
    Peer peer;
    start_client(m, peer, std::to_string(peer.port()));
    net_last_marker();
    EXPECT_EQ(drain(peer), std::vector<std::string>{"-666"});

    close(s);
    reset_state();
    PORT = free_port();
    start_server(); // still waiting for its client's first datagram
    si_other = peer.addr;
    net_last_marker();
    EXPECT_TRUE(nothing_arrives(peer));
    close(s);
}

// Once the peer is known, a stranger's datagram never reaches the game's socket: the kernel
// drops it, so a flood of them costs the game nothing.
TEST_F(Net, StrangersNeverReachTheSocket) {
    for (int side : {ROLE_CLIENT, ROLE_SERVER}) {
        SCOPED_TRACE(side == ROLE_SERVER ? "server" : "client");
        Peer peer, stranger;
        const sockaddr_in game = start_as(side, peer);
        for (int k = 0; k < 100; k++)
            send_text(stranger, game, "200 1 1 1 1 1 1 1 1 1 1");
        pollfd ready = {s, POLLIN, 0};
        EXPECT_EQ(poll(&ready, 1, 0), 0);
        send_text(peer, game, "200 1 1 1 1 1 1 1 1 1 1");
        EXPECT_EQ(poll(&ready, 1, 0), 1);
        close(s);
    }
}

// A peer's closed port comes back as "connection refused", which an ICMP message can forge or
// bring late: it is no reason to end at once, only the give-up ends the game.
TEST_F(Net, ARefusedConnectionWaitsForTheGiveUp) {
    auto srv = std::make_unique<Peer>();
    start_client(m, *srv, std::to_string(srv->port()));
    srv.reset();
    tick_step(); // the paddle goes to a closed port
    EXPECT_EXIT(tick_step(), ::testing::ExitedWithCode(1), SILENCE);
}

TEST_F(Net, StrangersDoNotKeepTheClientWaiting) {
    Peer srv, stranger;
    sockaddr_in client = start_client(m, srv, std::to_string(srv.port()));
    tick_step();
    // The stream runs in real time, and so must the client's clock.
    frozen_ms = -1;
    net_timeout_ms = 200;
    // A stream of strangers' datagrams to the client (the death test's own process floods its
    // own client), far longer than the time-out. The client must give up on time all the same;
    // if the stream runs out first, the waiting process ends with status 2 instead of 1.
    std::atomic<bool> client_ended{false};
    std::thread flood([&] {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!client_ended && std::chrono::steady_clock::now() < until) {
            send_text(stranger, client, "300 1 1 1 1 1 1 1 1 1 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!client_ended && ::testing::internal::InDeathTestChild()) {
            fputs("the strangers' datagrams kept the client waiting\n", stderr);
            _exit(2);
        }
    });
    EXPECT_EXIT(tick_step(), ::testing::ExitedWithCode(1),
                "^recvfrom\\(\\): no datagram from the other player for 0.2 seconds\n$");
    client_ended = true;
    flood.join();
}

namespace {

const int SERVER_PADDLE = 300;

// A copy of the game as the server, in a child process. Its state echoes the client's paddle
// in y[0], so the client can check the whole round trip. Exits 0 when its match ended.
[[noreturn]] void serve(int port, int quit_at_pass) {
    std::string port_text = std::to_string(port);
    const char *argv[] = {"tavlo", "host", port_text.c_str(), nullptr};
    MainVars m;
    net_setup(3, const_cast<char **>(argv), m);
    for (int pass = 0; pass < 5000 && !m.done; pass++) {
        j = SERVER_PADDLE;
        x[0] = static_cast<float>(pass);
        x[1] = 2.0f * pass;
        y[0] = ej[0];
        xs[0] = -2.5f;
        scorep = pass / 100;
        scoree = pass / 200;
        if (pass == quit_at_pass) net_quit(m);
        timern2 = timern2 + 1;
        if (network_step(m, simulation_runs())) draw_field();
    }
    _exit(m.done ? 0 : 3);
}

} // namespace

TEST_F(Net, TwoCopiesPlayAMatch) {
    const int NEVER = -1;
    for (bool client_quits : {true, false}) {
        SCOPED_TRACE(client_quits ? "the client quits" : "the server quits");
        reset_state();
        frozen_ms = -1; // two processes, each on its own clock: real time
        m = MainVars();
        int port = free_port();
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) serve(port, client_quits ? NEVER : 601);

        for (int i = 0; i < 500 && !bound(port); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string port_text = std::to_string(port);
        const char *argv[] = {"tavlo", "join", "127.0.0.1", port_text.c_str(), nullptr};
        net_setup(4, const_cast<char **>(argv), m);

        int states = 0, sent = 0, wrong = 0;
        for (int pass = 0; pass < 5000 && !m.done; pass++) {
            j = 37 + pass % 400;
            if (client_quits && states == 200) net_quit(m);
            const int receiving = sr;
            if (pass % 3 == 2) {
                exchange_pass(); // between ticks: extrapolation only
                continue;
            }
            tick_step();
            if (m.done) break;
            if (!receiving) {
                sent = j;
                continue;
            }
            states++;
            if (y[0] != sent || x[1] != 2 * x[0] || ej[0] != SERVER_PADDLE || xs[0] != -2.5f ||
                scorep != static_cast<int>(x[0]) / 100)
                wrong++;
        }
        EXPECT_EQ(m.done, 1);
        EXPECT_EQ(wrong, 0);
        EXPECT_GE(states, 200);
        EXPECT_EQ(child_status(pid), 0);
    }
}

// --- A real network: lost, repeated and late datagrams ---

namespace {

// Runs body in a child process and gives its exit status. With the clock stopped the child's
// waits take no real time, so it plays ten seconds of silence at once; its datagrams reach the
// test's sockets as usual.
int in_child(const std::function<void()> &body) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    return child_status(pid);
}

} // namespace

// A peer that never answers: the waiting side sends its own datagram again on the schedule of
// its role, and gives up after 10 s all the same.
TEST_F(Net, AnOverdueAnswerIsRepeatedUntilTheGiveUp) {
    {
        SCOPED_TRACE("server waiting for a paddle: from 100 ms, doubling up to every second");
        Peer cli;
        start_server_for(m, cli);
        send_text(cli, loopback(PORT), "250");
        tick_step();
        tick_step();
        ASSERT_EQ(receive(cli).len, DATAGRAM_SIZE) << "the state goes down";
        EXPECT_EQ(in_child([&] { tick_step(); }), 1);
        char state[DATAGRAM_SIZE];
        format_state(state, sizeof state, j,
                     {{x[0], x[1]}, {y[0], y[1]}, {xs[0], xs[1]}, {ys[0], ys[1]}, scoree, scorep});
        // At 100, 300, 700, 1500, 2500, ... 9500 ms.
        EXPECT_EQ(drain(cli), std::vector<std::string>(12, state));
    }
    for (bool had_state : {false, true}) {
        SCOPED_TRACE(had_state ? "client after its first state: from 2 s, then every second"
                               : "client before its first state: every 250 ms");
        reset_state();
        m = MainVars();
        Peer srv;
        sockaddr_in client = start_client(m, srv, std::to_string(srv.port()));
        j = 123;
        tick_step();
        EXPECT_EQ(receive(srv).text, "123");
        if (had_state) {
            send_text(srv, client, "300 1 2 3 4 5 6 7 8 0 0");
            tick_step();
            tick_step();
            EXPECT_EQ(receive(srv).text, "123");
        }
        j = 124;
        EXPECT_EQ(in_child([&] { tick_step(); }), 1);
        // Before the first state: 250, 500, ... 9750 ms. After it: 2, 3, ... 9 s.
        EXPECT_EQ(drain(srv), std::vector<std::string>(had_state ? 8 : 39, "124"));
    }
}

// Whatever is queued when a side comes to receive, it takes the newest, so repeats, network
// duplicates and late datagrams never leave it answering old news; but it never passes over a
// quit marker.
TEST_F(Net, OnlyTheNewestQueuedDatagramIsTaken) {
    const struct {
        int role;
        std::vector<std::string> queued;
        float paddle; // ej[0] after the step
        int done;
    } cases[] = {
        {ROLE_SERVER, {"100", "150", "200"}, 200, 0},
        {ROLE_SERVER, {"100", "-666", "200"}, -666, 1},
        {ROLE_CLIENT,
         {"100 1 0 0 0 0 0 0 0 0 0", "150 2 0 0 0 0 0 0 0 0 0", "200 3 0 0 0 0 0 0 0 0 0"},
         200,
         0},
        {ROLE_CLIENT,
         {"100 1 0 0 0 0 0 0 0 0 0", "-666 2 0 0 0 0 0 0 0 0 0", "200 3 0 0 0 0 0 0 0 0 0"},
         100,
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.queued[1]);
        Peer peer;
        const sockaddr_in game = start_as(c.role, peer);
        if (c.role == ROLE_CLIENT) {
            tick_step(); // the paddle goes up; the client now waits for a state
            receive(peer);
        }
        for (const std::string &text : c.queued)
            send_text(peer, game, text);
        tick_step();
        EXPECT_EQ(m.done, c.done);
        if (!c.done) {
            EXPECT_EQ(ej[0], c.paddle);
            // Nothing older is left behind: the next receive waits for a new datagram.
            tick_step();
            send_text(peer, game, c.role == ROLE_SERVER ? "321" : "321 9 0 0 0 0 0 0 0 0 0");
            tick_step();
            EXPECT_EQ(ej[0], 321);
        } else if (c.role == ROLE_CLIENT) {
            EXPECT_EQ(x[0], 0) << "no state is taken, neither before the marker nor after";
        }
    }
}

// The client shows motion on every frame: a pass that only sends its paddle, like a pass
// without an exchange, moves the balls on by one step of their speeds; a new state replaces
// them exactly.
TEST_F(Net, ClientMovesTheBallsOnEveryPassWithoutANewState) {
    Peer srv;
    sockaddr_in client = client_with_state(srv, "300 100 200 50 60 2 -3 0.5 1 0 0");
    ASSERT_EQ(x[0], 100);
    paint_screen();
    tick_step(); // the paddle goes up
    EXPECT_EQ(receive(srv).len, DATAGRAM_SIZE);
    EXPECT_FALSE(screen_untouched());
    paint_screen();
    exchange_pass(); // no new tick
    EXPECT_FALSE(screen_untouched());
    EXPECT_EQ(x[0], 104);
    EXPECT_EQ(x[1], 194);
    EXPECT_EQ(y[0], 51);
    EXPECT_EQ(y[1], 62);
    send_text(srv, client, "300 10 20 30 40 2 -3 0.5 1 0 0");
    tick_step();
    EXPECT_EQ(x[0], 10);
    EXPECT_EQ(y[1], 40);
}

// A pass that runs the simulation step presents the frame that step draws; the server's
// exchange then draws nothing, so a pass presents once.
TEST_F(Net, ServerDrawsOnlyWhereNoSimulationStepFollows) {
    Peer cli;
    start_server_for(m, cli);
    const struct {
        const char *name;
        int screen;
        bool drawn;
    } cases[] = {
        {"playing", SCREEN_PLAY, false},
        {"paused", SCREEN_PAUSE, true},
        {"counting down", SCREEN_COUNTDOWN, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        shown = c.screen;
        for (int step : {1, 0}) { // an exchange step, then a pass without one
            paint_screen();
            if (step && sr == 0) send_text(cli, loopback(PORT), "240");
            if (step)
                tick_step();
            else
                exchange_pass();
            EXPECT_EQ(!screen_untouched(), c.drawn) << (step ? "exchange step" : "no step");
        }
    }
}

// A whole pass of a playing server, its exchange step and its simulation step, puts one
// frame on the display, whichever half of the exchange it makes.
TEST_F(Net, APlayingServerPassPresentsOnce) {
    Peer cli;
    start_server_for(m, cli);
    for (int receiving : {1, 0}) {
        SCOPED_TRACE(receiving ? "the paddle comes up" : "the state goes down");
        ASSERT_EQ(sr, receiving ? 0 : 1);
        if (receiving) send_text(cli, loopback(PORT), "240");
        presents.clear();
        keep_presents = true;
        timern2 = timern2 + 1;
        run_pass(m);
        keep_presents = false;
        EXPECT_EQ(presents.size(), 1u);
    }
}

// After its marker the quitting side stays a moment. It sends the marker again on its own
// timer, so a marker lost several times in a row still arrives, and a datagram the peer
// sends after the marker should have reached it is answered with the marker again. What the
// peer sent before it could know (already queued, or the state owed for the client's last
// paddle) is not answered. The peer's marker, its answer, ends the stay at once.
TEST_F(Net, AQuittingSideRepeatsTheMarkerUntilThePeerAnswers) {
    const std::string STATE = "300 1 2 3 4 5 6 7 8 0 0";
    const int T = std::size(QUIT_REPEAT_AT_MS); // the timer's repeats
    const struct {
        const char *name;
        int role;
        int owes; // the client has sent its paddle and waits for a state
        std::vector<std::string> before, after; // queued before the quit, sent after it
        int markers; // marker datagrams the peer receives after the first
    } cases[] = {
        {"client, nothing more comes", ROLE_CLIENT, 0, {}, {}, T},
        {"client, its marker lost", ROLE_CLIENT, 0, {}, {STATE, STATE}, 2 + T},
        {"client, the owed state", ROLE_CLIENT, 1, {}, {STATE}, T},
        {"client, the owed state, then a repeat", ROLE_CLIENT, 1, {}, {STATE, STATE}, 1 + T},
        {"client, the owed state queued already", ROLE_CLIENT, 1, {STATE}, {STATE}, 1 + T},
        {"client, repeats queued during a freeze", ROLE_CLIENT, 0, {STATE, STATE}, {}, T},
        {"client, the server answers", ROLE_CLIENT, 0, {}, {"-666", STATE}, 0},
        {"client, the server quit as well", ROLE_CLIENT, 0, {"-666"}, {}, 0},
        {"server, its marker lost", ROLE_SERVER, 0, {}, {"240"}, 1 + T},
        {"server, the client answers after a repeat", ROLE_SERVER, 0, {}, {"240", "-666"}, 1},
        {"server, a stranger", ROLE_SERVER, 0, {}, {"stranger"}, T},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Peer peer, stranger;
        const sockaddr_in game = start_as(c.role, peer);
        if (c.role == ROLE_SERVER) {
            send_text(peer, game, "240");
            tick_step(); // the paddle comes up: the server owes nothing when it quits
        } else if (c.owes) {
            tick_step();
            receive(peer);
        }
        for (const std::string &text : c.before)
            send_text(peer, game, text);
        net_quit(m);
        EXPECT_EQ(receive(peer).text, "-666");
        for (const std::string &text : c.after)
            send_text(text == "stranger" ? stranger : peer, game, text);
        finish();
        EXPECT_LT(s, 0);
        EXPECT_EQ(drain(peer), std::vector<std::string>(c.markers, "-666"));
    }
}

// --- Copies of the game that never repeat nor drop a datagram ---
//
// Scripted as a copy of the game without repeats plays: the peer reads one datagram per step,
// blocking, and answers each with exactly one. These run in real time, each side on its own
// thread, as two copies do.

namespace {

// The state a server without repeats sends for its k-th step: x of ball 0 counts the steps.
std::string plain_server_state(int k) {
    char text[DATAGRAM_SIZE];
    format_state(text, sizeof text, SERVER_PADDLE,
                 {{static_cast<float>(k), 0}, {0, 0}, {-2.5f, 0}, {0, 0}, 0, k / 10});
    return text;
}

} // namespace

// The server without repeats stands still for a second every 40 states, as after a point: the
// client must wait it out without repeating, or its repeats would queue at such a server for
// good. Duplicated by the network, every 7th state comes twice: no reason to repeat either.
TEST_F(Net, AServerWithoutRepeatsPlaysAWholeMatch) {
    for (bool duplicated : {false, true}) {
        SCOPED_TRACE(duplicated ? "every 7th state duplicated" : "no duplicates");
        reset_state();
        frozen_ms = -1;
        m = MainVars();
        const int STATES = 120;
        Peer srv;
        std::atomic<int> backlog{0}, answered{0}, repeats{0};
        std::thread plain_server([&] {
            Datagram first = receive(srv, 5000);
            if (first.len < 0) return;
            std::string last;
            for (int k = 0; k < STATES; k++) {
                Datagram up = receive(srv, 5000);
                if (up.len < 0) return;
                if (up.text == last) repeats++; // the client's paddle changes every pass
                last = up.text;
                if (more_queued(srv)) backlog++;
                if (k % 40 == 39) std::this_thread::sleep_for(std::chrono::seconds(1));
                send_text(srv, first.from, plain_server_state(k));
                if (duplicated && k % 7 == 6) send_text(srv, first.from, plain_server_state(k));
                answered++;
            }
            if (receive(srv, 5000).len >= 0) send_text(srv, first.from, "-666"); // owed, then quit
        });
        std::string port = std::to_string(srv.port());
        const char *argv[] = {"tavlo", "join", "127.0.0.1", port.c_str(), nullptr};
        net_setup(4, const_cast<char **>(argv), m);
        int states = 0, wrong = 0;
        for (int pass = 0; pass < 4 * STATES && !m.done; pass++) {
            j = 37 + pass;
            const int receiving = sr;
            tick_step();
            if (!receiving || m.done) continue;
            if (x[0] != states || ej[0] != SERVER_PADDLE || scorep != states / 10) wrong++;
            states++;
        }
        plain_server.join();
        EXPECT_EQ(answered, STATES);
        EXPECT_EQ(repeats, 0);
        EXPECT_EQ(m.done, 1);
        if (!duplicated) {
            // A duplicate that comes after the client has looked for one is taken for the
            // answer to its next paddle; only the match without them is exact.
            EXPECT_EQ(states, STATES);
            EXPECT_EQ(wrong, 0);
            EXPECT_EQ(backlog, 0);
        }
    }
}

TEST_F(Net, AClientWithoutRepeatsPlaysAWholeMatch) {
    frozen_ms = -1;
    const int STATES = 300;
    Peer cli;
    const int port = free_port();
    std::atomic<int> states{0}, wrong{0};
    std::thread plain_client([&] {
        for (int i = 0; i < 500 && !bound(port); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const sockaddr_in srv = loopback(port);
        send_text(cli, srv, "0");
        for (int k = 0; k < STATES; k++) {
            send_text(cli, srv, std::to_string(37 + k));
            Datagram state = receive(cli, 5000);
            if (state.len < 0) return;
            float server_paddle = 0;
            StateFields f = {};
            if (read_state(state.text.c_str(), state.text.size(), server_paddle, f) ||
                server_paddle != 250)
                wrong++;
            states++;
        }
        send_text(cli, srv, "-666");
    });
    std::string port_text = std::to_string(port);
    const char *argv[] = {"tavlo", "host", port_text.c_str(), nullptr};
    net_setup(3, const_cast<char **>(argv), m);
    float last_paddle = 0;
    int paddles = 0;
    for (int pass = 0; pass < 4 * STATES && !m.done; pass++) {
        j = 250;
        tick_step();
        if (!m.done && ej[0] != last_paddle) paddles++, last_paddle = ej[0];
    }
    plain_client.join();
    EXPECT_EQ(states, STATES);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(paddles, STATES);
    EXPECT_EQ(m.done, 1);
}

// The client's first datagram went nowhere: the server came up after it. Its repeats reach the
// server as soon as it listens, well within the give-up time.
TEST_F(Net, AClientStartedFirstJoinsWhenItsServerComesUp) {
    frozen_ms = -1;
    const int port = free_port();
    std::atomic<bool> served{false};
    std::thread late_server([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
        Peer srv(port);
        Datagram first = receive(srv, 5000);
        if (first.len < 0 || receive(srv, 5000).len < 0) return;
        send_text(srv, first.from, plain_server_state(7));
        if (receive(srv, 5000).len < 0) return;
        send_text(srv, first.from, "-666");
        served = true;
    });
    std::string port_text = std::to_string(port);
    const char *argv[] = {"tavlo", "join", "127.0.0.1", port_text.c_str(), nullptr};
    net_setup(4, const_cast<char **>(argv), m);
    float first_x = -1;
    for (int pass = 0; pass < 100 && !m.done; pass++) {
        tick_step();
        if (got_state && first_x < 0) first_x = x[0];
    }
    late_server.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(first_x, 7);
    EXPECT_EQ(m.done, 1);
}
