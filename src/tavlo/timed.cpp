// SPDX-License-Identifier: Zlib
// The start of the timed screens, which take the place of the waits: a point's result, a
// message and the farewell stand over the picture until their end on the game's clock. The
// pass shows them (screens.cpp) and ends them (loop.cpp).
#include "game.h"

bool timed_screen() {
    return shown == SCREEN_POINT || shown == SCREEN_MESSAGE || shown == SCREEN_FAREWELL;
}

// A timed screen stands over the screen on display, which comes back at its end.
static void show_for(int timed, Uint32 ms) {
    shown_under = shown;
    shown = timed;
    shown_until = game_ms() + ms;
}

void stand_still(const char *text, int px) {
    overlay = text;
    overlay_x = px;
    overlay_y = 196;
    show_for(SCREEN_POINT, 1000);
}

void show_message(const char *text, int px, Uint32 ms, int end) {
    overlay = text;
    overlay_x = px;
    overlay_y = 230;
    message_end = end;
    show_for(SCREEN_MESSAGE, ms);
}

void farewell() {
    show_for(SCREEN_FAREWELL, 500);
}
