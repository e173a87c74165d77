// SPDX-License-Identifier: Zlib
// The computer paddles: which ball the left paddle follows, its step per level, the Harder
// prediction, and the three paddles of 2 vs 2.
#include <gtest/gtest.h>

#include "test_support.h"

class Ai : public ::testing::Test {
  protected:
    void SetUp() override {
        boot_game();
        reset_state();
    }
    MainVars m;
};

TEST_F(Ai, TheBallComingFirstIsFollowed) {
    // Ball 0 stands at y 100 and ball 1 at y 300, the paddle at 200 with a last step of 1.5:
    // following ball 0 gives 194, ball 1 gives 206, none keeps the last step (201.5).
    const struct {
        float x0, xs0, x1, xs1, ej_after;
    } cases[] = {
        {50, 5.3f, 590, -5.3f, 206}, // a rally's start: ball 1 comes, ball 0 leaves
        {300, 4, 200, 4, 201.5f},    // both leave
        {200, -4, 300, -4, 194},     // both come: the nearer one
        {300, -4, 200, -4, 206},
        {250, -4, 250, -4, 201.5f}, // both come level: neither is nearer
        {300, -4, 200, 0, 201.5f},  // the nearer one stands: neither counts
        {300, -4, 200, 0.01f, 194}, // the nearer one leaves: the farther one is followed
        {200, 0, 300, 4, 201.5f},   // a standing ball is never followed
    };
    for (const auto &c : cases) {
        mode = MODE_NORMAL;
        x[0] = c.x0;
        xs[0] = c.xs0;
        x[1] = c.x1;
        xs[1] = c.xs1;
        y[0] = 100;
        y[1] = 300;
        ej[0] = 200;
        es[0] = 1.5f;
        move_paddles(m);
        EXPECT_EQ(ej[0], c.ej_after) << c.x0 << " " << c.xs0 << " / " << c.x1 << " " << c.xs1;
    }
}

TEST_F(Ai, LevelsCloseAGapAtTheirSpeed) {
    const struct {
        int mode;
        float gap, step;
        int ai_speed;
    } cases[] = {
        {MODE_EASY, 100, 4, 4},   {MODE_NORMAL, 100, 6, 6}, {MODE_HARD, 100, 8, 8},
        {MODE_EASY, -100, -4, 4}, {MODE_HARD, -100, -8, 8}, {MODE_NORMAL, 5.5f, 5.5f, 6},
        {MODE_HARD, -8, -8, 8},
    };
    for (const auto &c : cases) {
        mode = c.mode;
        btime = 1; // bullet time does not slow the Regular paddle
        x[0] = 300;
        xs[0] = 5;
        x[1] = 400;
        xs[1] = -5;
        ej[0] = 200;
        y[1] = 200 + c.gap;
        move_paddles(m);
        EXPECT_EQ(es[0], c.step) << "mode " << c.mode << " gap " << c.gap;
        EXPECT_EQ(ej[0], 200 + c.step) << "mode " << c.mode << " gap " << c.gap;
        EXPECT_EQ(m.ai_speed, c.ai_speed);
    }
}

TEST(AiPredict, HandWorkedPaths) {
    const struct {
        float px, py, vx, vy, target, step;
    } cases[] = {
        // 100 -> 0 in five steps; y 20, 15, 10 (below 11: turns), 15, 20, 25.
        {100, 20, -20, -5, 200, -35},
        // 50 steps to x 15; y climbs to 463, turns at the test before step 10, ends at 176.
        {315, 400, -6, 7, 100, 1.52f},
        // A straight ball: 40, 30, 20, 10.
        {40, 400, -10, 0, 100, 100},
        // Already at or past the line: no steps, the paddle holds still.
        {15, 300, -10, 0, 100, 0},
        {10, 300, -10, 0, 100, 0},
        {-40, 300, -10, 0, 100, 0},
        // Not coming left: no arrival, no step.
        {300, 300, 5, 0, 100, 0},
        {300, 300, 0, 3, 100, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ai_predict(c.px, c.py, c.vx, c.vy, c.target), c.step)
            << c.px << ", " << c.py << " moving " << c.vx << ", " << c.vy;
}

TEST_F(Ai, AiReadsTheBallItIsGiven) {
    x[1] = 100;
    y[1] = 20;
    xs[1] = -20;
    ys[1] = -5;
    EXPECT_EQ(ai(200, 1), -35);
    EXPECT_EQ(y[1], 20); // works on copies
    EXPECT_EQ(ys[1], -5);
}

// The Harder paddle takes the predicted step whole, however long; a ball already past its line
// gives none.
TEST_F(Ai, HarderStepsStraightToThePrediction) {
    const struct {
        float bx, step;
    } cases[] = {
        {40, 100}, // 40, 30, 20, 10: y 400 at x 15, 300 below the paddle in one step
        {12, 0},   // already past x 15: the last step (9) is dropped too
    };
    for (const auto &c : cases) {
        mode = MODE_HARDER;
        x[0] = c.bx;
        y[0] = 400;
        xs[0] = -10;
        ys[0] = 0;
        x[1] = 300;
        xs[1] = 5;
        ej[0] = 100;
        es[0] = 9;
        move_paddles(m);
        EXPECT_EQ(es[0], c.step) << "ball at " << c.bx;
        EXPECT_EQ(ej[0], 100 + c.step) << "ball at " << c.bx;
    }
}

TEST_F(Ai, NoComputerPaddleInKickupsOrANetworkMatch) {
    for (int md : {MODE_KICKUPS, MODE_NETWORK}) {
        mode = md;
        x[0] = 300;
        xs[0] = -5;
        y[0] = 400;
        x[1] = 400;
        xs[1] = 5;
        ej[0] = ej[1] = ej[2] = 100;
        es[0] = 3;
        move_paddles(m);
        EXPECT_EQ(ej[0], 100) << "mode " << md;
        EXPECT_EQ(ej[1], 100) << "mode " << md;
        EXPECT_EQ(es[0], 3) << "mode " << md;
    }
}

TEST_F(Ai, TwoVsTwoPaddleSteps) {
    // The ball stands far from all three paddles (left at 200, top and bottom at 300), so
    // each step is the full team speed before the slow-downs.
    const struct {
        float bx, by, vx, vy;
        int btime;
        float left, top, bottom;
    } cases[] = {
        {500, 450, -3, -3, 0, 7, 7, 1.75f},   // coming left and up
        {500, 450, 3, 3, 0, 1.75f, 1.75f, 7}, // leaving the left and the top paddle
        {100, 20, -3, 3, 0, -7, -1.75f, -7},
        {500, 450, -3, -3, 1, 2.33333325f, 2.33333325f, 0.583333313f},
        {500, 450, 3, 3, 1, 0.583333313f, 0.583333313f, 2.33333325f},
        {302, 203, 3, -3, 0, 0.75f, 2, 0.5f}, // small gaps: no limit reached
        {500, 450, 0, 0, 0, 7, 7, 7},         // a standing ball leaves no paddle
    };
    for (const auto &c : cases) {
        mode = MODE_TWO_VS_TWO;
        btime = c.btime;
        x[0] = c.bx;
        y[0] = c.by;
        xs[0] = c.vx;
        ys[0] = c.vy;
        ej[0] = 200;
        ej[1] = ej[2] = 300;
        move_paddles(m);
        SCOPED_TRACE(testing::Message() << "ball " << c.bx << ", " << c.by << " moving " << c.vx
                                        << ", " << c.vy << " bullet " << c.btime);
        EXPECT_EQ(es[0], c.left);
        EXPECT_EQ(es[1], c.top);
        EXPECT_EQ(es[2], c.bottom);
        EXPECT_EQ(ej[0], 200 + c.left);
        EXPECT_EQ(ej[1], 300 + c.top);
    }
}

TEST_F(Ai, TwoVsTwoBounds) {
    const struct {
        float ej0, ej1, ej2, bx, by, after0, after1, after2;
    } cases[] = {
        {444, 578, 578, 620, 470, 445, 580, 580},
        {36, 37, 37, 0, 0, 35, 35, 35},
        {440, 575, 40, 600, 460, 445, 580, 47},
    };
    for (const auto &c : cases) {
        mode = MODE_TWO_VS_TWO;
        ej[0] = c.ej0;
        ej[1] = c.ej1;
        ej[2] = c.ej2;
        x[0] = c.bx;
        y[0] = c.by;
        xs[0] = -1; // coming at the left paddle, and neither up nor down
        ys[0] = 0;
        move_paddles(m);
        EXPECT_EQ(ej[0], c.after0);
        EXPECT_EQ(ej[1], c.after1);
        EXPECT_EQ(ej[2], c.after2);
    }
}
