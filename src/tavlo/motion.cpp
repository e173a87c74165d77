// SPDX-License-Identifier: Zlib
// The simulation step: the computer paddles, then the balls' movement with every bounce and
// exit test, then the bullet-time trail's entry for the step's frame; and the paddles' clamp into
// the field, which every pass makes before the step. Speeds are pixels per step; positions and
// speeds are kept in single precision while the game's constants are doubles, so every product
// is worked out in double and stored back as a float.
#include <cmath>

#include "game.h"

template <typename T> static void clamp(T &v, T lo, T hi) {
    if (v < lo) v = lo;
    if (v > hi) v = hi;
}

// Kick-ups has no left paddle, so ej[0] is left alone there.
void clamp_positions() {
    clamp(j, 37, 444);
    clamp(mi, 37, 604);
    if (mode != MODE_KICKUPS) clamp(ej[0], 40.0f, 439.0f);
}

// Along-the-paddle window of 60 pixels, lo and hi included. The bounds are worked out in
// double: a float sum such as pad + 34 may round onto a ball that lies just outside.
static bool in_window(double along, double lo, double hi) {
    return lo <= along && along <= hi;
}

bool side_paddle_hit(int line, int pos, float bx, float by) {
    if (!in_window(by, pos - 35, pos + 25)) return false;
    // No outer limit: a ball that overshot the paddle line within a sub-step is still returned.
    return line == 603 ? bx >= 600 : bx <= 30;
}

bool team_paddle_hit(int k, float pad, float bx, float by) {
    if (!(k == 1 ? by < 28 : by > 444)) return false;
    return in_window(bx, pad - 26.0, pad + 34.0);
}

bool kick_paddle_hit(int pos, float bx, float by) {
    return in_window(bx, pos - 35, pos + 25) && by >= 440;
}

bool balls_touch(float x0, float y0, float x1, float y1) {
    return in_window(x0, x1 - 12.0, x1 + 12.0) && in_window(y0, y1 - 12.0, y1 + 12.0);
}

// A paddle hit off its middle adds spin to the speed across the paddle: nothing within 4
// pixels of the window's centre (lo to lo + 8), factor per pixel beyond. Worked out in double
// and only the new speed stored as a float.
static void Spin(float &speed, float along, double lo, double factor) {
    if (in_window(along, lo, lo + 8)) return;
    speed += (along - (lo + 4)) * factor;
}

void ReturnBall(int i, int line, int pos) {
    xs[i] = -xs[i];
    // Signed on purpose: the right paddle always speeds the ball up, the left one only
    // while the ball is slower than 8.8.
    if (xs[i] < 8.8) xs[i] = xs[i] * 1.03;
    Spin(ys[i], y[i], pos - 9, 0.08);
    if (ys[i] > 6) ys[i] = 6; // only downward speed is bounded
    play_sound(hit_paddle);
    if (btime) bullet_end();
    df = 6;
    x[i] = line == 603 ? 598 : 33;
}

void Bounce(int line, int pos) {
    int last = mode == MODE_TWO_VS_TWO ? 0 : 1;
    for (int i = 0; i <= last; i++)
        if (side_paddle_hit(line, pos, x[i], y[i])) ReturnBall(i, line, pos);
}

void Bounce2(int k) {
    if (!team_paddle_hit(k, ej[k], x[0], y[0])) return;
    ys[0] = -ys[0];
    if (ys[0] < 8.8) ys[0] = ys[0] * 1.02;
    Spin(xs[0], x[0], ej[k], 0.1);
    play_sound(hit_paddle);
    df = 6;
    y[0] = k == 1 ? 30 : 442;
}

void Bounce3(int pos) {
    for (int i = 0; i <= 1; i++) {
        if (!kick_paddle_hit(pos, x[i], y[i])) continue;
        ys[i] = -ys[i];
        Spin(xs[i], x[i], pos - 9, 0.08);
        if (xs[i] > 6) xs[i] = 6;
        play_sound(hit_paddle);
        y[i] = 439;
        bounced += 1;
        grav = grav + 0.002;
    }
}

void BounceBalls() {
    if (!balls_touch(x[0], y[0], x[1], y[1])) return;
    df = 6;
    xs[0] = -xs[0];
    xs[1] = -xs[1];
    ys[0] = -ys[0];
    ys[1] = -ys[1];
}

// The left paddle's line as an int. In a network match ej[0] is whatever number the peer sent
// (any int, stored as a float) until the main loop's next clamp, so it may lie far outside the
// field or beyond the int range; such a paddle can only miss, and holding it to +-100000 keeps
// its conversion and its window bounds (pos - 35, pos + 25) within an int.
static int paddle_line(float pos) {
    if (!(pos > -100000)) return -100000;
    if (pos > 100000) return 100000;
    return static_cast<int>(std::trunc(pos));
}

// Both balls move together, in five sub-steps.
void MoveBalls() {
    // The increments hold for the whole tick; a hit changes the speeds for the next one.
    xinc = xs[0] / 5;
    yinc = ys[0] / 5;
    xinc2 = xs[1] / 5;
    yinc2 = ys[1] / 5;
    df = 1;
    while (df <= 5) {
        x[0] += xinc;
        y[0] += yinc;
        x[1] += xinc2;
        y[1] += yinc2;
        // A client that plays unlocked has its returns judged by net.cpp once the server has
        // heard where it placed its paddle: the sub-step is kept for that.
        const bool late = client_judged_late();
        if (late) note_substep(df);
        // The paddles are tested before the exit, so a ball just past 618 can still be saved.
        Bounce(603, j);
        if (!late) Bounce(20, paddle_line(ej[0]));
        if (mode != MODE_TWO_VS_TWO) BounceBalls();
        if (mode == MODE_TWO_VS_TWO) {
            Bounce2(2);
            Bounce2(1);
        }
        // A point sets up the next rally at once, so the second check finds a fresh ball 1.
        win_check(0);
        if (mode != MODE_TWO_VS_TWO) win_check(1);
        df += 1;
    }
}

// Walls turn a ball but never put it back inside. Each ball is tested in its own turn of the
// ball loop: outside Kick-ups ball 0's turn moves both balls, so ball 1 is tested where this
// tick has already taken it. Kick-ups has side walls only, 2 vs 2 none (its edges score).
static void wall_test(int i) {
    if (mode == MODE_KICKUPS) {
        if (x[i] < 11 || x[i] > 629) {
            xs[i] = -xs[i];
            play_sound(hit_wall);
        } else if (i == 1) {
            // Ball 0 has already moved this tick, ball 1 not yet.
            Bounce3(mi);
        }
    } else if (mode != MODE_TWO_VS_TWO) {
        if (y[i] < 11 || y[i] > 459) {
            ys[i] = -ys[i];
            play_sound(hit_wall);
        }
    }
}

// Kick-ups moves each ball by a whole tick under gravity; the speed is held to 9 before
// gravity is added, so a falling ball can cover 9 + grav.
static void kick_move(int i) {
    x[i] += xs[i];
    if (ys[i] > 9) ys[i] = 9;
    if (ys[i] < -9) ys[i] = -9;
    ys[i] += grav;
    y[i] += ys[i];
    win_check(i);
}

void simulation_step(MainVars &m) {
    move_paddles(m);
    l = mode == MODE_TWO_VS_TWO ? 0 : 1;
    for (int i = 0; i <= l; i++) {
        wall_test(i);
        if (mode == MODE_KICKUPS)
            kick_move(i);
        else if (i == 0)
            MoveBalls();
    }
    // One trail entry per step, which the step's frame shows. A bullet time can outlast the
    // trail (a slow 2 vs 2 ball between the top and bottom paddles), so once full the last
    // entry keeps being rewritten.
    if (btime) {
        record_trail();
        if (xac < TRAIL_LEN - 1) xac += 1;
    }
}
