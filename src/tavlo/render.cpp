// SPDX-License-Identifier: Zlib
// The play field: one whole frame drawn from the game state, which it only reads. The pass
// presents it (platform.cpp).
#include <cmath>
#include <cstdio>

#include "game.h"

// A screen position as SDL keeps it, in a signed 16-bit field. Anything beyond that range
// (a runaway ball, a NaN) lands at the far edge and the blit's clipping drops it, instead of
// wrapping round onto the screen or converting out of range.
static Sint16 pixel_pos(double v) {
    if (std::isnan(v) || v <= -32768.0) return -32768;
    if (v >= 32767.0) return 32767;
    return static_cast<Sint16>(v);
}

void DrawIMG(SDL_Surface *image, int px, int py) {
    SDL_Rect dest;
    dest.x = pixel_pos(px);
    dest.y = pixel_pos(py);
    SDL_UpperBlit(image, nullptr, screen, &dest);
}

static void put_number(SDL_Surface *surface, int px, int value) {
    char text[12];
    snprintf(text, sizeof text, "%d", value);
    PutStringFont(surface, Font3, px, 20, text);
}

// A ring marks every third entry of the trail up to the newest. The simulation keeps the trail's
// index inside it; should it ever stray, the frame goes without a trail rather than read memory
// beyond it.
static void draw_trail() {
    if (trail_end < 0 || trail_end >= TRAIL_LEN) return;
    for (int i = 0; i <= trail_end; i += 3) {
        DrawIMG(ring, pixel_pos(xa[i].x), pixel_pos(xa[i].y - 6));
        if (mode != MODE_TWO_VS_TWO) DrawIMG(ring, pixel_pos(xb[i].x), pixel_pos(xb[i].y - 6));
    }
}

void DrawBall(SDL_Surface *surface, int player_top, int opponent_top) {
    SDL_FillRect(surface, nullptr, 0);
    DrawIMG(back, 0, 0);
    DrawIMG(back3, 0, 0);
    DrawIMG(back2, 0, 467);
    DrawIMG(back4, 625, 0);
    DrawIMG(midring, 252, 173);
    if (mode != MODE_TWO_VS_TWO) DrawIMG(back5, 315, 0);

    if (btime) draw_trail();

    DrawIMG(ball, pixel_pos(x[0]), pixel_pos(y[0]));
    if (mode != MODE_TWO_VS_TWO) DrawIMG(ball2, pixel_pos(x[1]), pixel_pos(y[1]));

    if (mode == MODE_TWO_VS_TWO) {
        DrawIMG(paddle4, pixel_pos(ej[1] - 16), 20);
        DrawIMG(paddle3, pixel_pos(ej[2] - 16), 450);
    } else if (mode == MODE_KICKUPS) {
        DrawIMG(paddle5, mi - 25, 450);
    }

    // The server stands on the right on both screens, so the client sees its own paddle on
    // the left and the server's one pixel further right than the server sees it.
    if (mode != MODE_KICKUPS) {
        if (mode != MODE_NETWORK || role == ROLE_SERVER) {
            DrawIMG(paddle, 609, player_top);
            DrawIMG(paddle2, 20, opponent_top);
        } else if (role == ROLE_CLIENT) {
            DrawIMG(paddle, 610, opponent_top);
            DrawIMG(paddle2, 20, player_top);
        }
    }

    if (mode != MODE_KICKUPS) {
        put_number(surface, 338, scorep);
        put_number(surface, scoree > 9 ? 265 : 278, scoree);
        if (bav > 0) {
            PutStringFont(surface, Font3, 18, 20, "BT:");
            put_number(surface, 81, bav);
        }
    } else {
        put_number(surface, 338, bounced);
    }
}

static int opponent_top() {
    return pixel_pos(ej[0] - 25.0);
}

void draw_field() {
    DrawBall(screen, j - 25, opponent_top());
}
