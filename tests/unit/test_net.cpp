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
    // The exchange block of one pass, through the wait for the peer's datagram if the step
    // begins one, and the field when the exchange shows it, as the pass draws it.
    void exchange_pass() {
        bool field = network_step(m, simulation_runs());
        if (wait_out(m)) field = network_step(m, simulation_runs());
        if (field) draw_field();
    }
    // A new 10 ms tick, then the exchange block of one pass.
    void tick_step() {
        timern2 = timern2 + 1;
        exchange_pass();
    }
    // A fresh start in role against the test's peer; returns the game's address, where the peer
    // sends. Unlocked, the peer has announced itself as a current copy of the game, and all this
    // side sent so far is read.
    sockaddr_in start_as(int side, const Peer &peer, bool unlocked = false) {
        reset_state();
        m = MainVars();
        if (side == ROLE_SERVER) {
            start_server_for(m, peer, unlocked ? client_says(0) : "");
            return loopback(PORT);
        }
        if (!unlocked) return start_client(m, peer, std::to_string(peer.port()));
        const sockaddr_in game = client_with_state(peer, "300 1 2 3 4 5 6 7 8 0 0", server_says(1));
        drain(peer);
        return game;
    }
    // This process as the client of srv, with state (and behind it, behind) as the first state
    // it took.
    sockaddr_in client_with_state(const Peer &srv, const std::string &state,
                                  const std::string &behind = "") {
        sockaddr_in client = start_client(m, srv, std::to_string(srv.port()));
        tick_step(); // the paddle goes up
        receive(srv);
        send_text(srv, client, state, behind);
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
    int unlocked;       // the peer announced itself: neither side waits
};

const QuitCase QUIT_CASES[] = {
    {"client quits", ROLE_CLIENT, 0, nullptr, 1, 0, 0, 0},
    {"client quits owing a state", ROLE_CLIENT, 1, nullptr, 1, 0, 0, 0},
    // The fields behind the marker are not read; the rest of the pass runs as usual.
    {"client takes the server's marker", ROLE_CLIENT, 1, "-666 5 5 5 5 5 5 5 5 5 5", 0, 1, 1, 0},
    // The owed paddle is taken before the marker goes out, so the marker arrives where the
    // client waits for a state.
    {"server quits owing a receive", ROLE_SERVER, 0, "250", 1, 0, 0, 0},
    {"server quits, the owed datagram the client's marker", ROLE_SERVER, 0, "-666", 1, 1, 0, 0},
    // Nothing owed: no receive, which would wait for the give-up here.
    {"server quits after taking the paddle", ROLE_SERVER, 1, nullptr, 1, 0, 0, 0},
    {"server takes the client's marker", ROLE_SERVER, 0, "-666", 0, 1, 0, 0},
    // Unlocked, nobody owes anything: the marker goes at once, and one taken ends the match.
    {"client quits unlocked", ROLE_CLIENT, 0, nullptr, 1, 0, 0, 1},
    {"client takes the server's marker unlocked", ROLE_CLIENT, 0, "-666 5 5 5 5 5 5 5 5 5 5", 0, 1,
     1, 1},
    {"server quits unlocked", ROLE_SERVER, 0, nullptr, 1, 0, 0, 1},
    {"server takes the client's marker unlocked", ROLE_SERVER, 0, "-666", 0, 1, 0, 1},
};

class NetQuit : public Net, public ::testing::WithParamInterface<QuitCase> {};

// A row's name as a test name: its words run together, each capitalised.
template <typename Case> std::string case_name(const ::testing::TestParamInfo<Case> &info) {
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
    const sockaddr_in game = start_as(c.role, peer, c.unlocked);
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
        net_quit(m, false);
        net_quit(m, false);
    } else {
        tick_step();
    }
    // An unlocked client sends its paddle before it reads what came.
    std::vector<std::string> want = {"-666"};
    if (c.unlocked && c.role == ROLE_CLIENT && !c.quits) want.insert(want.begin(), "0");
    EXPECT_EQ(drain(peer), want);
    EXPECT_EQ(m.done, 1);
    EXPECT_EQ(s < 0, c.closed == 1);
    EXPECT_EQ(quitting, c.closed ? 0 : 1);
    EXPECT_EQ(!screen_untouched(), c.drawn == 1);
    if (c.role == ROLE_CLIENT && !c.unlocked) {
        EXPECT_EQ(x[0], 0) << "no state was taken";
    }
    tick_step();
    tick_step();
    EXPECT_TRUE(nothing_arrives(peer));
}

INSTANTIATE_TEST_SUITE_P(Quits, NetQuit, ::testing::ValuesIn(QUIT_CASES), case_name<QuitCase>);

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
    EXPECT_EXIT((net_quit(m, false), wait_out(m)), ::testing::ExitedWithCode(1), SILENCE);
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

// --- The waits for the peer, screens of their own ---

namespace {

// Key presses still in SDL's queue.
int keys_queued() {
    SDL_Event events[8];
    return SDL_PeepEvents(events, 8, SDL_PEEKEVENT, SDL_KEYDOWNMASK);
}

} // namespace

// A lock-step step whose datagram has not come stops its pass: the wait is the screen. Its
// passes take no event but a quit event and present nothing, and the main loop rests a tenth of
// a second at most between them. The datagram lets the stopped pass go on: the step takes it
// and the pass ends with its one picture. A key pressed during the wait is the next pass's.
TEST_F(Net, AWaitForThePeerIsAScreenThatTakesNoInput) {
    for (int side : {ROLE_SERVER, ROLE_CLIENT}) {
        SCOPED_TRACE(side == ROLE_SERVER ? "server waiting for a paddle" : "client waiting");
        Peer peer;
        const sockaddr_in game = start_as(side, peer);
        if (side == ROLE_CLIENT) {
            tick_step(); // the paddle goes up; the next step waits for a state
            receive(peer);
        }
        keep_presents = true;
        timern2 = timern2 + 1;
        run_pass(m);
        ASSERT_EQ(shown, SCREEN_NET_WAIT);
        push_key(SDLK_p);
        for (int look = 0; look < 5; look++) {
            const long long before = game_ms();
            rest_for_peer();
            EXPECT_LE(game_ms() - before, 100);
            run_pass(m);
            ASSERT_EQ(shown, SCREEN_NET_WAIT);
        }
        EXPECT_TRUE(presents.empty()) << "the picture on display stays";
        EXPECT_EQ(keys_queued(), 1);
        send_text(peer, game, side == ROLE_SERVER ? "250" : "300 100 200 50 60 1 1 1 1 0 0");
        rest_for_peer();
        run_pass(m);
        EXPECT_EQ(shown, SCREEN_PLAY);
        EXPECT_EQ(ej[0], side == ROLE_SERVER ? 250 : 300);
        EXPECT_EQ(presents.size(), 1u) << "the stopped pass ends with its picture";
        EXPECT_EQ(keys_queued(), 1);
        run_pass(m);
        EXPECT_EQ(shown, SCREEN_PAUSE);
        keep_presents = false;
        close(s);
    }
}

// The server's wait for its client is such a screen too, with neither repeats nor a give-up.
// The client's first datagram starts the match, and the pass that took it goes on from its
// start, with the events that waited.
TEST_F(Net, AServerWaitsForItsClientAsAScreen) {
    Peer cli;
    const int port = free_port();
    const std::string port_text = std::to_string(port);
    const char *argv[] = {"tavlo", "host", port_text.c_str(), nullptr};
    net_setup(3, const_cast<char **>(argv), m);
    keep_presents = true;
    push_key(SDLK_p);
    const long long before = game_ms();
    while (game_ms() - before < 2 * net_timeout_ms) {
        rest_for_peer();
        run_pass(m);
        ASSERT_EQ(shown, SCREEN_NET_WAIT);
    }
    EXPECT_TRUE(presents.empty());
    EXPECT_EQ(keys_queued(), 1);
    send_text(cli, loopback(port), "0");
    rest_for_peer();
    run_pass(m);
    EXPECT_EQ(mode, MODE_NETWORK);
    EXPECT_EQ(shown, SCREEN_PAUSE) << "the key pressed while the server waited";
    EXPECT_EQ(presents.size(), 1u);
    EXPECT_TRUE(same_address(si_other, cli.addr));
    keep_presents = false;
    close(s);
}

// A quit event ends the server's wait for its client: the farewell stands its half second, the
// main loop ends and the game with it, and nothing else in the queue is taken.
TEST_F(Net, AServerWaitingForItsClientEndsOnAQuitEvent) {
    const std::string port_text = std::to_string(free_port());
    const char *argv[] = {"tavlo", "host", port_text.c_str(), nullptr};
    net_setup(3, const_cast<char **>(argv), m);
    push_key(SDLK_SPACE); // taken, it would start a match from the menu
    push_quit();
    keep_presents = true;
    const long long before = game_ms();
    main_loop(m);
    EXPECT_EQ(m.done, 1);
    EXPECT_EQ(presents.size(), 1u) << "the farewell";
    EXPECT_EQ(game_ms() - before, 500);
    EXPECT_EQ(keys_queued(), 1);
    EXPECT_EQ(quitting, 0);
    keep_presents = false;
    SDL_Event left;
    while (SDL_PollEvent(&left)) {
    }
    close(s);
}

// A server in lock-step that quits while it owes the client a receive waits for the owed
// datagram first, as a screen: the marker goes once the paddle has come, where the client
// expects its next state, and the events behind the quit are taken after the wait, as after a
// quit that owed nothing. The window's close shows the farewell after the wait; a quit event
// while the paddle is overdue leaves at once.
TEST_F(Net, AServerThatQuitsOwingAReceiveWaitsAsAScreen) {
    const struct {
        const char *name;
        bool close;      // the window's close, else q
        bool quit_again; // a quit event comes while the paddle is overdue, else the paddle
    } cases[] = {
        {"q", false, false},
        {"the window's close", true, false},
        {"q, then a quit event", false, true},
        {"the window's close, then another", true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        Peer cli;
        const sockaddr_in game = start_as(ROLE_SERVER, cli);
        ASSERT_EQ(sr, 0);
        if (c.close)
            push_quit();
        else
            push_key(SDLK_q);
        push_key(SDLK_p);
        keep_presents = true;
        run_pass(m);
        ASSERT_EQ(shown, SCREEN_NET_WAIT);
        EXPECT_TRUE(drain(cli).empty()) << "the marker waits for the owed paddle";
        EXPECT_TRUE(presents.empty());
        EXPECT_EQ(m.done, 0);
        if (c.quit_again)
            push_quit();
        else
            send_text(cli, game, "250");
        rest_for_peer();
        run_pass(m);
        EXPECT_EQ(drain(cli), std::vector<std::string>{"-666"});
        EXPECT_EQ(m.done, 1);
        EXPECT_EQ(quitting, 1);
        // The p behind the quit is taken at once, or after the farewell.
        EXPECT_EQ(shown, c.close ? SCREEN_FAREWELL : SCREEN_PAUSE);
        EXPECT_EQ(presents.size(), c.close ? 1u : 0u);
        EXPECT_EQ(keys_queued(), c.close ? 1 : 0);
        keep_presents = false;
        SDL_Event left;
        while (SDL_PollEvent(&left)) {
        }
        close(s);
    }
}

// A point that the server judges on the client's side of an unlocked match stands still for
// its second before the pass goes on: the new rally's state goes out after it, and the pass's
// simulation step follows, as after every point.
TEST_F(Net, AJudgedPointStandsStillBeforeTheStateGoesOut) {
    Peer cli;
    start_server_for(m, cli, client_says(0));
    const sockaddr_in game = loopback(PORT);
    x[0] = 60, y[0] = 200, xs[0] = -13, ys[0] = 0;
    x[1] = 400, y[1] = 300, xs[1] = 0.5f, ys[1] = 0;
    keep_presents = true;
    int states = 0;
    for (int pass = 0; pass < 30 && shown == SCREEN_PLAY; pass++) {
        presents.clear();
        run_pass(m);
        // The client's paddle, far from the ball, placed by every state it is shown.
        states = 0;
        for (Datagram d; (d = receive(cli, 0)).len >= 0; states++)
            send_text(cli, game, "400", client_says(static_cast<uint32_t>(announced(d, true))));
    }
    ASSERT_EQ(shown, SCREEN_POINT);
    EXPECT_EQ(scorep, 1);
    EXPECT_EQ(states, 0) << "no state during the point's pass";
    EXPECT_EQ(presents.size(), 1u) << "the result over the last frame";
    frozen_ms = shown_until - 1;
    run_pass(m);
    EXPECT_TRUE(nothing_arrives(cli));
    frozen_ms = shown_until;
    presents.clear();
    run_pass(m);
    Datagram state = receive(cli, 0);
    ASSERT_EQ(state.len, DATAGRAM_SIZE);
    float server_paddle = 0;
    StateFields f = {};
    read_state(state.bytes.data(), state.bytes.size(), server_paddle, f);
    EXPECT_EQ(f.x[0], 50) << "the new rally's ball, where it starts";
    EXPECT_EQ(f.scorep, 1);
    EXPECT_FLOAT_EQ(x[0], 50 + 13) << "the simulation step of the same pass";
    EXPECT_EQ(presents.size(), 1u);
    EXPECT_EQ(shown, SCREEN_PLAY);
    keep_presents = false;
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

// A copy of the game as the server, in a child process, a pass every millisecond. Its state
// echoes the client's paddle in y[0], so the client can check the whole round trip. Exits 0
// when its match ended.
[[noreturn]] void serve(int port, int quit_at_pass) {
    std::string port_text = std::to_string(port);
    const char *argv[] = {"tavlo", "host", port_text.c_str(), nullptr};
    MainVars m;
    net_setup(3, const_cast<char **>(argv), m);
    wait_out(m);
    for (int pass = 0; pass < 20000 && !m.done; pass++) {
        j = SERVER_PADDLE;
        x[0] = static_cast<float>(pass);
        x[1] = 2.0f * pass;
        y[0] = ej[0];
        xs[0] = -2.5f;
        scorep = pass / 100;
        scoree = pass / 200;
        if (pass == quit_at_pass) net_quit(m, false);
        timern2 = timern2 + 1;
        if (network_step(m, simulation_runs())) draw_field();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    _exit(m.done ? 0 : 3);
}

} // namespace

// Two current copies play unlocked: after the first state neither waits for the other, the
// client takes every state newer than the one it shows, and either side's quit ends both.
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
        if (pid == 0) serve(port, client_quits ? NEVER : 1500);

        for (int i = 0; i < 500 && !bound(port); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::string port_text = std::to_string(port);
        const char *argv[] = {"tavlo", "join", "127.0.0.1", port_text.c_str(), nullptr};
        net_setup(4, const_cast<char **>(argv), m);

        int states = 0, wrong = 0, backwards = 0;
        uint32_t newest = state_no;
        float last_x = -1;
        for (int pass = 0; pass < 20000 && !m.done; pass++) {
            j = 37 + pass % 400;
            if (client_quits && states == 200) net_quit(m, false);
            tick_step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (m.done || !peer_current || state_no == newest) continue;
            newest = state_no;
            states++;
            if (x[0] < last_x) backwards++;
            last_x = x[0];
            if (y[0] < 37 || y[0] > 439 || x[1] != 2 * x[0] || ej[0] != SERVER_PADDLE ||
                xs[0] != -2.5f || scorep != static_cast<int>(x[0]) / 100)
                wrong++;
        }
        EXPECT_EQ(m.done, 1);
        EXPECT_EQ(peer_current, 1);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(backwards, 0);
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

// One picture per pass: a side that pauses shows its pause screen, a side that restarts its
// countdown (its number up), steadily, in lock-step and unlocked alike. Over a second of passes,
// with the peer's datagrams the same throughout and the balls standing, no present differs
// from the one before it: the field never shows alone between them.
namespace {

struct ScreenCase {
    const char *name;
    int role;
    bool unlocked;
    bool pause; // else a restart
};

const ScreenCase SCREEN_CASES[] = {
    {"server pauses in lock-step", ROLE_SERVER, false, true},
    {"server restarts in lock-step", ROLE_SERVER, false, false},
    {"client pauses in lock-step", ROLE_CLIENT, false, true},
    {"client restarts in lock-step", ROLE_CLIENT, false, false},
    {"server pauses unlocked", ROLE_SERVER, true, true},
    {"server restarts unlocked", ROLE_SERVER, true, false},
    {"client pauses unlocked", ROLE_CLIENT, true, true},
    {"client restarts unlocked", ROLE_CLIENT, true, false},
};

class NetScreen : public Net, public ::testing::WithParamInterface<ScreenCase> {};

} // namespace

TEST_P(NetScreen, OnePictureStandsThroughASecond) {
    const ScreenCase &c = GetParam();
    Peer peer;
    const std::string behind = c.unlocked ? (c.role == ROLE_SERVER ? client_says(0) : "") : "";
    const sockaddr_in game = c.role == ROLE_SERVER
                                 ? (start_server_for(m, peer, behind), loopback(PORT))
                                 : start_client(m, peer, std::to_string(peer.port()));
    const std::string state = "300 100 200 50 60 0 0 0 0 0 0";
    // What the peer sends before each pass: the client's paddle, or the server's state.
    uint32_t number = 0;
    auto peer_sends = [&] {
        number++;
        if (c.role == ROLE_SERVER)
            send_text(peer, game, "240", c.unlocked ? client_says(0) : "");
        else
            send_text(peer, game, state, c.unlocked ? server_says(number) : "");
    };
    auto pass = [&] {
        peer_sends();
        timern2 = timern2 + 1;
        run_pass(m);
        drain(peer);
    };
    for (int k = 0; k < 4; k++)
        pass();
    ASSERT_EQ(peer_current, c.unlocked ? 1 : 0);
    if (c.pause) {
        toggle_pause();
    } else {
        start_match(m, mode, START_RESTART);
        frozen_ms += 1500; // "3.." shows
    }
    pass(); // a restart on the client draws its own rally until the next state
    pass();
    keep_presents = true;
    int presents_seen = 0, changes = 0, passes = 60;
    std::vector<Uint32> last;
    for (int k = 0; k < passes; k++) {
        pass();
        for (auto &picture : presents) {
            if (!last.empty() && picture != last) changes++;
            last = std::move(picture);
            presents_seen++;
        }
        presents.clear();
    }
    keep_presents = false;
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(presents_seen, passes);
    EXPECT_EQ(m.done, 0);
}

INSTANTIATE_TEST_SUITE_P(PauseAndRestart, NetScreen, ::testing::ValuesIn(SCREEN_CASES),
                         case_name<ScreenCase>);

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
        net_quit(m, false);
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
    for (int variant = 0; variant < 3; variant++) {
        // Such a server sends its text over the last datagram it received, so the client's own
        // announcement comes back behind it: that is no announcement of a server.
        const bool duplicated = variant == 1, echoes = variant == 2;
        SCOPED_TRACE(duplicated ? "every 7th state duplicated"
                     : echoes   ? "echoing the client's bytes"
                                : "no duplicates");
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
                if (echoes)
                    send_over(srv, first.from, plain_server_state(k), up.bytes);
                else
                    send_text(srv, first.from, plain_server_state(k));
                if (duplicated && k % 7 == 6) send_text(srv, first.from, plain_server_state(k));
                answered++;
            }
            if (receive(srv, 5000).len >= 0) send_text(srv, first.from, "-666"); // owed, then quit
        });
        std::string port = std::to_string(srv.port());
        const char *argv[] = {"tavlo", "join", "127.0.0.1", port.c_str(), nullptr};
        net_setup(4, const_cast<char **>(argv), m);
        int states = 0, wrong = 0, unlocked = 0;
        for (int pass = 0; pass < 4 * STATES && !m.done; pass++) {
            j = 37 + pass;
            const int receiving = sr;
            tick_step();
            unlocked += peer_current;
            if (!receiving || m.done) continue;
            if (x[0] != states || ej[0] != SERVER_PADDLE || scorep != states / 10) wrong++;
            states++;
        }
        EXPECT_EQ(unlocked, 0);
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
    // Such a client sends its paddle over the server's last state, whose announcement stays
    // behind it: that is no announcement of a client.
    std::thread plain_client([&] {
        for (int i = 0; i < 500 && !bound(port); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        const sockaddr_in srv = loopback(port);
        send_text(cli, srv, "0");
        std::string last;
        for (int k = 0; k < STATES; k++) {
            send_over(cli, srv, std::to_string(37 + k), last);
            Datagram state = receive(cli, 5000);
            if (state.len < 0) return;
            last = state.bytes;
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
    wait_out(m);
    float last_paddle = 0;
    int paddles = 0;
    int unlocked = 0;
    for (int pass = 0; pass < 4 * STATES && !m.done; pass++) {
        j = 250;
        tick_step();
        unlocked += peer_current;
        if (!m.done && ej[0] != last_paddle) paddles++, last_paddle = ej[0];
    }
    plain_client.join();
    EXPECT_EQ(unlocked, 0);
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

// --- Two current copies: unlocked play ---

// A server whose client announced itself sends a numbered state on every pass, waits for
// nothing, and takes every paddle that came; silence ends it only at the give-up.
TEST_F(Net, AnUnlockedServerSendsAStateEveryPass) {
    Peer cli;
    start_server_for(m, cli, client_says(0));
    ASSERT_EQ(peer_current, 1);
    const sockaddr_in game = loopback(PORT);
    for (uint32_t k = 1; k <= 20; k++) {
        j = 100 + k;
        exchange_pass(); // no new tick needed
        Datagram d = receive(cli, 0);
        ASSERT_EQ(d.len, DATAGRAM_SIZE) << k;
        ASSERT_EQ(announced(d, true), k);
        ASSERT_EQ(d.text.substr(0, 4), std::to_string(j) + " ");
    }
    EXPECT_TRUE(nothing_arrives(cli));
    for (const char *text : {"200", "210", "220"})
        send_text(cli, game, text, client_says(5));
    exchange_pass();
    EXPECT_EQ(ej[0], 220) << "the newest paddle that came";
    EXPECT_EQ(drain(cli).size(), 1u);
    frozen_ms += net_timeout_ms - 1;
    exchange_pass();
    frozen_ms += 1;
    EXPECT_EXIT(exchange_pass(), ::testing::ExitedWithCode(1), SILENCE);
}

// A client whose server announced itself sends its paddle on every pass, tagged with the step
// its picture showed when the mouse was read, and shows the newest state that came: late and
// repeated states are dropped, a number forged ahead is forgotten after one real state,
// and without states the balls move on for six passes, then stand.
TEST_F(Net, AnUnlockedClientShowsTheNewestState) {
    Peer srv;
    // x of ball 0 is ten times the state's number; it moves 1 a step.
    auto state = [](uint32_t n) {
        return std::to_string(300) + " " + std::to_string(n * 10) + " 0 0 0 1 0 0 0 0 0";
    };
    const sockaddr_in client = client_with_state(srv, state(5), server_says(5));
    ASSERT_EQ(peer_current, 1);
    drain(srv);
    const struct {
        std::vector<uint32_t> arrive; // before the pass
        uint32_t tag;                 // on the paddle the pass sends
        float x0;                     // after the pass
    } passes[] = {
        {{6}, 5, 60},        {{}, 6, 61},         {{8, 7}, 7, 80},   {{9}, 8, 90},
        {{}, 9, 91},         {{}, 10, 92},        {{}, 11, 93},      {{}, 12, 94},
        {{}, 13, 95},        {{}, 14, 96},        {{}, 15, 96},      {{9}, 15, 96},
        {{2500}, 15, 25000}, {{10}, 2500, 25001}, {{11}, 2501, 110}, {{12}, 11, 120},
    };
    int k = 0;
    for (const auto &p : passes) {
        SCOPED_TRACE(k++);
        for (uint32_t n : p.arrive)
            send_text(srv, client, state(n), server_says(n));
        j = 200 + k;
        exchange_pass();
        Datagram up = receive(srv, 0);
        ASSERT_EQ(up.text, std::to_string(j));
        EXPECT_EQ(announced(up, false), p.tag);
        EXPECT_EQ(x[0], p.x0);
        EXPECT_TRUE(nothing_arrives(srv));
    }
    send_text(srv, client, state(13), server_says(13));
    send_text(srv, client, "-666");
    exchange_pass();
    EXPECT_EQ(m.done, 1);
    EXPECT_EQ(x[0], 130) << "the state before the marker";
}

// A datagram without the announcement (a forged one, or a peer that turns out to know only the
// lock-step) puts the exchange back in lock-step where it leaves it; the next announced one
// unlocks it again.
TEST_F(Net, ADatagramWithoutTheAnnouncementBringsBackTheLockStep) {
    for (int side : {ROLE_SERVER, ROLE_CLIENT}) {
        SCOPED_TRACE(side == ROLE_SERVER ? "server" : "client");
        Peer peer;
        const sockaddr_in game = start_as(side, peer, true);
        ASSERT_EQ(peer_current, 1);
        const std::string text = side == ROLE_SERVER ? "222" : "222 1 2 3 4 5 6 7 8 0 0";
        send_text(peer, game, text);
        exchange_pass();
        EXPECT_EQ(peer_current, 0);
        EXPECT_EQ(ej[0], 222);
        drain(peer);
        // The lock-step goes on: the server owes a state, the client its paddle, then each
        // waits for the other (here, for the announced answer already queued).
        send_text(peer, game, side == ROLE_SERVER ? "233" : "233 1 2 3 4 5 6 7 8 0 0",
                  side == ROLE_SERVER ? client_says(3) : server_says(300));
        j = 250;
        tick_step();
        Datagram due = receive(peer, 0);
        EXPECT_EQ(due.len, DATAGRAM_SIZE);
        EXPECT_EQ(due.text.substr(0, 4), side == ROLE_SERVER ? "250 " : "250");
        tick_step();
        EXPECT_EQ(ej[0], 233);
        EXPECT_EQ(peer_current, 1);
        close(s);
    }
}

// --- The server's judgement of the client's returns ---
//
// The test plays a client that sees each state, places its paddle by the ball it shows, and
// whose paddle reaches the server `delay` passes later. Ball 0 flies straight at the client's
// line at y 200; ball 1 drifts in mid-field. The server judges the client's side against the
// paddle placed by the state the client saw, looking back a third of a second at most.
namespace {

struct ReturnCase {
    const char *name;
    int delay;     // passes from a state to the client's paddle for it reaching the server
    float reach;   // the paddle covers ball 0 once the ball the client sees is left of this x
    bool forged;   // a paddle tagged with a state not yet sent, covering the ball, comes too
    bool returned; // else the server's point
};

const ReturnCase RETURN_CASES[] = {
    {"follows the ball, at once", 0, 1000, false, true},
    {"follows the ball, a round trip of 12 passes", 12, 1000, false, true},
    {"never there", 12, -1000, false, false},
    // Placed only once the ball comes close on the client's screen: a paddle judged on arrival
    // would be 12 passes old and miss.
    {"there in time on the client's screen", 12, 90, false, true},
    {"there in time, a round trip of 18 passes", 18, 90, false, true},
    {"there only after the ball is out on its screen", 12, 0, false, false},
    {"there in time, but slower than the look back", 30, 90, false, false},
    {"never there, with a forged paddle from the future", 12, -1000, true, false},
};

class NetReturns : public Net, public ::testing::WithParamInterface<ReturnCase> {};

} // namespace

TEST_P(NetReturns, TheClientHitsWhatItSaw) {
    const ReturnCase &c = GetParam();
    Peer cli;
    start_server_for(m, cli, client_says(0));
    const sockaddr_in game = loopback(PORT);
    x[0] = 150, y[0] = 200, xs[0] = -13, ys[0] = 0;
    x[1] = 400, y[1] = 300, xs[1] = 0.5f, ys[1] = 0;
    struct Due {
        int pass;
        uint32_t tag;
        float placed;
    };
    std::vector<Due> due;
    for (int pass = 0; pass < 80 && scorep == 0 && xs[0] < 0; pass++) {
        for (auto it = due.begin(); it != due.end();) {
            if (it->pass > pass) {
                ++it;
                continue;
            }
            send_text(cli, game, std::to_string(static_cast<int>(it->placed)),
                      client_says(it->tag));
            it = due.erase(it);
        }
        if (c.forged) send_text(cli, game, "205", client_says(state_no + 5));
        clamp_positions();
        exchange_pass();
        simulation_step(m);
        for (Datagram d; (d = receive(cli, 0)).len >= 0;) {
            float shown_paddle = 0;
            StateFields f = {};
            read_state(d.bytes.data(), d.bytes.size(), shown_paddle, f);
            const float placed = f.x[0] < c.reach ? f.y[0] + 5 : 400;
            due.push_back({pass + c.delay, static_cast<uint32_t>(announced(d, true)), placed});
        }
    }
    EXPECT_EQ(scorep, c.returned ? 0 : 1);
    EXPECT_EQ(scoree, 0);
    if (c.returned) {
        EXPECT_GT(xs[0], 0);
        EXPECT_FLOAT_EQ(x[0], 33 + xs[0])
            << "it left the client's paddle as it was judged, a step ago";
    }
}

INSTANTIATE_TEST_SUITE_P(Judgement, NetReturns, ::testing::ValuesIn(RETURN_CASES),
                         case_name<ReturnCase>);
