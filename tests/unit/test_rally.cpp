// SPDX-License-Identifier: Zlib
// Rally set-up and scoring: the seeded set-up of every mode, the field's bounds, the points,
// the bullet-time awards and what win leaves behind.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <ostream>

#include "test_support.h"

class Rally : public ::testing::Test {
  protected:
    void SetUp() override {
        boot_game();
        reset_state();
    }
};

// Expected rallies for a paddle at j 200, worked out from glibc's srand/rand sequence with a
// separate model of the generator (not with this code). The 2 vs 2 rows show the minimum
// speeds: seed 42 draws ys 3 and xs 3 (both become 4), 1765900802 draws xs -3 and ys -1 (both
// -4), 1765900803 draws ys 2, 1765900814 draws xs -0, 1765900822 draws ys -3, 1765900969 draws
// -0 on both axes (every 0 becomes +4).
struct SetupCase {
    unsigned seed;
    int mode;
    float ej0, x0, y0, xs0, ys0, x1, y1, xs1, ys1;
};

const SetupCase setup_cases[] = {
    {42u, 0, 206, 167, 419, 0, -9, 498, 30, 1, 0},
    {42u, 1, 206, 50, 206, 5.3f, 3, 590, 200, -5.3f, -1},
    {42u, 2, 206, 50, 206, 5.3f, 3, 590, 200, -5.3f, -1},
    {42u, 3, 206, 50, 206, 5.3f, 3, 590, 200, -5.3f, -1},
    {42u, 4, 206, 315, 236, 4, 4, 590, 200, -5.3f, -1},
    {42u, 5, 206, 50, 206, 5.3f, 3, 590, 200, -5.3f, -1},
    {42u, 10, 206, 50, 206, 13, 3, 590, 200, -13, -1},
    {1765900802u, 0, 262, 145, 419, -3, -9, 506, 30, 0, 0},
    {1765900802u, 1, 262, 50, 262, 5.3f, -1, 590, 200, -5.3f, 0},
    {1765900802u, 2, 262, 50, 262, 5.3f, -1, 590, 200, -5.3f, 0},
    {1765900802u, 3, 262, 50, 262, 5.3f, -1, 590, 200, -5.3f, 0},
    {1765900802u, 4, 262, 315, 236, -4, -4, 590, 200, -5.3f, 0},
    {1765900802u, 5, 262, 50, 262, 5.3f, -1, 590, 200, -5.3f, 0},
    {1765900802u, 10, 262, 50, 262, 13, -1, 590, 200, -13, 0},
    {1765900803u, 4, 267, 315, 236, 4, 4, 590, 200, -5.3f, 0},
    {1765900814u, 4, 217, 315, 236, 4, 4, 590, 200, -5.3f, 0},
    {1765900822u, 0, 151, 330, 419, -1, -9, 231, 30, -1, 0},
    {1765900822u, 1, 151, 50, 151, 5.3f, -3, 590, 200, -5.3f, -1},
    {1765900822u, 2, 151, 50, 151, 5.3f, -3, 590, 200, -5.3f, -1},
    {1765900822u, 3, 151, 50, 151, 5.3f, -3, 590, 200, -5.3f, -1},
    {1765900822u, 4, 151, 315, 236, -6, -4, 590, 200, -5.3f, -1},
    {1765900822u, 5, 151, 50, 151, 5.3f, -3, 590, 200, -5.3f, -1},
    {1765900822u, 10, 151, 50, 151, 13, -3, 590, 200, -13, -1},
    {1765900969u, 0, 112, 201, 419, -3, -9, 335, 30, 4, 0},
    {1765900969u, 1, 112, 50, 112, 5.3f, 0, 590, 200, -5.3f, 1},
    {1765900969u, 2, 112, 50, 112, 5.3f, 0, 590, 200, -5.3f, 1},
    {1765900969u, 3, 112, 50, 112, 5.3f, 0, 590, 200, -5.3f, 1},
    {1765900969u, 4, 112, 315, 236, 4, 4, 590, 200, -5.3f, 1},
    {1765900969u, 5, 112, 50, 112, 5.3f, 0, 590, 200, -5.3f, 1},
    {1765900969u, 10, 112, 50, 112, 13, 0, 590, 200, -13, 1},
};

std::ostream &operator<<(std::ostream &os, const SetupCase &c) {
    return os << "seed " << c.seed << " mode " << c.mode;
}

class RallySetup : public Rally, public ::testing::WithParamInterface<SetupCase> {};

TEST_P(RallySetup, InitPlacesBothBallsFromTheSeed) {
    const SetupCase &c = GetParam();
    mode = c.mode;
    st = c.seed;
    xs[0] = 99; // 2 vs 2 must draw its own, never keep an old speed
    ej[1] = ej[2] = 7;
    bounced = 5;
    grav = 0.5f;
    init(200);
    EXPECT_EQ(ej[0], c.ej0);
    EXPECT_EQ(x[0], c.x0);
    EXPECT_EQ(y[0], c.y0);
    EXPECT_EQ(xs[0], c.xs0);
    EXPECT_EQ(ys[0], c.ys0);
    EXPECT_EQ(x[1], c.x1);
    EXPECT_EQ(y[1], c.y1);
    EXPECT_EQ(xs[1], c.xs1);
    EXPECT_EQ(ys[1], c.ys1);
    EXPECT_EQ(ej[1], 200);
    EXPECT_EQ(ej[2], 200);
    EXPECT_EQ(grav, 0.1f);
    EXPECT_EQ(bounced, 0);
}

INSTANTIATE_TEST_SUITE_P(SeedAndMode, RallySetup, ::testing::ValuesIn(setup_cases));

TEST_F(Rally, InitTakesTheGivenPaddlePositionNotJ) {
    mode = MODE_NORMAL;
    j = 300;
    st = 42;
    init(77);
    EXPECT_EQ(y[1], 77);
}

TEST(RallyResult, FieldBoundsPerMode) {
    const struct {
        int mode;
        float bx, by;
        int result;
    } cases[] = {
        // Regular levels and the network match: the left and right edges only, strictly.
        {MODE_EASY, 10, 240, -1},
        {MODE_EASY, 9.99f, 240, 1},
        {MODE_NORMAL, 618, 240, -1},
        {MODE_NORMAL, 618.01f, 240, 0},
        {MODE_HARD, 300, -50, -1},
        {MODE_HARDER, 300, 600, -1},
        {MODE_NETWORK, 9, 240, 1},
        {MODE_NETWORK, 619, 240, 0},
        // 2 vs 2: the sides are the player's misses, top and bottom the opponents'.
        {MODE_TWO_VS_TWO, 10, 240, -1},
        {MODE_TWO_VS_TWO, 9.5f, 240, 0},
        {MODE_TWO_VS_TWO, 618, 240, -1},
        {MODE_TWO_VS_TWO, 618.5f, 240, 0},
        {MODE_TWO_VS_TWO, 300, 14, -1},
        {MODE_TWO_VS_TWO, 300, 13.5f, 1},
        {MODE_TWO_VS_TWO, 300, 456, -1},
        {MODE_TWO_VS_TWO, 300, 456.5f, 1},
        {MODE_TWO_VS_TWO, 5, 5, 0}, // the side test comes first
        // Kick-ups: the floor only, and 469 itself is out.
        {MODE_KICKUPS, 300, 468.99f, -1},
        {MODE_KICKUPS, 300, 469, 0},
        {MODE_KICKUPS, -40, 100, -1},
        {MODE_KICKUPS, 700, -100, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(rally_result(c.mode, c.bx, c.by), c.result)
            << "mode " << c.mode << " at " << c.bx << ", " << c.by;
}

struct PointCase {
    int mode;
    int ball;
    float bx, by;
    int scorep, scoree;
};

std::ostream &operator<<(std::ostream &os, const PointCase &c) {
    return os << "mode " << c.mode << " ball " << c.ball << " at " << c.bx << ", " << c.by;
}

class RallyPoint : public Rally, public ::testing::WithParamInterface<PointCase> {};

TEST_P(RallyPoint, PointsGoToTheRightSide) {
    const PointCase &c = GetParam();
    mode = c.mode;
    x[0] = x[1] = 300;
    y[0] = y[1] = 200;
    x[c.ball] = c.bx;
    y[c.ball] = c.by;
    win_check(c.ball);
    EXPECT_EQ(scorep, c.scorep) << "mode " << c.mode << " ball " << c.ball;
    EXPECT_EQ(scoree, c.scoree) << "mode " << c.mode << " ball " << c.ball;
}

const PointCase POINT_CASES[] = {
    {MODE_NORMAL, 0, 619, 200, 0, 1},     {MODE_NORMAL, 1, 5, 200, 1, 0},
    {MODE_HARDER, 1, 700, 200, 0, 1},     {MODE_NETWORK, 0, 2, 200, 1, 0},
    {MODE_TWO_VS_TWO, 0, 300, 460, 1, 0}, {MODE_TWO_VS_TWO, 0, 620, 200, 0, 1},
    {MODE_TWO_VS_TWO, 0, 300, 10, 1, 0},  {MODE_NORMAL, 0, 618, 200, 0, 0},
    {MODE_TWO_VS_TWO, 0, 300, 456, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(ModeAndBall, RallyPoint, ::testing::ValuesIn(POINT_CASES));

// A return that takes the speed past the float range ends the rally in the same sub-step, as
// if the ball had left through the edge it now heads for; a speed that stays finite, however
// large, plays on.
struct OverflowCase {
    const char *what;
    int mode;
    float bx, by, vx, vy;
    int scorep, scoree;
};

std::ostream &operator<<(std::ostream &os, const OverflowCase &c) {
    return os << c.what;
}

class RallyOverflow : public Rally, public ::testing::WithParamInterface<OverflowCase> {};

TEST_P(RallyOverflow, AnOverflowedSpeedEndsTheRally) {
    const OverflowCase &c = GetParam();
    mode = c.mode;
    st = 42;
    j = 240;
    ej[0] = 240;
    ej[1] = ej[2] = 200;
    x[1] = 300;
    y[1] = 100;
    x[0] = c.bx;
    y[0] = c.by;
    xs[0] = c.vx;
    ys[0] = c.vy;
    MoveBalls();
    EXPECT_EQ(scorep, c.scorep);
    EXPECT_EQ(scoree, c.scoree);
    for (float v : {x[0], y[0], xs[0], ys[0]})
        EXPECT_TRUE(std::isfinite(v)) << v;
}

const OverflowCase OVERFLOW_CASES[] = {
    {"right paddle, x speed overflows leftward", MODE_NORMAL, 600, 240, FLT_MAX, 0, 1, 0},
    {"left paddle, no speed-up at this speed", MODE_NORMAL, 30, 240, -FLT_MAX, 0, 0, 0},
    {"2 vs 2 bottom paddle, y speed overflows upward", MODE_TWO_VS_TWO, 200, 445, 0, FLT_MAX, 1, 0},
    {"2 vs 2 right paddle, x speed overflows leftward", MODE_TWO_VS_TWO, 600, 240, FLT_MAX, 0, 0,
     1},
};

INSTANTIATE_TEST_SUITE_P(Paddle, RallyOverflow, ::testing::ValuesIn(OVERFLOW_CASES));

// Two paddles that never miss, each returning the ball from the middle of its window (no spin):
// the right paddle's 3 % a return takes the speed past the float range after some hundreds of
// returns, and that return ends the rally with the player's point. Nothing turns NaN on the way.
TEST_F(Rally, AnEndlessRallyEndsWhenTheSpeedOverflows) {
    mode = MODE_HARDER;
    st = 42;
    j = 245;
    ej[0] = 245;
    x[0] = 300, y[0] = 240, xs[0] = 1e34f, ys[0] = 0; // as fast as thousands of returns make it
    x[1] = 300, y[1] = 450, xs[1] = 0, ys[1] = 0;     // ball 1 stands clear of ball 0's path
    int ticks = 0;
    while (scorep + scoree == 0 && ticks < 2000) {
        MoveBalls();
        ticks++;
        ASSERT_FALSE(std::isnan(x[0]) || std::isnan(xs[0])) << "tick " << ticks;
    }
    EXPECT_EQ(scorep, 1);
    EXPECT_EQ(scoree, 0);
    EXPECT_GT(ticks, 600) << "the returns go on until the speed overflows";
    EXPECT_TRUE(std::isfinite(xs[0]));
}

TEST_F(Rally, AKickupsMissChangesNoCounter) {
    mode = MODE_KICKUPS;
    scorep = 3;
    scoree = 2;
    btc = 1;
    bav = 2;
    btime = 1;
    y[1] = 470;
    x[0] = 300;
    y[0] = 200;
    win_check(1);
    EXPECT_EQ(scorep, 3);
    EXPECT_EQ(scoree, 2);
    EXPECT_EQ(btc, 1);
    EXPECT_EQ(bav, 2);
    EXPECT_EQ(btime, 1);
    EXPECT_EQ(y[1], 30); // the next Kick-ups rally is set up
}

struct AwardCase {
    const char *points;
    int bav_before, bav, btc;
};

std::ostream &operator<<(std::ostream &os, const AwardCase &c) {
    return os << c.points << " from " << c.bav_before;
}

class RallyAward : public Rally, public ::testing::WithParamInterface<AwardCase> {};

TEST_P(RallyAward, BulletTimeAwards) {
    // Each string is a run of points: 'o' the opponent's, 'p' the player's.
    const AwardCase &c = GetParam();
    mode = MODE_NORMAL;
    bav = c.bav_before;
    for (const char *p = c.points; *p; p++)
        win(*p == 'p');
    EXPECT_EQ(bav, c.bav) << c.points << " from " << c.bav_before;
    EXPECT_EQ(btc, c.btc) << c.points << " from " << c.bav_before;
}

const AwardCase AWARD_CASES[] = {
    {"o", 0, 0, 1},   {"oo", 0, 1, 0}, {"opo", 0, 0, 1}, {"oooo", 0, 2, 0},
    {"ooo", 1, 2, 1}, {"oo", 3, 4, 0}, {"oo", 4, 4, 0},  {"oooooo", 2, 4, 0},
    {"op", 0, 0, 0},  {"pp", 0, 0, 0}, {"oop", 0, 1, 0},
};

INSTANTIATE_TEST_SUITE_P(Points, RallyAward, ::testing::ValuesIn(AWARD_CASES));

class RallyWin : public Rally, public ::testing::WithParamInterface<int> {};

// flag: the player won the point (1) or the opponent (0).
TEST_P(RallyWin, StopsTheTickAndStartsTheNextRally) {
    const int flag = GetParam();
    mode = MODE_HARD;
    st = 42;
    j = 250;
    btime = 1;
    xac = 57;
    df = 2;
    shown = SCREEN_PLAY;
    win(flag);
    EXPECT_EQ(df, 6);
    EXPECT_EQ(btime, 0);
    EXPECT_EQ(xac, 0);
    // init ran with the old st and the current j (seed 42: ej[0] 206, ys 3 and -1).
    EXPECT_EQ(ej[0], 206);
    EXPECT_EQ(y[1], 250);
    EXPECT_EQ(ys[0], 3);
    // The result stands for a second; then st is renewed from the clock and play goes on.
    EXPECT_EQ(shown, SCREEN_POINT);
    EXPECT_EQ(shown_until, TEST_CLOCK_MS + 1000);
    EXPECT_EQ(st, 42);
    frozen_ms += 1000;
    MainVars m;
    end_timed_screen(m);
    EXPECT_EQ(shown, SCREEN_PLAY);
    EXPECT_EQ(st, (TEST_CLOCK_MS + 1000) / 1000);
}

INSTANTIATE_TEST_SUITE_P(EitherSide, RallyWin, ::testing::Values(0, 1));

TEST_F(Rally, BothBallsOutInOneSubStepScoreOnce) {
    mode = MODE_NORMAL;
    j = 240;
    ej[0] = 240;
    st = 42;
    // Both balls run out through the right edge in the first sub-step, far from the paddle.
    x[0] = 615;
    x[1] = 616;
    y[0] = 40;
    y[1] = 420;
    xs[0] = xs[1] = 25;
    ys[0] = ys[1] = 0;
    MoveBalls();
    EXPECT_EQ(scoree, 1);
    EXPECT_EQ(scorep, 0);
    EXPECT_EQ(x[0], 50); // the fresh rally, untouched by the rest of the tick
    EXPECT_EQ(x[1], 590);
}

struct ResultTextCase {
    int mode, flag, px;
};

std::ostream &operator<<(std::ostream &os, const ResultTextCase &c) {
    return os << "mode " << c.mode << " flag " << c.flag;
}

class RallyResultText : public Rally, public ::testing::WithParamInterface<ResultTextCase> {};

TEST_P(RallyResultText, ResultTextIsDrawnOverTheFrame) {
    // The texts land on the screen at their own places; the font's glyphs are not black.
    const ResultTextCase &c = GetParam();
    mode = c.mode;
    SDL_FillRect(screen, nullptr, 0);
    win(c.flag);
    draw_timed_screen();
    bool drawn = false, left_clear = true;
    for (int py = 196; py < 236; py++) {
        for (int px = c.px; px < c.px + 40; px++)
            if (!(screen_pixel(px, py) == Rgb{0, 0, 0})) drawn = true;
        for (int px = c.px - 20; px < c.px; px++)
            if (!(screen_pixel(px, py) == Rgb{0, 0, 0})) left_clear = false;
    }
    EXPECT_TRUE(drawn) << "mode " << c.mode << " flag " << c.flag;
    EXPECT_TRUE(left_clear) << "mode " << c.mode << " flag " << c.flag;
}

const ResultTextCase RESULT_TEXT_CASES[] = {
    {MODE_NORMAL, 1, 195}, {MODE_NORMAL, 0, 235}, {MODE_KICKUPS, 0, 160}};

INSTANTIATE_TEST_SUITE_P(ModeAndFlag, RallyResultText, ::testing::ValuesIn(RESULT_TEXT_CASES));
