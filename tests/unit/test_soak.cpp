// SPDX-License-Identifier: Zlib
// A long run of every mode as the main loop drives it: scripted paddles, the clamps of every
// pass, bullet time now and then, and the game clock moving on a frame's time per step, so
// every rally is seeded afresh. Each mode runs from several fixed clock starts. After every
// step: no NaN anywhere, the trail index inside the trail, and no ball in play with a speed or
// position beyond the float range (an overflowed speed ends its rally). Prints the steps per
// second it managed (not an assertion).
//
// TAVLO_SOAK_SHIFT_S, when set, moves every clock start on by that many seconds, to play other
// rallies by hand; the test itself always runs from the same starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <tuple>

#include "test_support.h"

namespace {

const int STEPS = 33000; // per clock start; three starts per mode
const int FRAME_MS = 16; // how far the clock moves on per step, as at 60 frames a second
const long long DAY_MS = 86400000LL;

// The ball coming at the player's paddle soonest, or -1.
int incoming_ball() {
    int best = -1;
    for (int i = 0; i <= l; i++)
        if (xs[i] > 0 && (best < 0 || x[i] > x[best])) best = i;
    return best;
}

// A player who chases the ball at a hand's speed for a while, then drifts in a sine for a
// while, so rallies both run long (fast balls) and end.
void move_player(long step) {
    bool chase = (step / 3000) % 3 != 2;
    if (mode == MODE_KICKUPS) {
        int low = y[0] > y[1] ? 0 : 1;
        int target = chase ? static_cast<int>(x[low]) + 5 : 320 + 250 * std::sin(step * 0.01);
        mi += std::clamp(target - mi, -14, 14);
        return;
    }
    int ball_in = incoming_ball();
    int target = chase && ball_in >= 0 ? static_cast<int>(y[ball_in]) - 2
                                       : 240 + 200 * std::sin(step * 0.013);
    j += std::clamp(target - j, -12, 12);
}

// What the game guarantees after every step, or the first broken promise.
std::string broken_promise() {
    const float *floats[] = {x, y, xs, ys, ej, es, &grav};
    const int counts[] = {2, 2, 2, 2, 3, 3, 1};
    for (int a = 0; a < 7; a++)
        for (int i = 0; i < counts[a]; i++)
            if (std::isnan(floats[a][i])) return "a NaN";
    if (xac < 0 || xac > TRAIL_LEN - 1) return "the trail index outside the trail";
    if (l < 0 || l > 1) return "the last ball index outside the balls";
    for (int i = 0; i <= l; i++)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(xs[i]) ||
            !std::isfinite(ys[i]))
            return "ball " + std::to_string(i) + " in play beyond the float range";
    return "";
}

long long shift_ms() {
    const char *shift = std::getenv("TAVLO_SOAK_SHIFT_S");
    return shift ? std::atoll(shift) * 1000 : 0;
}

} // namespace

// The mode, and the clock start as days after the tests' usual moment.
class Soak : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(Soak, EveryStepKeepsTheGamesPromises) {
    boot_game();
    reset_state();
    // Every step draws its whole frame, as the pass would, but onto a screen of one pixel:
    // nobody looks at the soak's frames, and clipped to one pixel they cost next to nothing
    // (at the window's full size they take the soak from about 4 s to about 60 s).
    SDL_Surface *const window = screen;
    screen = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, window->format->Rmask,
                                  window->format->Gmask, window->format->Bmask, 0);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    mode = std::get<0>(GetParam());
    frozen_ms = TEST_CLOCK_MS + std::get<1>(GetParam()) * DAY_MS + 1000LL * mode + shift_ms();
    if (mode == MODE_NETWORK) role = ROLE_SERVER; // the server runs the whole game
    shown = SCREEN_PLAY;
    MainVars m;
    j = mi = 240;
    st = game_time();
    init(j);

    long bad_step = -1;
    std::string broken;
    float fastest = 0;
    auto start = std::chrono::steady_clock::now();
    for (long step = 0; step < STEPS && bad_step < 0; step++) {
        move_player(step);
        // The client's paddle in a network match drifts as a peer's would.
        if (mode == MODE_NETWORK) ej[0] = 240 + 190 * std::sin(step * 0.02);
        clamp_positions(); // as every pass of the main loop does
        if (step % 700 == 350) {
            bav = 4;
            bullet_start(m);
        }
        simulation_step(m);
        // A point's second of stand-still passes at once, as the main loop rests it out.
        if (timed_screen()) {
            frozen_ms = shown_until;
            end_timed_screen(m);
        }
        draw_field(); // every step's frame, as the pass draws it
        frozen_ms += FRAME_MS;
        broken = broken_promise();
        if (!broken.empty()) bad_step = step;
        for (int i = 0; i <= l; i++)
            fastest = std::fmax(fastest, std::fmax(std::fabs(xs[i]), std::fabs(ys[i])));
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(bad_step, -1) << broken << ": x " << x[0] << ", " << x[1] << " y " << y[0] << ", "
                            << y[1] << " xs " << xs[0] << ", " << xs[1] << " ys " << ys[0] << ", "
                            << ys[1] << " ej " << ej[0] << " xac " << xac;
    if (mode != MODE_KICKUPS) {
        EXPECT_GT(scorep + scoree, 0); // rallies did end
    }
    SDL_FreeSurface(screen);
    screen = window;
    std::cout << "mode " << mode << ": " << STEPS / seconds << " steps/s, points " << scorep << ":"
              << scoree << ", fastest ball " << fastest << " px/step\n";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Soak,
                         ::testing::Combine(::testing::Values(0, 1, 2, 3, 4, 5, 10),
                                            ::testing::Values(0, 1, 2)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>> &param_info) {
                             return "mode" + std::to_string(std::get<0>(param_info.param)) +
                                    "_day" + std::to_string(std::get<1>(param_info.param));
                         });
