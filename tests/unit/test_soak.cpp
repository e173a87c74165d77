// A long run of every mode as the main loop drives it: scripted paddles, the clamps of every
// pass, bullet time now and then, and after every step all positions and speeds finite and the
// trail index inside the trail. Prints the steps per second it managed (not an assertion).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <iostream>

#include "test_support.h"

namespace {

const int STEPS = 100000;

int clamp(int v, int lo, int hi) {
    return v < lo ? lo : v > hi ? hi : v;
}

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
        mi += clamp(target - mi, -14, 14);
        return;
    }
    int ball_in = incoming_ball();
    int target = chase && ball_in >= 0 ? static_cast<int>(y[ball_in]) - 2
                                       : 240 + 200 * std::sin(step * 0.013);
    j += clamp(target - j, -12, 12);
}

bool finite_state() {
    for (int i = 0; i < 2; i++)
        if (!std::isfinite(x[i]) || !std::isfinite(y[i]) || !std::isfinite(xs[i]) ||
            !std::isfinite(ys[i]))
            return false;
    for (int i = 0; i < 3; i++)
        if (!std::isfinite(ej[i]) || !std::isfinite(es[i])) return false;
    return std::isfinite(grav);
}

} // namespace

class Soak : public ::testing::TestWithParam<int> {};

TEST_P(Soak, EveryStepStaysFiniteAndInsideTheTrail) {
    boot_game();
    reset_state();
    rally_pause_ms = 0;
    pacing = 0;
    mode = GetParam();
    if (mode == MODE_NETWORK) server = ROLE_SERVER; // the server runs the whole game
    MainVars m;
    j = mi = 240;
    st = 1765900800 + mode;
    init(j);

    long bad_step = -1;
    float fastest = 0;
    auto start = std::chrono::steady_clock::now();
    for (long step = 0; step < STEPS && bad_step < 0; step++) {
        move_player(step);
        // The client's paddle in a network match drifts as a peer's would.
        if (mode == MODE_NETWORK) ej[0] = 240 + 190 * std::sin(step * 0.02);
        // The clamps of every pass of the main loop.
        j = clamp(j, 37, 444);
        mi = clamp(mi, 37, 604);
        if (mode != MODE_KICKUPS) {
            if (ej[0] < 40.0) ej[0] = 40.0;
            if (ej[0] > 439.0) ej[0] = 439.0;
        }
        if (step % 700 == 350) {
            bav = 4;
            bullet_start(m);
        }
        sim_step(m);
        if (!finite_state() || xac < 0 || xac > TRAIL_LEN - 1) bad_step = step;
        fastest = std::fmax(fastest, std::fmax(std::fabs(xs[0]), std::fabs(xs[1])));
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    EXPECT_EQ(bad_step, -1) << "x " << x[0] << ", " << x[1] << " y " << y[0] << ", " << y[1]
                            << " xs " << xs[0] << ", " << xs[1] << " ys " << ys[0] << ", " << ys[1]
                            << " ej " << ej[0] << " xac " << xac;
    if (mode != MODE_KICKUPS) {
        EXPECT_GT(scorep + scoree, 0); // rallies did end
    }
    std::cout << "mode " << mode << ": " << STEPS / seconds << " steps/s, points " << scorep << ":"
              << scoree << ", fastest ball " << fastest << " px/step\n";
}

INSTANTIATE_TEST_SUITE_P(EveryMode, Soak, ::testing::Values(0, 1, 2, 3, 4, 5, 10),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return "mode" + std::to_string(info.param);
                         });
