// SPDX-License-Identifier: Zlib
// Rally set-up and scoring: placing the balls for a new rally, noticing a ball that has left
// the field, and scoring it. The point's result then stands on the screen for a second
// (screens.cpp); a new rally leaves the screen as it is.
#include <cmath>
#include <cstdlib>

#include "game.h"

// A speed of (r mod range + 4) div 13, negated when the next draw is odd. The division is on
// ints, so the speeds come out whole.
static float draw_speed(int range) {
    float v = (rand() % range + 4) / 13;
    if (rand() % 3577 % 2 == 1) v = -v;
    return v;
}

// 2 vs 2 never starts a ball slower than 4 on either axis; a drawn 0 goes downward/rightward.
static void at_least_four(float &v) {
    if (0 <= v && v < 4) v = 4;
    if (-4 < v && v <= 0) v = -4;
}

// The order of the draws is part of the game: the same st gives the same rally.
void init(int pj) {
    srand(static_cast<unsigned>(st));
    ej[0] = rand() % 400 + 40;
    ys[0] = draw_speed(66);
    ys[1] = draw_speed(36);
    y[0] = ej[0];
    x[0] = 50;
    x[1] = 590;
    y[1] = pj;
    if (mode != MODE_TWO_VS_TWO) xs[0] = 5.3;
    xs[1] = -5.3;
    bounced = 0;
    grav = 0.1;
    ej[1] = 200;
    ej[2] = 200;
    if (mode == MODE_TWO_VS_TWO) {
        xs[0] = draw_speed(80);
        at_least_four(ys[0]);
        at_least_four(xs[0]);
        x[0] = 315;
        y[0] = 236;
    }
    if (mode == MODE_NETWORK) {
        xs[0] = 13;
        xs[1] = -13;
    }
    if (mode == MODE_KICKUPS) {
        y[0] = 419;
        y[1] = 30;
        ys[0] = -9;
        ys[1] = 0;
        xs[0] = draw_speed(70);
        xs[1] = draw_speed(70);
        x[0] = rand() % 600 + 24;
        x[1] = rand() % 600 + 24;
    }
}

// Kick-ups loses a ball through the floor only (at 469 it is already gone); the other modes
// keep a ball that touches a bound exactly. In 2 vs 2 the left and right edges belong to the
// player's side, the top and bottom edges to the opponents.
int rally_result(int md, float bx, float by) {
    if (md == MODE_KICKUPS) return by >= 469 ? 0 : -1;
    if (md == MODE_TWO_VS_TWO) {
        if (bx < 10 || bx > 618) return 0;
        if (by < 14 || by > 456) return 1;
        return -1;
    }
    if (bx < 10) return 1;
    if (bx > 618) return 0;
    return -1;
}

// Where a ball stands for the exit tests. Some speed-ups have no bound (the right paddle's
// 3 % a return, the 2 vs 2 bottom paddle's 2 %), so a long enough rally takes a speed past the
// float range; the ball would then bounce between two paddles at an infinite speed until its
// position became NaN. Such a ball has left through the edge it was heading for.
static float exit_position(float pos, float speed) {
    return std::isinf(speed) ? speed : pos;
}

void win_check(int i) {
    int result = rally_result(mode, exit_position(x[i], xs[i]), exit_position(y[i], ys[i]));
    // A ball past the paddle of a client that plays unlocked is judged by net.cpp, once the
    // server knows what the client saw.
    if (result == 1 && client_judged_late()) return;
    if (result >= 0) win(result);
}

void win(int flag) {
    df = 6; // the tick's movement stops after the sub-step in progress
    const char *result;
    int px;
    if (mode == MODE_KICKUPS) {
        play_sound(lose_snd);
        result = "Don't Let It Fall!";
        px = 160;
    } else if (flag) {
        scorep += 1;
        play_sound(win_snd);
        result = "Player Wins!";
        px = 195;
        btc = 0;
        btime = 0;
    } else {
        scoree += 1;
        play_sound(lose_snd);
        result = "AI Wins!";
        px = 235;
        btc += 1;
        btime = 0;
    }
    // Two opponent points in a row earn a bullet-time charge; a fifth charge is lost.
    if (btc > 1) {
        btc = 0;
        if (bav <= 3) bav += 1;
    }
    // st still holds the start of the rally just played, so it seeds the next one; the
    // stand-still's end starts the new rally's clock.
    init(j);
    xac = 0;
    stand_still(result, px);
}
