// SPDX-License-Identifier: Zlib
// Bullet time: a charge slows every ball to a third until a side paddle next returns one,
// when they all leave faster than they came in (4.4 / 3 of their speed); meanwhile the balls
// leave a trail, which render.cpp draws.
#include "game.h"

// Bullet time changes the speeds of both balls, along and across, alike.
static float *const speeds[] = {&xs[0], &xs[1], &ys[0], &ys[1]};

void bullet_start(const MainVars &m) {
    if (btime != 0 || mode == MODE_KICKUPS || mode == MODE_NETWORK || bav <= 0) return;
    bav -= 1;
    btime = 1;
    for (float *v : speeds)
        *v = *v / m.bt_div;
    // Held keys would otherwise move the paddle every millisecond through the slow motion.
    key_repeat(0);
}

void bullet_end() {
    btime = 0;
    for (float *v : speeds)
        *v = *v * 4.4;
    xac = 0;
    key_repeat(1);
}

// Out of the trail's range the entry is not written: the frame then goes without a trail.
void record_trail() {
    trail_end = xac;
    if (xac < 0 || xac >= TRAIL_LEN) return;
    xa[xac] = {x[0], y[0]};
    xb[xac] = {x[1], y[1]};
}
