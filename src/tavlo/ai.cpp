// SPDX-License-Identifier: Zlib
// The computer paddles: the left paddle against the player at the Regular levels, and the
// partner and the two opponents of 2 vs 2. Nothing here runs in Kick-ups or a network match.
#include "game.h"

static float limit_step(float step, int most) {
    if (step > most) return most;
    if (step < -most) return -most;
    return step;
}

// Whole-tick steps at the ball's present speed, turning at the same wall lines and in the
// same order (test, then step) as the ball loop. A ball already at or past the line gives no
// steps; holding still then is the only finite answer, and the ball is lost or saved anyway.
float ai_predict(float px, float py, float vx, float vy, float target) {
    if (!(vx < 0)) return 0; // a ball not coming left would never arrive
    int n = 0;
    while (px > 15) {
        if (py < 11 || py > 459) vy = -vy;
        px = px + vx;
        py = py + vy;
        n += 1;
    }
    if (n == 0) return 0;
    return (py - target) / n;
}

float ai(float target, int i) {
    return ai_predict(x[i], y[i], xs[i], ys[i], target);
}

// The largest step of the left paddle per tick at each Regular level. Harder has one too, but its
// paddle steps straight to where the ball will cross instead, whatever the distance.
static int level_speed(int level) {
    switch (level) {
    case MODE_EASY:
        return 4;
    case MODE_NORMAL:
        return 6;
    case MODE_HARD:
        return 8;
    case MODE_HARDER:
        return 12;
    default:
        return 0;
    }
}

// The left paddle follows the ball that comes its way first; the Harder paddle steps straight
// to where that ball will cross, the others close in at their level's speed. With no ball to
// follow the last step goes on until the bounds of the main loop stop it.
static void regular_paddle(MainVars &m) {
    m.ai_speed = level_speed(mode);
    for (int i = 0; i <= 1; i++) {
        int k = 1 - i;
        if (!(xs[i] < 0 && (x[i] < x[k] || xs[k] > 0))) continue;
        if (mode == MODE_HARDER)
            es[0] = ai(ej[0], i);
        else
            es[0] = limit_step(y[i] - ej[0], m.ai_speed);
    }
    ej[0] = ej[0] + es[0];
}

// 2 vs 2: each paddle closes in on ball 0 at team_speed, a quarter of that while the ball
// moves away from it, and keeps pace with the slowed balls in bullet time.
static void team_paddles(MainVars &m) {
    const int away[3] = {xs[0] > 0, ys[0] > 0, ys[0] < 0};
    for (int i = 0; i <= 2; i++) {
        float aim = i == 0 ? y[0] : x[0];
        es[i] = limit_step(aim - ej[i], m.team_speed);
        if (away[i]) es[i] = es[i] / 4;
        if (btime) es[i] = es[i] / m.bt_div;
        ej[i] = ej[i] + es[i];
        int far_end = i == 0 ? 445 : 580;
        if (ej[i] > far_end)
            ej[i] = far_end;
        else if (ej[i] < 35)
            ej[i] = 35;
    }
}

void move_paddles(MainVars &m) {
    if (mode == MODE_KICKUPS || mode == MODE_NETWORK) return;
    if (mode == MODE_TWO_VS_TWO)
        team_paddles(m);
    else
        regular_paddle(m);
}
