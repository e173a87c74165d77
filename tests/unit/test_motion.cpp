// SPDX-License-Identifier: Zlib
// Ball motion and collisions: the paddle and ball hit tests at the ends of their windows, the
// speed-ups, spins and bounds as the game stores them (double constants, float results), the
// sub-stepping and its early end, walls, and Kick-ups gravity.
#include <gtest/gtest.h>

#include <ostream>

#include "test_support.h"

class Motion : public ::testing::Test {
  protected:
    void SetUp() override {
        boot_game();
        reset_state();
        mode = MODE_NORMAL;
        st = 42;
        // Ball 1 parked mid-field, clear of every paddle and of ball 0.
        x[1] = 300;
        y[1] = 100;
    }
    static void place(int i, float bx, float by, float vx, float vy) {
        x[i] = bx;
        y[i] = by;
        xs[i] = vx;
        ys[i] = vy;
    }
};

// Expected floats below are the game's rules worked out in double precision and rounded to
// single precision once per stored result (for instance -5 * 1.03 -> -5.1500001f, and a spin
// of 30 px * 0.08 -> 2.4000001f, where a float constant would give 2.39999986f).
TEST_F(Motion, SidePaddleHits) {
    const struct {
        int line, pos;
        float bx, by, vx, vy;
        bool hit;
        float xs_after, ys_after, x_after;
    } cases[] = {
        // Right paddle at 240: window 205..265 along y, x from 600 on with no outer limit.
        {603, 240, 600, 205, 5, 1, true, -5.1500001f, -1.39999998f, 598},
        {603, 240, 600, 265, 5, 0, true, -5.1500001f, 2.4000001f, 598},
        {603, 240, 600, 204.99f, 5, 0, false, 5, 0, 600},
        {603, 240, 600, 265.01f, 5, 0, false, 5, 0, 600},
        {603, 240, 599.99f, 240, 5, 0, false, 5, 0, 599.99f},
        {603, 240, 700, 240, 5, 0, true, -5.1500001f, 0.400000006f, 598},
        // The spin's dead zone, pos - 9 to pos - 1, both ends included.
        {603, 240, 610, 231, 5, 1, true, -5.1500001f, 1, 598},
        {603, 240, 610, 239, 5, 1, true, -5.1500001f, 1, 598},
        {603, 240, 610, 230.9f, 5, 0, true, -5.1500001f, -0.328000486f, 598},
        {603, 240, 610, 239.1f, 5, 0, true, -5.1500001f, 0.328000486f, 598},
        // (2.00000048 - 32) * 0.08 in double; in float the difference would round to -30 first
        // and give -2.4000001f.
        {603, 37, 600, 2.00000048f, 1, 0, true, -1.02999997f, -2.39999986f, 598},
        // Vertical speed: bounded at 6 downward only.
        {603, 240, 610, 265, 5, 5.5f, true, -5.1500001f, 6, 598},
        {603, 240, 610, 205, 5, -5.5f, true, -5.1500001f, -7.9000001f, 598},
        // Signed 8.8 rule: the right paddle always speeds up, even a ball already moving left.
        {603, 240, 610, 235, 20, 0, true, -20.6000004f, 0, 598},
        {603, 240, 610, 235, -3, 0, true, 3.08999991f, 0, 598},
        // Left paddle at 240: x up to 30, no lower limit; speeds up only below 8.8.
        {20, 240, 30, 235, -5, 0, true, 5.1500001f, 0, 33},
        {20, 240, 30.01f, 235, -5, 0, false, -5, 0, 30.01f},
        {20, 240, -20, 235, -5, 0, true, 5.1500001f, 0, 33},
        {20, 240, 25, 235, -8.79999924f, 0, true, 9.06399918f, 0, 33},
        {20, 240, 25, 235, -8.8f, 0, true, 8.8f, 0, 33},
        {20, 240, 25, 235, -20, 0, true, 20, 0, 33},
        {20, 240, 25, 204.99f, -5, 0, false, -5, 0, 25},
    };
    for (const auto &c : cases) {
        place(0, c.bx, c.by, c.vx, c.vy);
        df = 3;
        Bounce(c.line, c.pos);
        SCOPED_TRACE(testing::Message() << "line " << c.line << " ball " << c.bx << ", " << c.by
                                        << " speed " << c.vx << ", " << c.vy);
        EXPECT_EQ(xs[0], c.xs_after);
        EXPECT_EQ(ys[0], c.ys_after);
        EXPECT_EQ(x[0], c.x_after);
        EXPECT_EQ(df, c.hit ? 6 : 3);
        EXPECT_EQ(side_paddle_hit(c.line, c.pos, c.bx, c.by), c.hit);
    }
}

TEST_F(Motion, BothBallsOnOnePaddleInOneCall) {
    place(0, 601, 230, 5, 0);
    place(1, 605, 250, 6, 0);
    Bounce(603, 240);
    EXPECT_EQ(x[0], 598);
    EXPECT_EQ(x[1], 598);
    EXPECT_LT(xs[0], 0);
    EXPECT_LT(xs[1], 0);
}

TEST_F(Motion, TwoVsTwoSidePaddlesIgnoreBallOne) {
    mode = MODE_TWO_VS_TWO;
    place(0, 300, 240, 5, 0);
    place(1, 605, 240, 6, 0);
    Bounce(603, 240);
    EXPECT_EQ(xs[1], 6);
    EXPECT_EQ(x[1], 605);
}

TEST_F(Motion, TopAndBottomPaddleHits) {
    mode = MODE_TWO_VS_TWO;
    const struct {
        int k;
        float pad, bx, by, vx, vy;
        bool hit;
        float xs_after, ys_after, y_after;
    } cases[] = {
        // Top paddle at 200: window 174..234 along x, y below 28; dead zone 200..208.
        {1, 200, 174, 27, 1, -5, true, -2, 5.0999999f, 30},
        {1, 200, 234, 27, 1, -5, true, 4, 5.0999999f, 30},
        {1, 200, 173.9f, 27, 1, -5, false, 1, -5, 27},
        {1, 200, 234.1f, 27, 1, -5, false, 1, -5, 27},
        {1, 200, 200, 28, 1, -5, false, 1, -5, 28},
        {1, 200, 200, 20, 1, -5, true, 1, 5.0999999f, 30},
        {1, 200, 208, 20, 1, -5, true, 1, 5.0999999f, 30},
        {1, 200, 204, 20, 1, -10, true, 1, 10, 30},        // 10 is not below 8.8
        {1, 200, 234, 20, 5, -5, true, 8, 5.0999999f, 30}, // no bound on the spin
        // Worked out in double: in float, 30 - (pad + 4) rounds to 24 (spin 3.4000001f), and
        // pad + 34 rounds up onto the ball at 36.0000038 (a hit).
        {1, 2.00000048f, 30, 20, 1, -5, true, 3.39999986f, 5.0999999f, 30},
        {1, 2.00000215f, 36.0000038f, 20, 1, -5, false, 1, -5, 20},
        // Bottom paddle: y above 444; the returned speed is negative, so always sped up.
        {2, 200, 204, 444.5f, 0, 5, true, 0, -5.0999999f, 442},
        {2, 200, 204, 444, 0, 5, false, 0, 5, 444},
        {2, 200, 204, 450, 0, 10, true, 0, -10.1999998f, 442},
        {2, 200, 174, 450, 0, 5, true, -3, -5.0999999f, 442},
    };
    for (const auto &c : cases) {
        ej[c.k] = c.pad;
        place(0, c.bx, c.by, c.vx, c.vy);
        df = 2;
        btime = 1;
        Bounce2(c.k);
        SCOPED_TRACE(testing::Message() << "paddle " << c.k << " ball " << c.bx << ", " << c.by);
        EXPECT_EQ(xs[0], c.xs_after);
        EXPECT_EQ(ys[0], c.ys_after);
        EXPECT_EQ(y[0], c.y_after);
        EXPECT_EQ(df, c.hit ? 6 : 2);
        EXPECT_EQ(btime, 1); // only the side paddles end bullet time
    }
}

struct KickHit {
    float bx, by, vx, vy;
    bool hit;
    float xs_after, ys_after, y_after;
};

std::ostream &operator<<(std::ostream &os, const KickHit &c) {
    return os << "ball " << c.bx << ", " << c.by;
}

class MotionKickHit : public Motion, public ::testing::WithParamInterface<KickHit> {};

TEST_P(MotionKickHit, KickupsPaddleHits) {
    const KickHit &c = GetParam();
    mode = MODE_KICKUPS;
    place(0, c.bx, c.by, c.vx, c.vy);
    place(1, 40, 100, 0, 0);
    df = 4;
    Bounce3(300);
    EXPECT_EQ(xs[0], c.xs_after);
    EXPECT_EQ(ys[0], c.ys_after);
    EXPECT_EQ(y[0], c.y_after);
    EXPECT_EQ(bounced, c.hit ? 1 : 0);
    EXPECT_EQ(grav, c.hit ? 0.101999998f : 0.1f);
    EXPECT_EQ(df, 4); // Kick-ups has no sub-steps to end
}

const KickHit KICK_HITS[] = {
    // Paddle at 300: window 265..325 along x, y from 440 on; dead zone 291..299.
    {265, 440, 0, 5, true, -2.4000001f, -5, 439},
    {325, 440, 0, 5, true, 2.4000001f, -5, 439},
    {325, 439.9f, 0, 5, false, 0, 5, 439.9f},
    {264.9f, 450, 0, 5, false, 0, 5, 450},
    {325.1f, 450, 0, 5, false, 0, 5, 450},
    {291, 460, 1, 5, true, 1, -5, 439},
    {299, 460, 1, 5, true, 1, -5, 439},
    {325, 450, 5, 5, true, 6, -5, 439},
    {265, 450, -5, 5, true, -7.4000001f, -5, 439}, // no lower bound
};

INSTANTIATE_TEST_SUITE_P(Window, MotionKickHit, ::testing::ValuesIn(KICK_HITS));

TEST_F(Motion, KickupsPaddleTakesBothBalls) {
    mode = MODE_KICKUPS;
    place(0, 295, 445, 0, 4);
    place(1, 300, 441, 0, 6);
    Bounce3(300);
    EXPECT_EQ(bounced, 2);
    EXPECT_EQ(grav, 0.103999995f);
    EXPECT_EQ(ys[0], -4);
    EXPECT_EQ(ys[1], -6);
}

TEST_F(Motion, BallsTouchWithinTwelvePixels) {
    const struct {
        float x1, x0, y0; // ball 1 at (x1, 200)
        bool touch;
    } cases[] = {
        {300, 312, 212, true},
        {300, 288, 188, true},
        {300, 312, 188, true},
        {300, 300, 200, true},
        {300, 312.01f, 200, false},
        {300, 300, 187.99f, false},
        {300, 287, 205, false},
        // x1 + 12 is 13.0000006 in double; in float it would round up onto ball 0.
        {1.0000006f, 13.000001f, 200, false},
    };
    for (const auto &c : cases) {
        place(1, c.x1, 200, 3, 1);
        place(0, c.x0, c.y0, 4, -2);
        df = 1;
        BounceBalls();
        SCOPED_TRACE(testing::Message() << "ball 0 " << c.x0 << ", " << c.y0 << " ball 1 " << c.x1);
        EXPECT_EQ(balls_touch(x[0], y[0], x[1], y[1]), c.touch);
        EXPECT_EQ(xs[0], c.touch ? -4 : 4);
        EXPECT_EQ(ys[0], c.touch ? 2 : -2);
        EXPECT_EQ(xs[1], c.touch ? -3 : 3);
        EXPECT_EQ(ys[1], c.touch ? -1 : 1);
        EXPECT_EQ(x[0], c.x0); // nothing is moved
        EXPECT_EQ(df, c.touch ? 6 : 1);
    }
}

TEST_F(Motion, FreeBallsTravelTheirSpeedInFiveParts) {
    j = 400;
    ej[0] = 400;
    place(0, 100, 100, 5, 2.5f);
    place(1, 400, 300, -4, -1);
    MoveBalls();
    EXPECT_FLOAT_EQ(x[0], 105);
    EXPECT_FLOAT_EQ(y[0], 102.5f);
    EXPECT_FLOAT_EQ(x[1], 396);
    EXPECT_FLOAT_EQ(y[1], 299);
    EXPECT_EQ(xinc, 1);
    EXPECT_EQ(yinc2, -0.2f);
}

TEST_F(Motion, AHitEndsTheTickAfterItsSubStep) {
    // Ball 0 reaches the right paddle in the first sub-step: ball 1 gets a fifth of its travel
    // and the turned ball 0 does not move again this tick.
    j = 240;
    ej[0] = 400;
    place(0, 595, 240, 25, 0);
    place(1, 300, 100, -10, 5);
    MoveBalls();
    EXPECT_EQ(x[0], 598);
    EXPECT_EQ(xs[0], -25.75f);
    EXPECT_EQ(x[1], 298);
    EXPECT_EQ(y[1], 101);
    EXPECT_EQ(xinc, 5); // the increments stay as fixed at the start
}

TEST_F(Motion, ABallPastTheRightEdgeIsStillReturned) {
    j = 240;
    ej[0] = 400;
    place(0, 610, 240, 50, 0);
    MoveBalls();
    EXPECT_EQ(scoree, 0);
    EXPECT_EQ(x[0], 598);
    EXPECT_LT(xs[0], 0);
}

TEST_F(Motion, TheLeftPaddleLineIsTheTruncatedPosition) {
    // ej[0] 239.9 is the paddle at 239: window 204..264.
    j = 400;
    ej[0] = 239.9f;
    place(0, 35, 264.5f, -10, 0);
    MoveBalls();
    EXPECT_EQ(scorep, 0);
    EXPECT_LT(xs[0], 0); // missed: 264.5 lies beyond 239 + 25
}

// Ball 0 is tested where it stands before the tick; ball 1 after MoveBalls has moved both.
struct WallCase {
    int ball;
    float by, vy;
    float ys_after, y_after;
};

std::ostream &operator<<(std::ostream &os, const WallCase &c) {
    return os << "ball " << c.ball << " at " << c.by;
}

class MotionWall : public Motion, public ::testing::WithParamInterface<WallCase> {};

TEST_P(MotionWall, WallsTurnEachBallInItsOwnTurnOfTheBallLoop) {
    const WallCase &c = GetParam();
    mode = MODE_EASY;
    j = 240;
    ej[0] = 240;
    place(0, 300, 200, 0.0001f, 0);
    place(1, 330, 300, 0.0001f, 0);
    x[c.ball] = 200;
    y[c.ball] = c.by;
    ys[c.ball] = c.vy;
    MainVars m;
    simulation_step(m);
    EXPECT_EQ(ys[c.ball], c.ys_after);
    EXPECT_FLOAT_EQ(y[c.ball], c.y_after);
}

const WallCase WALL_CASES[] = {
    {0, 10.5f, -2, 2, 12.5f},   {0, 11, -2, -2, 9},
    {0, 459.5f, 2, -2, 457.5f}, {0, 459, 2, 2, 461},
    {1, 10.9f, -1, 1, 9.9f},    {1, 459.1f, 1, -1, 460.1f},
    {1, 11.5f, -1, 1, 10.5f},   {1, 458.5f, 1, -1, 459.5f},
    {0, 5, 3, -3, 2}, // beyond the wall and already coming back: turned out again
};

INSTANTIATE_TEST_SUITE_P(BallAndHeight, MotionWall, ::testing::ValuesIn(WALL_CASES));

struct GravityCase {
    float vy, ys_after, y_after;
};

std::ostream &operator<<(std::ostream &os, const GravityCase &c) {
    return os << "ys " << c.vy;
}

class MotionGravity : public Motion, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(MotionGravity, KickupsGravityAndTheHoldAtNine) {
    const GravityCase &c = GetParam();
    mode = MODE_KICKUPS;
    mi = 500;
    place(0, 300, 100, 2, c.vy);
    place(1, 100, 100, 0, 0);
    MainVars m;
    simulation_step(m);
    EXPECT_EQ(x[0], 302);
    EXPECT_EQ(ys[0], c.ys_after);
    EXPECT_EQ(y[0], c.y_after);
}

const GravityCase GRAVITY_CASES[] = {
    {12, 9.10000038f, 109.099998f},
    {9, 9.10000038f, 109.099998f},
    {-15, -8.89999962f, 91.0999985f},
    {0, 0.100000001f, 100.099998f},
};

INSTANTIATE_TEST_SUITE_P(Speed, MotionGravity, ::testing::ValuesIn(GRAVITY_CASES));

TEST_F(Motion, KickupsPaddleSeesBallZeroMovedAndBallOneNot) {
    mode = MODE_KICKUPS;
    mi = 300;
    place(0, 300, 435, 0, 5); // reaches 440.1 before the paddle test
    place(1, 290, 438, 0, 5); // tested at 438, then falls to 443.1
    MainVars m;
    simulation_step(m);
    EXPECT_EQ(y[0], 439);
    EXPECT_LT(ys[0], 0);
    EXPECT_GT(ys[1], 0);
    EXPECT_FLOAT_EQ(y[1], 443.102f); // under the gravity ball 0's hit has just raised
    EXPECT_EQ(bounced, 1);
}

TEST_F(Motion, KickupsSideWallSkipsThePaddleForThatTick) {
    mode = MODE_KICKUPS;
    mi = 300;
    place(0, 300, 445, 0, 1);
    place(1, 630, 100, 2, 0); // beyond the right wall: turned, and no paddle test
    MainVars m;
    simulation_step(m);
    EXPECT_EQ(xs[1], -2);
    EXPECT_EQ(bounced, 0);
    EXPECT_EQ(scorep + scoree, 0);
}

TEST_F(Motion, KickupsBallLostThroughTheFloor) {
    mode = MODE_KICKUPS;
    mi = 100;
    st = 42;
    place(0, 400, 462, 0, 7); // 462 + 7.1 = 469.1: out
    place(1, 200, 100, 0, 0);
    MainVars m;
    simulation_step(m);
    EXPECT_EQ(scorep + scoree, 0);
    EXPECT_EQ(ys[0], -9); // a new Kick-ups rally
}

TEST_F(Motion, APeerPaddleBeyondTheIntRangeOnlyMisses) {
    // A network peer may send any int as its paddle; the server simulates with it before the
    // next clamp. Stored as a float, INT_MAX becomes 2^31, which no int can hold.
    mode = MODE_NETWORK;
    role = ROLE_SERVER;
    j = 400;
    for (float peer : {2147483648.0f, -2147483648.0f, 3e38f, -3e38f}) {
        ej[0] = peer;
        place(0, 40, 240, -13, 0);
        place(1, 300, 100, 0, 0);
        MoveBalls();
        EXPECT_EQ(xs[0], -13) << "peer " << peer;
        EXPECT_FLOAT_EQ(x[0], 27) << "peer " << peer;
    }
}
