// SPDX-License-Identifier: Zlib
// The main loop as a state machine over the game's screens: events pushed into SDL's queue, one
// pass at a time, with the timed screens on the stopped clock.
#include <sys/socket.h>

#include <cstring>
#include <ctime>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "net_peer.h"
#include "test_support.h"

namespace {

// The screens a test starts from and ends at, and the end of the game itself.
enum State {
    MODE_MENU = SCREEN_MODE_MENU,
    LEVEL_MENU = SCREEN_LEVEL_MENU,
    COUNTDOWN = SCREEN_COUNTDOWN,
    RUNNING = SCREEN_PLAY,
    PAUSED = SCREEN_PAUSE,
    DONE = SCREEN_NET_WAIT + 1,
};

const char *const STATE_NAMES[] = {"mode menu", "level menu", "countdown", "running",  "paused",
                                   "point",     "message",    "farewell",  "net wait", "done"};

enum Input { ESC, Q, P, R, SPACE, RETURN, KP_ENTER, CLICK, UP, DOWN, CLOSE };

const char *const INPUT_NAMES[] = {"Esc",   "q",     "p",  "r",    "Space", "Return",
                                   "Enter", "click", "Up", "Down", "close"};

void push_input(Input input) {
    static const int SYMS[] = {SDLK_ESCAPE, SDLK_q,      SDLK_p,       SDLK_r,
                               SDLK_SPACE,  SDLK_RETURN, SDLK_KP_ENTER};
    SDL_Event event{};
    switch (input) {
    case CLICK:
        event.type = SDL_MOUSEBUTTONDOWN;
        event.button.button = SDL_BUTTON_RIGHT; // any button selects
        event.button.state = SDL_PRESSED;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        return;
    case CLOSE:
        event.type = SDL_QUIT;
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        return;
    case UP:
        push_key(SDLK_UP);
        return;
    case DOWN:
        push_key(SDLK_DOWN);
        return;
    default:
        push_key(SYMS[input]);
    }
}

class Loop : public ::testing::Test {
  protected:
    MainVars m;

    void SetUp() override {
        boot_game();
        reset_state();
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        // Balls at rest in mid-field, so a simulation step in a test never ends a rally.
        x[0] = 300, y[0] = 200, x[1] = 330, y[1] = 260;
        ej[0] = 240;
        mouse_to(500, 300); // right of the menu entries
        j = mj2 = 300;
    }

    void mouse_to(int px, int py) { SDL_WarpMouse(px, py); }

    // A pass as the main loop runs it: a timed screen it begins lasts until the clock reaches
    // its end, and the pass then goes on.
    void pass() { run_pass_through(m); }

    void enter(State state) {
        if (state == DONE) return;
        shown = state;
        if (state == MODE_MENU || state == LEVEL_MENU) return;
        mode = MODE_NORMAL;
        stc = game_time();
    }

    State state() const { return m.done ? DONE : static_cast<State>(shown); }

    // Key presses still waiting in SDL's queue.
    int queued() const {
        SDL_Event events[8];
        SDL_PumpEvents();
        return SDL_PeepEvents(events, 8, SDL_PEEKEVENT, SDL_KEYDOWNMASK);
    }
};

// --- Every input in every state ---

struct Transition {
    State from;
    Input input;
    State to;
    int choice; // highlighted entry afterwards; before, 1 in the mode menu and 3 elsewhere
    int repeat; // key repeat afterwards: 1 on, 0 off, -1 left as it was
    int scores; // the scores afterwards: 1 as they were (4 and 7), 0 both back to 0
};

std::ostream &operator<<(std::ostream &os, const Transition &t) {
    return os << INPUT_NAMES[t.input] << " in " << STATE_NAMES[t.from];
}

class LoopTransition : public Loop, public ::testing::WithParamInterface<Transition> {};

TEST_P(LoopTransition, OnePass) {
    const Transition &t = GetParam();
    enter(t.from);
    m.choice = t.from == MODE_MENU ? 1 : 3;
    scorep = 4, scoree = 7;
    SDL_EnableKeyRepeat(500, 30); // a setting no key of the game makes
    push_input(t.input);
    pass();
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[t.to]);
    EXPECT_EQ(m.choice, t.choice);
    EXPECT_EQ(key_repeat_setting(), t.repeat);
    EXPECT_EQ(scorep, t.scores ? 4 : 0);
    EXPECT_EQ(scoree, t.scores ? 7 : 0);
}

const Transition TRANSITIONS[] = {
    // The mode menu, "Regular." highlighted.
    {MODE_MENU, ESC, DONE, 1, -1, 1},
    {MODE_MENU, Q, DONE, 1, -1, 1},
    {MODE_MENU, P, MODE_MENU, 1, -1, 1},
    {MODE_MENU, R, MODE_MENU, 1, -1, 1},
    {MODE_MENU, SPACE, LEVEL_MENU, 1, 0, 1},
    {MODE_MENU, RETURN, LEVEL_MENU, 1, 0, 1},
    {MODE_MENU, KP_ENTER, LEVEL_MENU, 1, 0, 1},
    {MODE_MENU, CLICK, LEVEL_MENU, 1, 0, 1},
    {MODE_MENU, UP, MODE_MENU, 4, -1, 1},
    {MODE_MENU, DOWN, MODE_MENU, 2, -1, 1},
    {MODE_MENU, CLOSE, DONE, 1, -1, 1},
    // The level menu, "Hard." highlighted.
    {LEVEL_MENU, ESC, MODE_MENU, 1, 0, 1},
    {LEVEL_MENU, Q, MODE_MENU, 1, 0, 1},
    {LEVEL_MENU, P, LEVEL_MENU, 3, -1, 1},
    {LEVEL_MENU, R, LEVEL_MENU, 3, -1, 1},
    {LEVEL_MENU, SPACE, COUNTDOWN, 3, 1, 1},
    {LEVEL_MENU, RETURN, COUNTDOWN, 3, 1, 1},
    {LEVEL_MENU, KP_ENTER, COUNTDOWN, 3, 1, 1},
    {LEVEL_MENU, CLICK, COUNTDOWN, 3, 1, 1},
    {LEVEL_MENU, UP, LEVEL_MENU, 2, -1, 1},
    {LEVEL_MENU, DOWN, LEVEL_MENU, 4, -1, 1},
    {LEVEL_MENU, CLOSE, DONE, 3, -1, 1},
    // The countdown goes on whatever is pressed; Esc only resets the highlight.
    {COUNTDOWN, ESC, COUNTDOWN, 1, 0, 1},
    {COUNTDOWN, Q, COUNTDOWN, 1, 0, 1},
    {COUNTDOWN, P, COUNTDOWN, 3, -1, 1},
    {COUNTDOWN, R, COUNTDOWN, 3, -1, 1},
    {COUNTDOWN, SPACE, COUNTDOWN, 3, -1, 1},
    {COUNTDOWN, RETURN, COUNTDOWN, 3, -1, 1},
    {COUNTDOWN, KP_ENTER, COUNTDOWN, 3, -1, 1},
    {COUNTDOWN, CLICK, COUNTDOWN, 3, -1, 1},
    {COUNTDOWN, UP, COUNTDOWN, 2, -1, 1},
    {COUNTDOWN, DOWN, COUNTDOWN, 4, -1, 1},
    {COUNTDOWN, CLOSE, DONE, 3, -1, 1},
    // Play running: leaving or restarting the match sets both scores to 0.
    {RUNNING, ESC, MODE_MENU, 1, 0, 0},
    {RUNNING, Q, MODE_MENU, 1, 0, 0},
    {RUNNING, P, PAUSED, 3, 0, 1},
    {RUNNING, R, COUNTDOWN, 3, 1, 0},
    {RUNNING, SPACE, RUNNING, 3, -1, 1},
    {RUNNING, RETURN, RUNNING, 3, -1, 1},
    {RUNNING, KP_ENTER, RUNNING, 3, -1, 1},
    {RUNNING, CLICK, RUNNING, 3, -1, 1},
    {RUNNING, UP, RUNNING, 2, -1, 1},
    {RUNNING, DOWN, RUNNING, 4, -1, 1},
    {RUNNING, CLOSE, DONE, 3, -1, 1},
    // The pause screen stays until p.
    {PAUSED, ESC, PAUSED, 1, 0, 1},
    {PAUSED, Q, PAUSED, 1, 0, 1},
    {PAUSED, P, RUNNING, 3, 1, 1},
    {PAUSED, R, PAUSED, 3, -1, 1},
    {PAUSED, SPACE, PAUSED, 3, -1, 1},
    {PAUSED, RETURN, PAUSED, 3, -1, 1},
    {PAUSED, KP_ENTER, PAUSED, 3, -1, 1},
    {PAUSED, CLICK, PAUSED, 3, -1, 1},
    {PAUSED, UP, PAUSED, 2, -1, 1},
    {PAUSED, DOWN, PAUSED, 4, -1, 1},
    {PAUSED, CLOSE, DONE, 3, -1, 1},
};

INSTANTIATE_TEST_SUITE_P(EveryInput, LoopTransition, ::testing::ValuesIn(TRANSITIONS));

// --- Leaving and restarting a match ---

// The scores a restart zeroes are in the table above.
TEST_F(Loop, RestartKeepsModeAndChargesAndStartsTheClocks) {
    enter(RUNNING);
    mode = MODE_HARD;
    bav = 2, btc = 1, btime = 1, timerc = 9;
    frozen_ms += 5000;
    const time_t now = game_time();
    push_key(SDLK_r);
    pass();
    EXPECT_EQ(state(), COUNTDOWN);
    EXPECT_EQ(btime, 0);
    EXPECT_EQ(mode, MODE_HARD);
    EXPECT_EQ(bav, 2);
    EXPECT_EQ(btc, 1);
    EXPECT_EQ(stc, now);
    EXPECT_EQ(st, now);
    EXPECT_LE(timerc, 1); // the countdown screen of the same pass reads the clock again
}

// --- Network roles: the quit key goes to the peer, not to the menus ---

TEST_F(Loop, EscInANetworkRoleSendsTheQuitMarker) {
    for (int side : {ROLE_SERVER, ROLE_CLIENT}) {
        SCOPED_TRACE(side == ROLE_SERVER ? "server" : "client");
        m = MainVars();
        enter(RUNNING);
        mode = MODE_NETWORK;
        role = side;
        sr = 1; // the server's next step is a send, so it does not wait for the client
        scorep = 3;
        Peer peer;
        s = socket(AF_INET, SOCK_DGRAM, 0);
        si_other = peer.addr;
        slen = sizeof peer.addr;

        handle_key(SDLK_q, m);
        EXPECT_EQ(m.done, 1);
        EXPECT_EQ(shown, SCREEN_PLAY); // not the local Esc: the match is not left first
        EXPECT_EQ(scorep, 3);
        const Datagram got = receive(peer);
        EXPECT_EQ(got.len, 512);
        EXPECT_EQ(got.text, "-666");
        close(s);
        quitting = 0;
    }
}

// --- Up and Down ---

TEST_F(Loop, UpAndDownWrapTheHighlight) {
    const struct {
        int from, key, to;
    } cases[] = {{1, SDLK_UP, 4}, {4, SDLK_DOWN, 1}, {2, SDLK_UP, 1}, {3, SDLK_DOWN, 4}};
    for (const auto &c : cases) {
        m.choice = c.from;
        push_key(c.key);
        pass();
        EXPECT_EQ(m.choice, c.to) << "from " << c.from;
    }
}

class LoopArrows : public Loop, public ::testing::WithParamInterface<State> {};

TEST_P(LoopArrows, MoveThePaddleSevenWhileTheMouseRests) {
    enter(GetParam());
    pass();
    push_key(SDLK_UP);
    pass();
    EXPECT_EQ(j, 293);
    push_key(SDLK_DOWN);
    push_key(SDLK_DOWN);
    pass();
    EXPECT_EQ(j, 307);
    pass(); // the mouse has not moved: the paddle stays where the keys put it
    EXPECT_EQ(j, 307);
    mouse_to(500, 250);
    pass();
    EXPECT_EQ(j, 250);
}

std::string state_name(const ::testing::TestParamInfo<State> &info) {
    std::string name = STATE_NAMES[info.param];
    for (char &c : name)
        if (c == ' ') c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(CountdownAndPause, LoopArrows, ::testing::Values(COUNTDOWN, PAUSED),
                         state_name);

// Hidden, the window lacks every kind of focus, whatever the driver grants a shown one; it is
// shown again however the test ends.
struct HiddenWindow {
    HiddenWindow() { show_window(false); }
    ~HiddenWindow() { show_window(true); }
};

// While play runs the pointer is held on the paddle whenever the window lacks focus; the
// countdown and the pause leave it free.
TEST_F(Loop, RunningWithoutFocusHoldsThePointerOnThePaddle) {
    const HiddenWindow hidden;
    ASSERT_EQ(SDL_GetAppState(), 0);
    pass(); // the menu takes the mouse x
    enter(RUNNING);
    mouse_to(100, 100);
    pass();
    EXPECT_EQ(j, 300);
    EXPECT_EQ(m.mouse_x, 500);
    push_key(SDLK_UP);
    pass();
    pass();
    EXPECT_EQ(j, 293);
    int px = 0, py = 0;
    SDL_GetMouseState(&px, &py);
    EXPECT_EQ(px, 500);
    EXPECT_EQ(py, 293);

    push_key(SDLK_p); // paused: the pointer is free again
    pass();
    mouse_to(100, 100);
    pass();
    EXPECT_EQ(j, 100);
}

TEST_F(Loop, ArrowsInTheMenusLeaveThePaddle) {
    push_key(SDLK_UP);
    pass();
    EXPECT_EQ(j, 300);
}

TEST_F(Loop, ArrowStepsStopAtTheClamps) {
    enter(PAUSED);
    const struct {
        int start, key, after;
    } cases[] = {
        {40, SDLK_UP, 37}, {441, SDLK_DOWN, 444}, {44, SDLK_UP, 37}, {437, SDLK_DOWN, 444}};
    for (const auto &c : cases) {
        j = c.start;
        push_key(c.key);
        pass();
        EXPECT_EQ(j, c.after) << "from " << c.start;
    }
}

// --- The mouse reading and the clamps ---

TEST_F(Loop, PaddleTakesTheMouseOnlyWhenItMovedVertically) {
    pass();
    j = 100; // as if moved by the keys
    mouse_to(450, 300);
    pass();
    EXPECT_EQ(j, 100) << "a horizontal move keeps the paddle";
    EXPECT_EQ(m.mouse_x, 450);
    mouse_to(450, 301);
    pass();
    EXPECT_EQ(j, 301);
    EXPECT_EQ(mj2, 301);
}

TEST_F(Loop, ClampsRunInEveryStateAndSpareKickupsOpponent) {
    const struct {
        int mx, my, mode;
        float ej0;
        int mi, mouse_x, j;
        float ej0_after;
    } cases[] = {
        {10, 20, MODE_NORMAL, 500.0f, 37, 10, 37, 439.0f},
        {630, 470, MODE_NORMAL, 10.0f, 604, 630, 444, 40.0f},
        {37, 37, MODE_HARDER, 40.0f, 37, 37, 37, 40.0f},
        {604, 444, MODE_EASY, 439.0f, 604, 604, 444, 439.0f},
        {36, 445, MODE_TWO_VS_TWO, 439.5f, 37, 36, 444, 439.0f},
        {605, 36, MODE_HARD, 39.5f, 604, 605, 37, 40.0f},
        {10, 20, MODE_KICKUPS, 500.0f, 37, 10, 37, 500.0f},
        {10, 20, MODE_KICKUPS, -5.0f, 37, 10, 37, -5.0f},
    };
    for (const auto &c : cases) {
        mode = c.mode;
        ej[0] = c.ej0;
        mouse_to(c.mx, c.my);
        pass();
        EXPECT_EQ(mi, c.mi) << c.mx << "," << c.my;
        EXPECT_EQ(m.mouse_x, c.mouse_x) << c.mx << "," << c.my;
        EXPECT_EQ(j, c.j) << c.mx << "," << c.my;
        EXPECT_EQ(ej[0], c.ej0_after) << c.mx << "," << c.my << " mode " << c.mode;
    }
}

// --- Menus through the loop ---

TEST_F(Loop, HoverHighlightsTheEntryUnderThePointer) {
    mouse_to(250, 285);
    pass();
    EXPECT_EQ(m.choice, 3);
    mouse_to(250, 235); // between two entries: the highlight stays
    pass();
    EXPECT_EQ(m.choice, 3);
    mouse_to(371, 205);
    pass();
    EXPECT_EQ(m.choice, 3);
    mouse_to(370, 205);
    pass();
    EXPECT_EQ(m.choice, 1);
}

class LoopHover : public Loop, public ::testing::WithParamInterface<State> {};

TEST_P(LoopHover, DoesNothingOnceAMatchIsSetUp) {
    enter(GetParam());
    mouse_to(250, 285);
    pass();
    EXPECT_EQ(m.choice, 1);
}

INSTANTIATE_TEST_SUITE_P(MatchSetUp, LoopHover, ::testing::Values(COUNTDOWN, RUNNING, PAUSED),
                         state_name);

struct MenuPath {
    const char *path;
    int first, second; // entries selected in the mode menu, then the level menu
    int mode;
};

std::ostream &operator<<(std::ostream &os, const MenuPath &p) {
    return os << p.path;
}

class LoopMenuPath : public Loop, public ::testing::WithParamInterface<MenuPath> {};

TEST_P(LoopMenuPath, StartsItsMode) {
    const MenuPath &c = GetParam();
    mode = 7; // none of the game's
    for (int entry : {c.first, c.second}) {
        if (!entry) continue;
        while (m.choice != entry) {
            push_key(SDLK_DOWN);
            pass();
        }
        push_key(SDLK_RETURN);
        pass();
    }
    EXPECT_EQ(state(), COUNTDOWN);
    EXPECT_EQ(mode, c.mode);
}

const MenuPath MENU_PATHS[] = {
    {"Regular. Easy.", 1, 1, MODE_EASY}, {"Regular. Normal.", 1, 2, MODE_NORMAL},
    {"Regular. Hard.", 1, 3, MODE_HARD}, {"Regular. Harder.", 1, 4, MODE_HARDER},
    {"Kickups.", 2, 0, MODE_KICKUPS},    {"2 vs 2.", 3, 0, MODE_TWO_VS_TWO}};

INSTANTIATE_TEST_SUITE_P(EveryMode, LoopMenuPath, ::testing::ValuesIn(MENU_PATHS));

TEST_F(Loop, ExitEntryEndsWithoutAMatch) {
    mode = 7; // none of the game's
    m.choice = 4;
    push_key(SDLK_SPACE);
    pass();
    EXPECT_EQ(m.done, 1);
    EXPECT_EQ(shown, SCREEN_MODE_MENU);
    EXPECT_EQ(mode, 7);
}

// --- The countdown ---

struct CountdownCase {
    int ago; // seconds since stc
    State state;
    int timerc;
};

std::ostream &operator<<(std::ostream &os, const CountdownCase &c) {
    return os << c.ago << " s";
}

class LoopCountdown : public Loop, public ::testing::WithParamInterface<CountdownCase> {};

TEST_P(LoopCountdown, RunsUntilTheClockReadsStcPlusFour) {
    const CountdownCase &c = GetParam();
    enter(COUNTDOWN);
    const time_t now = game_time();
    stc = now - c.ago;
    pass();
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[c.state]);
    EXPECT_EQ(timerc, c.timerc);
    if (c.state == RUNNING) {
        EXPECT_EQ(st, now);
    }
}

INSTANTIATE_TEST_SUITE_P(Seconds, LoopCountdown,
                         ::testing::Values(CountdownCase{0, COUNTDOWN, 0},
                                           CountdownCase{1, COUNTDOWN, 1},
                                           CountdownCase{3, COUNTDOWN, 3},
                                           CountdownCase{4, RUNNING, 4},
                                           CountdownCase{9, RUNNING, 9}));

// --- A hidden page (the browser's) ---

struct HiddenCase {
    State from;
    State to; // after pause_hidden and a pass
};

std::ostream &operator<<(std::ostream &os, const HiddenCase &c) {
    return os << STATE_NAMES[c.from];
}

class LoopHidden : public Loop, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(LoopHidden, PausesPlayAndNothingElse) {
    const HiddenCase &c = GetParam();
    enter(c.from);
    pause_hidden();
    pass();
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[c.to]);
}

// A paused countdown shows the pause screen, as paused play does; p brings it back (below).
INSTANTIATE_TEST_SUITE_P(States, LoopHidden,
                         ::testing::Values(HiddenCase{MODE_MENU, MODE_MENU},
                                           HiddenCase{LEVEL_MENU, LEVEL_MENU},
                                           HiddenCase{COUNTDOWN, PAUSED},
                                           HiddenCase{RUNNING, PAUSED},
                                           HiddenCase{PAUSED, PAUSED}));

// Hidden at "2..", back a minute later: the pause screen, and p brings "2.." back, not play.
TEST_F(Loop, HiddenCountdownKeepsItsSecondsUntilP) {
    enter(COUNTDOWN);
    stc = game_time() - 2;
    pass();
    ASSERT_EQ(timerc, 2);
    pause_hidden();
    EXPECT_EQ(key_repeat_setting(), 0);
    frozen_ms += 60000;
    pass();
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[PAUSED]);
    EXPECT_EQ(paused_from, SCREEN_COUNTDOWN);
    EXPECT_EQ(raw_pixel(screen, 5, 240), 0u) << "the pause screen shows, not the field";
    push_key(SDLK_p);
    pass();
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[COUNTDOWN]);
    EXPECT_EQ(timerc, 2);
    EXPECT_EQ(key_repeat_setting(), 1);
    frozen_ms += 2000;
    pass();
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[RUNNING]);
}

// The clock stands while the page is hidden and runs on from there on return, the main loop's
// rest included; the calendar goes on.
TEST_F(Loop, StoppedClockStandsAndRunsOnFromThere) {
    const long long at = game_ms();
    const time_t day = game_time();
    stop_clock();
    frozen_ms += 60000;
    EXPECT_EQ(game_ms(), at);
    EXPECT_EQ(game_us(), at * 1000);
    EXPECT_EQ(game_time(), day + 60);
    stop_clock(); // a second hiding changes nothing
    start_clock();
    EXPECT_EQ(game_ms(), at);
    frozen_ms += 5;
    EXPECT_EQ(game_ms(), at + 5);
    EXPECT_EQ(game_us(), (at + 5) * 1000);
    rest_until_us((at + 20) * 1000);
    EXPECT_EQ(game_ms(), at + 20);
    start_clock(); // a second showing changes nothing
    EXPECT_EQ(game_ms(), at + 20);
}

// Hidden while a point's result or a message stands over play or the countdown: it does not run
// out unseen, but stays for the rest of its time on return; the pause screen follows it, and p
// brings back what was under it.
struct HiddenTimedCase {
    const char *what;
    State under;
    int key; // the message's key; none for a point
};

std::ostream &operator<<(std::ostream &os, const HiddenTimedCase &c) {
    return os << c.what;
}

class LoopHiddenTimed : public Loop, public ::testing::WithParamInterface<HiddenTimedCase> {};

TEST_P(LoopHiddenTimed, StandsWhileHiddenThenPauses) {
    const HiddenTimedCase &c = GetParam();
    enter(c.under);
    stc = game_time() - 2;
    run_pass(m);
    if (c.key) {
        push_key(c.key);
    } else {
        x[1] = 617, y[1] = 100, xs[1] = 5, ys[1] = 0; // out on the right within this step
    }
    run_pass(m);
    const int timed = shown;
    ASSERT_TRUE(timed_screen()) << STATE_NAMES[timed];
    const long long left = shown_until - game_ms();
    pause_hidden();
    stop_clock();
    frozen_ms += 60000;
    run_pass(m);
    EXPECT_EQ(shown, timed) << "ran out while hidden";
    start_clock();
    frozen_ms += left - 1;
    run_pass(m);
    EXPECT_EQ(shown, timed) << "cut short on return";
    frozen_ms += 1;
    run_pass(m);
    run_pass(m);
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[PAUSED]);
    EXPECT_EQ(paused_from, c.under);
    EXPECT_EQ(key_repeat_setting(), 0);
    push_key(SDLK_p);
    run_pass(m);
    EXPECT_STREQ(STATE_NAMES[state()], STATE_NAMES[c.under]);
    if (c.under == COUNTDOWN) {
        EXPECT_EQ(timerc, 2);
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, LoopHiddenTimed,
                         ::testing::Values(HiddenTimedCase{"a point", RUNNING, 0},
                                           HiddenTimedCase{"a message over play", RUNNING, SDLK_s},
                                           HiddenTimedCase{"a message over the countdown",
                                                           COUNTDOWN, SDLK_s}));

// --- Toggles ---

TEST_F(Loop, SecondToggleWithinTheRearmTimeIsIgnored) {
    const struct {
        int key;
        int *flag;
        int first;
    } cases[] = {{SDLK_s, &sound, 1}, {SDLK_s, &sound, 0}, {SDLK_f, &full, 0}};
    for (const auto &c : cases) {
        toggles_armed = 1;
        *c.flag = c.first;
        push_key(c.key);
        pass();
        EXPECT_EQ(*c.flag, !c.first);
        EXPECT_EQ(toggles_armed, 0);
        push_key(c.key);
        pass();
        EXPECT_EQ(*c.flag, !c.first) << "changed twice";
    }
}

// The second key waits in the queue through the first one's message and finds the keys
// disarmed.
TEST_F(Loop, SoundToggleDisarmsFullScreenToo) {
    push_key(SDLK_s);
    push_key(SDLK_f);
    pass();
    EXPECT_EQ(sound, 0);
    EXPECT_EQ(full, 0);
    EXPECT_EQ(queued(), 0);
}

// The dummy driver's full screen is its 1024 x 768 display, where a game pixel is 1.6 of the
// window's: 123 and 234 start between two of them.
TEST_F(Loop, FullScreenOnPutsThePointerOnThePaddle) {
    m.mouse_x = 123;
    j = 234;
    push_key(SDLK_f);
    run_pass(m);
    frozen_ms = shown_until; // the message's end, before the pass reads the mouse again
    SDL_WarpMouse(5, 5);
    run_pass(m);
    int px = 0, py = 0;
    pointer_in_game(px, py);
    EXPECT_EQ(px, 123);
    EXPECT_EQ(py, 234);
}

TEST_F(Loop, BulletTimeKeyWorksOutsidePlayToo) {
    mode = MODE_NORMAL;
    bav = 2;
    xs[0] = 3, xs[1] = -6;
    SDL_EnableKeyRepeat(1, 1);
    push_key(SDLK_b);
    pass();
    EXPECT_EQ(btime, 1);
    EXPECT_EQ(bav, 1);
    EXPECT_EQ(key_repeat_setting(), 0);
}

// --- The end of the loop ---

// However the game is left, the farewell is the last picture the player sees: nothing of the
// menu or the field is drawn after "BYE" in the pass that ends the game.
struct Farewell {
    State from;
    Input input;
    int choice; // the highlighted entry
};

std::ostream &operator<<(std::ostream &os, const Farewell &f) {
    return os << INPUT_NAMES[f.input] << " in " << STATE_NAMES[f.from] << " on entry " << f.choice;
}

class LoopFarewell : public Loop, public ::testing::WithParamInterface<Farewell> {};

TEST_P(LoopFarewell, ByeIsTheLastPicture) {
    const Farewell f = GetParam();
    enter(f.from);
    m.choice = f.choice;
    push_input(f.input);
    keep_presents = true;
    pass();
    keep_presents = false;
    ASSERT_EQ(state(), DONE);
    ASSERT_FALSE(presents.empty());
    // "BYE" at 310, 230 on black, and nothing else anywhere.
    int lit_inside = 0, lit_outside = 0;
    for (int py = 0; py < 480; py++)
        for (int px = 0; px < 640; px++) {
            const bool inside = px >= 310 && px < 400 && py >= 230 && py < 280;
            if (presents.back()[py * 640 + px] != 0) (inside ? lit_inside : lit_outside)++;
        }
    EXPECT_GT(lit_inside, 0);
    EXPECT_EQ(lit_outside, 0);
}

INSTANTIATE_TEST_SUITE_P(EveryWayOut, LoopFarewell,
                         ::testing::Values(Farewell{MODE_MENU, ESC, 1}, Farewell{MODE_MENU, Q, 2},
                                           Farewell{MODE_MENU, SPACE, 4},
                                           Farewell{MODE_MENU, CLICK, 4},
                                           Farewell{MODE_MENU, CLOSE, 1},
                                           Farewell{LEVEL_MENU, CLOSE, 1},
                                           Farewell{RUNNING, CLOSE, 1}));

TEST_F(Loop, MainLoopEndsAfterThePassThatSetsDone) {
    push_key(SDLK_DOWN);
    push_key(SDLK_ESCAPE);
    push_key(SDLK_DOWN); // handled in the same pass as Esc
    main_loop(m);
    EXPECT_EQ(m.done, 1);
    EXPECT_EQ(m.choice, 3);
}

// --- Timed screens: what shows, and the input that waits ---

// A message stands for its time on the game's clock. Meanwhile a pass does nothing and presents
// nothing, and a key pressed waits in the queue; at the message's end the same pass goes on with
// it.
TEST_F(Loop, MessageHoldsTheQueuedKeysUntilItsEnd) {
    enter(RUNNING);
    push_key(SDLK_s);
    push_key(SDLK_p);
    keep_presents = true;
    run_pass(m);
    EXPECT_EQ(shown, SCREEN_MESSAGE);
    EXPECT_EQ(sound, 0);
    EXPECT_EQ(presents.size(), 1u);
    EXPECT_EQ(queued(), 1);
    frozen_ms += 399;
    run_pass(m);
    EXPECT_EQ(shown, SCREEN_MESSAGE);
    EXPECT_EQ(presents.size(), 1u);
    EXPECT_EQ(queued(), 1);
    EXPECT_EQ(toggles_armed, 1);
    frozen_ms += 1;
    run_pass(m);
    keep_presents = false;
    EXPECT_EQ(toggles_armed, 0);
    EXPECT_EQ(shown, SCREEN_PAUSE);
    EXPECT_EQ(queued(), 0);
    EXPECT_EQ(presents.size(), 2u) << "the pause screen";
}

void show_pixels(const std::vector<Uint32> &pixels) {
    for (int py = 0; py < screen->h; py++)
        memcpy(static_cast<Uint8 *>(screen->pixels) + py * screen->pitch, &pixels[py * screen->w],
               screen->w * sizeof(Uint32));
}

// A point: its result over the last frame at once, then a second in which nothing moves and no
// key is taken, then the new rally's field, whose clock starts there.
TEST_F(Loop, PointStandsStillForASecondThenShowsTheNewRally) {
    enter(RUNNING);
    st = 42;
    run_pass(m);
    const std::vector<Uint32> last = screen_pixels();
    x[1] = 617, y[1] = 100, xs[1] = 5, ys[1] = 0; // out on the right within this step
    keep_presents = true;
    run_pass(m);
    push_key(SDLK_p);
    EXPECT_EQ(shown, SCREEN_POINT);
    EXPECT_EQ(scoree, 1);
    EXPECT_EQ(st, 42);
    ASSERT_EQ(presents.size(), 1u);
    show_pixels(last);
    PutString(screen, 235, 196, "AI Wins!");
    EXPECT_TRUE(presents[0] == screen_pixels()) << "the result over the frame before";
    const float rally[2] = {x[0], x[1]};

    frozen_ms += 999;
    run_pass(m);
    EXPECT_EQ(presents.size(), 1u);
    EXPECT_EQ(queued(), 1);
    frozen_ms += 1;
    run_pass(m);
    EXPECT_EQ(shown, SCREEN_PLAY);
    EXPECT_EQ(st, game_time());
    EXPECT_EQ(x[0], rally[0]) << "the stand-still's end moves nothing";
    EXPECT_EQ(x[1], rally[1]);
    EXPECT_EQ(queued(), 1) << "the pass after the stand-still only shows the new rally";
    ASSERT_EQ(presents.size(), 2u);
    draw_field();
    EXPECT_TRUE(presents[1] == screen_pixels());
    run_pass(m);
    keep_presents = false;
    EXPECT_EQ(shown, SCREEN_PAUSE);
}

} // namespace
