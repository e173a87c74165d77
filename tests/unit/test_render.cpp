// SPDX-License-Identifier: Zlib
// The play field: which images and texts a frame holds for each mode and network role, and
// where. Every check compares the screen with the game's own images and Font3 drawn onto a
// scratch surface, so the tests do not depend on the art.
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// What one image or text leaves on a surface: for each pixel of its box, whether it is drawn
// and in which colour. Drawn onto a black and onto a white scratch surface; the pixels that
// come out the same in both are the drawn ones, whatever the colour key.
struct Stamp {
    int w = 0, h = 0;
    std::vector<bool> drawn;
    std::vector<Rgb> colour;
};

Stamp make_stamp(int w, int h, const std::function<void(SDL_Surface *)> &draw) {
    const SDL_PixelFormat *f = screen->format;
    SDL_Surface *on[2];
    for (int k = 0; k < 2; k++) {
        on[k] = SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, f->Rmask, f->Gmask, f->Bmask, 0);
        Uint8 level = k ? 255 : 0;
        SDL_FillRect(on[k], nullptr, SDL_MapRGB(on[k]->format, level, level, level));
        draw(on[k]);
    }
    Stamp stamp;
    stamp.w = w;
    stamp.h = h;
    for (int py = 0; py < h; py++)
        for (int px = 0; px < w; px++) {
            Rgb a = surface_pixel(on[0], px, py);
            stamp.drawn.push_back(a == surface_pixel(on[1], px, py));
            stamp.colour.push_back(a);
        }
    for (SDL_Surface *surface : on)
        SDL_FreeSurface(surface);
    return stamp;
}

void blit_at(SDL_Surface *image, SDL_Surface *target, int px, int py) {
    SDL_Rect dest = {static_cast<Sint16>(px), static_cast<Sint16>(py), 0, 0};
    SDL_BlitSurface(image, nullptr, target, &dest);
}

Stamp image_stamp(SDL_Surface *image) {
    return make_stamp(image->w, image->h, [image](SDL_Surface *s) { blit_at(image, s, 0, 0); });
}

Stamp text_stamp(const std::string &text) {
    return make_stamp(TextWidthFont(Font3, text.c_str()), FontHeight(Font3),
                      [&text](SDL_Surface *s) { PutStringFont(s, Font3, 0, 0, text.c_str()); });
}

// The stamp's drawn pixels that fall on the screen (and inside the region, when given) all
// show on the screen at (sx, sy); at least one must be compared.
bool stamped_at(const Stamp &stamp, int sx, int sy, SDL_Rect region = {0, 0, 640, 480}) {
    int compared = 0;
    for (int py = 0; py < stamp.h; py++)
        for (int px = 0; px < stamp.w; px++) {
            int qx = sx + px, qy = sy + py;
            if (!stamp.drawn[py * stamp.w + px] || qx < region.x || qy < region.y ||
                qx >= region.x + region.w || qy >= region.y + region.h)
                continue;
            if (!(screen_pixel(qx, qy) == stamp.colour[py * stamp.w + px])) return false;
            compared++;
        }
    return compared > 0;
}

std::vector<Rgb> grab_frame() {
    std::vector<Rgb> frame;
    for (int py = 0; py < 480; py++)
        for (int px = 0; px < 640; px++)
            frame.push_back(screen_pixel(px, py));
    return frame;
}

const int PLAYER_TOP = 100, OPPONENT_TOP = 300;

class Render : public ::testing::Test {
  protected:
    void SetUp() override {
        boot_game();
        reset_state();
        // Balls in the open field, clear of the paddles, the trail and the text.
        x[0] = 450;
        y[0] = 380;
        x[1] = 150;
        y[1] = 380;
    }
};

TEST_F(Render, SidePaddlesByModeAndRole) {
    const struct {
        int mode, role;
        int right_x, right_top; // 0: no right-hand paddle
        int left_top;           // 0: no left-hand paddle
    } cases[] = {
        {MODE_EASY, ROLE_NONE, 609, PLAYER_TOP, OPPONENT_TOP},
        {MODE_NORMAL, ROLE_NONE, 609, PLAYER_TOP, OPPONENT_TOP},
        {MODE_HARD, ROLE_NONE, 609, PLAYER_TOP, OPPONENT_TOP},
        {MODE_TWO_VS_TWO, ROLE_NONE, 609, PLAYER_TOP, OPPONENT_TOP},
        {MODE_HARDER, ROLE_NONE, 609, PLAYER_TOP, OPPONENT_TOP},
        {MODE_NETWORK, ROLE_SERVER, 609, PLAYER_TOP, OPPONENT_TOP},
        {MODE_NETWORK, ROLE_CLIENT, 610, OPPONENT_TOP, PLAYER_TOP},
        {MODE_NETWORK, ROLE_NONE, 0, 0, 0},
        {MODE_KICKUPS, ROLE_NONE, 0, 0, 0},
    };
    Stamp right = image_stamp(paddle), left = image_stamp(paddle2);
    for (const auto &c : cases) {
        mode = c.mode;
        role = c.role;
        ej[1] = ej[2] = 320;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        SCOPED_TRACE("mode " + std::to_string(c.mode) + ", role " + std::to_string(c.role));
        for (int rx : {609, 610})
            for (int top : {PLAYER_TOP, OPPONENT_TOP})
                EXPECT_EQ(stamped_at(right, rx, top), rx == c.right_x && top == c.right_top)
                    << "right paddle at " << rx << ", " << top;
        for (int top : {PLAYER_TOP, OPPONENT_TOP})
            EXPECT_EQ(stamped_at(left, 20, top), top == c.left_top) << "left paddle at " << top;
    }
}

// Only 2 vs 2 has the top and bottom paddles, placed 16 pixels left of their centres, and
// only Kick-ups the bottom paddle that follows the mouse.
TEST_F(Render, TopBottomAndKickupsPaddlesOnlyInTheirModes) {
    Stamp top = image_stamp(paddle4), bottom = image_stamp(paddle3), kick = image_stamp(paddle5);
    ej[1] = 150.9f;
    ej[2] = 400.2f;
    mi = 300;
    for (int m : {MODE_KICKUPS, MODE_EASY, MODE_NORMAL, MODE_HARD, MODE_TWO_VS_TWO, MODE_HARDER}) {
        mode = m;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_EQ(stamped_at(top, 134, 20), m == MODE_TWO_VS_TWO) << "mode " << m;
        EXPECT_EQ(stamped_at(bottom, 384, 450), m == MODE_TWO_VS_TWO) << "mode " << m;
        EXPECT_EQ(stamped_at(kick, 275, 450), m == MODE_KICKUPS) << "mode " << m;
    }
}

TEST_F(Render, KickupsPaddleFollowsTheMouse) {
    mode = MODE_KICKUPS;
    Stamp kick = image_stamp(paddle5);
    for (int m : {37, 200, 604}) {
        mi = m;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_TRUE(stamped_at(kick, m - 25, 450)) << "mi " << m;
        EXPECT_FALSE(stamped_at(kick, m - 24, 450)) << "mi " << m;
    }
}

// A position left of the screen truncates toward zero (-10.5 is -10, not -11); the part on
// the screen is drawn, and so is everything else.
TEST_F(Render, PartlyOffScreenIsClippedAndTheRestDrawn) {
    mode = MODE_TWO_VS_TWO;
    ej[1] = 5.5f;   // top paddle's left edge at -10.5
    ej[2] = 630.0f; // bottom paddle's left edge at 614, running past the right edge
    x[0] = -4.0f;
    y[0] = 475.0f;
    DrawBall(screen, -30, 460);
    EXPECT_TRUE(stamped_at(image_stamp(paddle4), -10, 20));
    EXPECT_TRUE(stamped_at(image_stamp(paddle3), 614, 450));
    EXPECT_TRUE(stamped_at(image_stamp(ball), -4, 475));
    EXPECT_TRUE(stamped_at(image_stamp(paddle), 609, -30));
    EXPECT_TRUE(stamped_at(image_stamp(paddle2), 20, 460));
    EXPECT_TRUE(stamped_at(text_stamp("0"), 338, 20));
}

// The opponent's score moves left when it takes two digits; the player's stays put.
TEST_F(Render, ScorePositions) {
    const struct { int score, scoree_x; } cases[] = {{0, 278}, {9, 278}, {10, 265}, {99, 265}};
    mode = MODE_NORMAL;
    for (const auto &c : cases) {
        scoree = c.score;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        Stamp text = text_stamp(std::to_string(c.score));
        EXPECT_TRUE(stamped_at(text, c.scoree_x, 20)) << "scoree " << c.score;
        EXPECT_FALSE(stamped_at(text, c.scoree_x == 278 ? 265 : 278, 20)) << c.score;
    }
    scoree = 0;
    for (int score : {0, 9, 10, 2147483647}) {
        scorep = score;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_TRUE(stamped_at(text_stamp(std::to_string(score)), 338, 20)) << "scorep " << score;
    }
}

TEST_F(Render, BulletTimeChargesShownOnlyWhenThereAreSome) {
    mode = MODE_HARD;
    Stamp label = text_stamp("BT:");
    for (int charges = 0; charges <= 4; charges++) {
        bav = charges;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_EQ(stamped_at(label, 18, 20), charges > 0) << "bav " << charges;
        if (charges > 0) {
            EXPECT_TRUE(stamped_at(text_stamp(std::to_string(charges)), 81, 20)) << charges;
        }
    }
}

// Kick-ups shows the hit count alone: no scores and no charges.
TEST_F(Render, KickupsShowsTheHitCountOnly) {
    mode = MODE_KICKUPS;
    bounced = 7;
    scorep = 5;
    scoree = 3;
    bav = 2;
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    EXPECT_TRUE(stamped_at(text_stamp("7"), 338, 20));
    EXPECT_FALSE(stamped_at(text_stamp("5"), 338, 20));
    EXPECT_FALSE(stamped_at(text_stamp("3"), 278, 20));
    EXPECT_FALSE(stamped_at(text_stamp("BT:"), 18, 20));
}

// 2 vs 2 has one ball and no centre line; the other modes have both.
TEST_F(Render, CentreLineAndSecondBallExceptInTwoVsTwo) {
    Stamp line = image_stamp(back5), second = image_stamp(ball2), first = image_stamp(ball);
    // The centre line below the centre ring and the text.
    SDL_Rect below_ring = {0, 320, 640, 140};
    for (int m : {MODE_KICKUPS, MODE_NORMAL, MODE_TWO_VS_TWO}) {
        mode = m;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_EQ(stamped_at(line, 315, 0, below_ring), m != MODE_TWO_VS_TWO) << "mode " << m;
        EXPECT_EQ(stamped_at(second, 150, 380), m != MODE_TWO_VS_TWO) << "mode " << m;
        EXPECT_TRUE(stamped_at(first, 450, 380)) << "mode " << m;
    }
}

// The background pieces, each looked at where no later layer covers it.
TEST_F(Render, BackgroundLayers) {
    mode = MODE_NORMAL;
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    EXPECT_TRUE(stamped_at(image_stamp(back), 0, 0, {100, 100, 100, 60}));
    EXPECT_TRUE(stamped_at(image_stamp(back3), 0, 0, {0, 0, 640, 15}));
    EXPECT_TRUE(stamped_at(image_stamp(back2), 0, 467));
    EXPECT_TRUE(stamped_at(image_stamp(back4), 625, 0));
    EXPECT_TRUE(stamped_at(image_stamp(midring), 252, 173, {0, 0, 315, 480})) << "left of the line";
}

// Positions from float state truncate toward zero.
TEST_F(Render, BallPositionsTruncateTowardZero) {
    mode = MODE_NORMAL;
    x[0] = 450.99f;
    y[0] = 380.5f;
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    Stamp first = image_stamp(ball);
    EXPECT_TRUE(stamped_at(first, 450, 380));
    EXPECT_FALSE(stamped_at(first, 451, 381));
}

// A trail of rings behind the balls, one for every third step.
class Trail : public Render {
  protected:
    void SetUp() override {
        Render::SetUp();
        btime = 1;
        for (int i = 0; i < 8; i++) {
            xa[i] = {60.0f + 50 * i, 150.5f};
            xb[i] = {60.0f + 50 * i, 250.5f};
        }
    }
};

TEST_F(Trail, EveryThirdEntryUpToTheCurrentOne) {
    mode = MODE_NORMAL;
    xac = 7;
    record_trail();
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    EXPECT_EQ(xa[7].x, x[0]);
    EXPECT_EQ(xa[7].y, y[0]);
    EXPECT_EQ(xb[7].x, x[1]);
    EXPECT_EQ(xb[7].y, y[1]);
    Stamp mark = image_stamp(ring);
    for (int i = 0; i < 7; i++) {
        int px = 60 + 50 * i;
        EXPECT_EQ(stamped_at(mark, px, 144), i % 3 == 0) << "ball 0, entry " << i;
        EXPECT_EQ(stamped_at(mark, px, 244), i % 3 == 0) << "ball 1, entry " << i;
    }
}

TEST_F(Trail, TwoVsTwoHasNoTrailForTheSecondBall) {
    mode = MODE_TWO_VS_TWO;
    xac = 4;
    record_trail();
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    Stamp mark = image_stamp(ring);
    for (int i : {0, 3}) {
        EXPECT_TRUE(stamped_at(mark, 60 + 50 * i, 144)) << "ball 0, entry " << i;
        EXPECT_FALSE(stamped_at(mark, 60 + 50 * i, 244)) << "ball 1, entry " << i;
    }
}

// The ring stands 6 pixels above its entry, subtracted before truncating: y 3.5 puts it at
// -2.5, drawn from row -2.
TEST_F(Trail, RingSixPixelsAboveItsEntry) {
    mode = MODE_NORMAL;
    xa[3] = {300.0f, 3.5f};
    xac = 4;
    record_trail();
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    Stamp mark = image_stamp(ring);
    EXPECT_TRUE(stamped_at(mark, 300, -2));
    EXPECT_FALSE(stamped_at(mark, 300, -3));
}

// With xac 0 the entry just recorded is drawn: a ring 6 pixels above each ball. The ring sits
// under the ball, so the balls are swapped for a blank image to let it show.
TEST_F(Trail, FirstEntryIsTheBallsOwnPosition) {
    SDL_Surface *blank = SDL_CreateRGBSurface(SDL_SWSURFACE, 1, 1, 32, 0xFF0000, 0xFF00, 0xFF, 0);
    SDL_FillRect(blank, nullptr, 0);
    SDL_SetColorKey(blank, SDL_SRCCOLORKEY, 0);
    SDL_Surface *saved[2] = {ball, ball2};
    ball = ball2 = blank;

    mode = MODE_NORMAL;
    xac = 0;
    record_trail();
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    Stamp mark = image_stamp(ring);
    EXPECT_TRUE(stamped_at(mark, 450, 374)) << "ball 0";
    EXPECT_TRUE(stamped_at(mark, 150, 374)) << "ball 1";
    EXPECT_FALSE(stamped_at(mark, 60, 144)) << "the old entry 0 is replaced";

    btime = 0;
    xa[0] = {60.0f, 150.5f};
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    EXPECT_FALSE(stamped_at(mark, 450, 374)) << "no trail outside bullet time";
    EXPECT_EQ(xa[0].x, 60.0f) << "a frame records nothing";

    ball = saved[0];
    ball2 = saved[1];
    SDL_FreeSurface(blank);
}

// The simulation keeps xac inside the trail; an index outside it records and draws nothing.
TEST_F(Trail, IndexOutsideTheTrailIsLeftAlone) {
    mode = MODE_NORMAL;
    btime = 0;
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    std::vector<Rgb> plain = grab_frame();
    btime = 1;
    for (int index : {-1, TRAIL_LEN, std::numeric_limits<int>::max()}) {
        xac = index;
        record_trail();
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_TRUE(grab_frame() == plain) << "xac " << index;
    }
    EXPECT_EQ(xa[0].x, 60.0f);
    xac = TRAIL_LEN - 1;
    record_trail();
    EXPECT_EQ(xa[TRAIL_LEN - 1].x, x[0]) << "the last entry is still in use";
}

// Positions far beyond the screen, NaN among them, leave their image out of the frame, as a
// position just off the screen does; they never wrap round onto it.
TEST_F(Render, HugeAndNaNPositionsAreClippedAway) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    mode = MODE_TWO_VS_TWO;
    ej[1] = ej[2] = -1000;
    x[0] = -1000;
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    std::vector<Rgb> without = grab_frame();

    const float wild[] = {nan, -nan, inf, -inf, 1e30f, -1e30f, 65636.0f, -65436.0f};
    for (float v : wild) {
        x[0] = v;
        ej[1] = ej[2] = v;
        DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
        EXPECT_TRUE(grab_frame() == without) << "position " << v;
    }

    btime = 1;
    xac = 0;
    x[0] = y[0] = nan;
    record_trail();
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    EXPECT_TRUE(grab_frame() == without) << "trail at NaN";
}

// An int top edge beyond the 16 bits of a screen position stays off the screen: 65636 must not
// come out as 100.
TEST_F(Render, PaddleTopBeyondSixteenBitsStaysOff) {
    mode = MODE_NORMAL;
    DrawBall(screen, 65536 + PLAYER_TOP, -65536 + OPPONENT_TOP);
    EXPECT_FALSE(stamped_at(image_stamp(paddle), 609, PLAYER_TOP));
    EXPECT_FALSE(stamped_at(image_stamp(paddle2), 20, OPPONENT_TOP));
}

// Every frame is drawn from scratch: nothing of the previous one stays.
TEST_F(Render, NothingCarriesOverFromThePreviousFrame) {
    mode = MODE_NORMAL;
    DrawBall(screen, PLAYER_TOP, OPPONENT_TOP);
    x[0] = 500;
    y[0] = 200;
    DrawBall(screen, OPPONENT_TOP, PLAYER_TOP);
    EXPECT_FALSE(stamped_at(image_stamp(ball), 450, 380));
    EXPECT_FALSE(stamped_at(image_stamp(paddle), 609, PLAYER_TOP));
    EXPECT_TRUE(stamped_at(image_stamp(paddle), 609, OPPONENT_TOP));
}

// draw_field passes the player's top as j - 25 and the opponent's as ej[0] - 25 truncated
// toward zero, computed in floating point first.
TEST_F(Render, DrawFieldPlacesBothSidePaddles) {
    const struct {
        float ej0;
        int opponent_top;
    } cases[] = {{300.9f, 275}, {40.0f, 15}, {10.5f, -14}, {24.5f, 0}};
    mode = MODE_EASY;
    j = 200;
    for (const auto &c : cases) {
        ej[0] = c.ej0;
        draw_field();
        EXPECT_TRUE(stamped_at(image_stamp(paddle), 609, 175)) << c.ej0;
        EXPECT_TRUE(stamped_at(image_stamp(paddle2), 20, c.opponent_top)) << c.ej0;
    }
}

} // namespace
