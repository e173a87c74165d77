// SPDX-License-Identifier: Zlib
// Bullet time: when the key starts it, the slow-down and the speed-up at the next side paddle,
// key repeat, and the trail index that the simulation step advances.
#include <gtest/gtest.h>

#include "test_support.h"

class Bullet : public ::testing::Test {
  protected:
    void SetUp() override {
        boot_game();
        reset_state();
        mode = MODE_NORMAL;
        xs[0] = 5.3f;
        xs[1] = -5.3f;
        ys[0] = 2;
        ys[1] = -1;
    }
    MainVars m;
};

TEST_F(Bullet, TheKeyWorksOnlyWithAChargeOutsideKickupsAndNetworkPlay) {
    const struct {
        int mode, btime, bav;
        bool starts;
    } cases[] = {
        {MODE_NORMAL, 0, 1, true},     {MODE_EASY, 0, 4, true},     {MODE_HARDER, 0, 2, true},
        {MODE_TWO_VS_TWO, 0, 1, true}, {MODE_NORMAL, 0, 0, false},  {MODE_NORMAL, 1, 3, false},
        {MODE_KICKUPS, 0, 2, false},   {MODE_NETWORK, 0, 2, false}, {MODE_HARD, 0, -1, false},
    };
    for (const auto &c : cases) {
        mode = c.mode;
        btime = c.btime;
        bav = c.bav;
        xs[0] = 6;
        bullet_start(m);
        SCOPED_TRACE(testing::Message()
                     << "mode " << c.mode << " btime " << c.btime << " bav " << c.bav);
        EXPECT_EQ(btime, c.starts ? 1 : c.btime);
        EXPECT_EQ(bav, c.starts ? c.bav - 1 : c.bav);
        EXPECT_EQ(xs[0], c.starts ? 2 : 6);
    }
}

TEST_F(Bullet, StartDividesEverySpeedAndStopsKeyRepeat) {
    key_repeat(1);
    bav = 1;
    bullet_start(m);
    EXPECT_EQ(xs[0], 1.76666677f);
    EXPECT_EQ(xs[1], -1.76666677f);
    EXPECT_EQ(ys[0], 0.666666687f);
    EXPECT_EQ(ys[1], -0.333333343f);
    EXPECT_EQ(key_repeat_setting(), 0);
}

TEST_F(Bullet, ASidePaddleEndsItFasterThanBefore) {
    bav = 1;
    bullet_start(m);
    xac = 40;
    x[0] = 605; // ball 0 on the right paddle, in its dead zone (no spin)
    y[0] = 235;
    x[1] = 300;
    y[1] = 100;
    Bounce(603, 240);
    EXPECT_EQ(btime, 0);
    EXPECT_EQ(xac, 0);
    EXPECT_EQ(key_repeat_setting(), 1);
    // Turned and sped up by the paddle, then every speed x 4.4.
    EXPECT_EQ(xs[0], -8.00653362f);
    EXPECT_EQ(ys[0], 2.9333334f);
    EXPECT_EQ(xs[1], -7.77333403f);
    EXPECT_EQ(ys[1], -1.4666667f);
}

TEST_F(Bullet, TwoHitsInOneCallMultiplyOnce) {
    bav = 1;
    xs[1] = 5.3f;
    bullet_start(m);
    x[0] = 605;
    y[0] = 235;
    x[1] = 601;
    y[1] = 236;
    Bounce(603, 240);
    EXPECT_EQ(xs[0], -8.00653362f);
    EXPECT_EQ(xs[1], -8.00653362f); // x 4.4 at ball 0's hit, then turned and x 1.03 only
}

TEST_F(Bullet, TopAndBottomPaddlesDoNotEndIt) {
    mode = MODE_TWO_VS_TWO;
    bav = 1;
    bullet_start(m);
    ej[1] = 300;
    x[0] = 300;
    y[0] = 20;
    Bounce2(1);
    EXPECT_EQ(btime, 1);
}

TEST_F(Bullet, TheTrailIndexAdvancesOncePerStepWhileOn) {
    // Balls mid-field, slow and apart: nothing is hit in these steps.
    mode = MODE_NORMAL;
    j = 100;
    ej[0] = 100;
    x[0] = 300;
    y[0] = 300;
    x[1] = 350;
    y[1] = 200;
    xs[0] = 0.5f;
    xs[1] = -0.5f;
    ys[0] = ys[1] = 0;
    for (int step = 1; step <= 3; step++) {
        simulation_step(m);
        EXPECT_EQ(xac, 0) << "off, step " << step;
    }
    btime = 1;
    for (int step = 1; step <= 3; step++) {
        simulation_step(m);
        EXPECT_EQ(xac, step) << "on, step " << step;
    }
    EXPECT_EQ(xa[2].x, x[0]); // the third step's frame was recorded at 2, then xac moved on
}

TEST_F(Bullet, TheTrailIndexStopsAtItsLastEntry) {
    mode = MODE_TWO_VS_TWO; // a slow ball between paddles can outlast the trail
    btime = 1;
    x[0] = 300;
    y[0] = 240;
    xs[0] = 0.01f;
    ys[0] = 0.01f;
    ej[0] = 240;
    ej[1] = ej[2] = 300;
    xac = TRAIL_LEN - 3;
    for (int step = 0; step < 5; step++) {
        simulation_step(m);
        ASSERT_LE(xac, TRAIL_LEN - 1);
    }
    EXPECT_EQ(xac, TRAIL_LEN - 1);
    EXPECT_FLOAT_EQ(xa[TRAIL_LEN - 1].x, x[0]); // the last entry keeps the newest position
}

TEST_F(Bullet, AHitInTheStepLeavesTheTrailIndexAtZero) {
    mode = MODE_NORMAL;
    btime = 1;
    xac = 12;
    j = 240;
    ej[0] = 100;
    x[0] = 596;
    y[0] = 235;
    xs[0] = 5;
    x[1] = 300;
    y[1] = 100;
    simulation_step(m);
    EXPECT_EQ(btime, 0);
    EXPECT_EQ(xac, 0);
}
