// SPDX-License-Identifier: Zlib
// What the game shows, drawn: the mode and level menus, the countdown over the field, the pause
// screen and the timed screens (a point's result, a message, the farewell); and the menus' hover
// and selection. A wait for the network peer draws nothing: the picture on display stays. The
// changes of match state that the menus lead to are match.cpp's, the timed screens' start
// timed.cpp's and their end loop.cpp's.

#include "game.h"

// Both menus share the entry positions and hover boxes; the screen picks the texts.
static const char *const MENU_TITLES[2] = {"Choose A Mode:", "Choose A Level:"};
static const char *const MENU_ENTRIES[2][4] = {
    {"Regular.", "Kickups.", "2 vs 2.", "Exit."},
    {"Easy.", "Normal.", "Hard.", "Harder."},
};
static const int LEVEL_MODES[4] = {MODE_EASY, MODE_NORMAL, MODE_HARD, MODE_HARDER};

// Entry e (1 to 4) is drawn at x 200, y 160 + 40 e; its hover box is 171 by 31 pixels.
static int entry_top(int entry) {
    return 160 + 40 * entry;
}

int hover_entry(int mx, int my) {
    if (mx < 200 || mx > 370) return 0;
    for (int entry = 1; entry <= 4; entry++)
        if (my >= entry_top(entry) && my <= entry_top(entry) + 30) return entry;
    return 0;
}

bool in_menu() {
    return shown == SCREEN_MODE_MENU || shown == SCREEN_LEVEL_MENU;
}

bool match_set_up() {
    return shown == SCREEN_COUNTDOWN || shown == SCREEN_PLAY || shown == SCREEN_PAUSE;
}

static void clear_screen() {
    SDL_FillRect(screen, nullptr, 0);
}

void draw_menu(const MainVars &m) {
    const int menu = shown == SCREEN_LEVEL_MENU ? 1 : 0;
    clear_screen();
    PutStringFont(screen, Font3, 50, 50, VERSION);
    PutStringFont(screen, Font3, 130, 130, MENU_TITLES[menu]);
    for (int entry = 1; entry <= 4; entry++)
        PutStringFont(screen, entry == m.choice ? Font4 : Font3, 200, entry_top(entry),
                      MENU_ENTRIES[menu][entry - 1]);
}

// Uses the mouse x before the clamps. The height is the paddle's, which the pointer's last
// vertical move set, or the arrow keys' last step in the match just left. Resting on the
// highlighted entry plays nothing; leaving every box keeps the highlight.
void menu_hover(MainVars &m) {
    const int paddle_height = j;
    const int entry = hover_entry(m.mouse_x, paddle_height);
    if (entry && entry != m.choice && in_menu()) {
        play_sound(menu_snd);
        m.choice = entry;
    }
}

// Space, Return, keypad Enter and every mouse button: only the menus take them.
void select_action(MainVars &m) {
    if (shown == SCREEN_LEVEL_MENU) {
        start_match(m, LEVEL_MODES[m.choice - 1], START_MENU);
        return;
    }
    if (shown != SCREEN_MODE_MENU) return;
    switch (m.choice) {
    case 1:
        shown = SCREEN_LEVEL_MENU;
        key_repeat(0);
        play_sound(click_snd);
        break;
    case 2:
        start_match(m, MODE_KICKUPS, START_MENU);
        break;
    case 3:
        start_match(m, MODE_TWO_VS_TWO, START_MENU);
        break;
    case 4:
        farewell();
        break;
    }
}

void draw_pause() {
    clear_screen();
    PutString(screen, 50, 50, VERSION);
    PutStringFont(screen, Font4, 200, 200, "Paused.");
}

// The field shows without a number while the countdown's clock still reads stc, then "3..",
// "2.." and "1.." for a full second each (tick_countdown reads the clock).
void draw_countdown_screen() {
    static const char *const NUMBERS[3] = {"3..", "2..", "1.."};
    draw_field();
    if (timerc >= 1 && timerc <= 3) PutStringFont(screen, Font3, 302, 196, NUMBERS[timerc - 1]);
}

// A point and a message go over whatever the screen holds: the picture last shown.
void draw_timed_screen() {
    if (shown == SCREEN_FAREWELL) {
        clear_screen();
        PutString(screen, 310, 230, "BYE");
    } else {
        PutString(screen, overlay_x, overlay_y, overlay);
    }
}
