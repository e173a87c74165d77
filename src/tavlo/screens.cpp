// SPDX-License-Identifier: Zlib
// Menus and the screens between matches: the mode and level menus, the pause screen, the
// countdown before play and the farewell screen. They draw, and the menus lead to the changes
// of match state in match.cpp.

#include "game.h"

// Both menus share the entry positions and hover boxes; level_menu picks the texts.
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

static void clear_screen() {
    SDL_FillRect(screen, nullptr, 0);
}

void draw_menu(const MainVars &m) {
    const int menu = m.level_menu ? 1 : 0;
    clear_screen();
    PutStringFont(screen, Font3, 50, 50, VERSION);
    PutStringFont(screen, Font3, 130, 130, MENU_TITLES[menu]);
    for (int entry = 1; entry <= 4; entry++)
        PutStringFont(screen, entry == m.choice ? Font4 : Font3, 200, entry_top(entry),
                      MENU_ENTRIES[menu][entry - 1]);
    SDL_Flip(screen);
}

// Uses the mouse x before the clamps and j as the mouse reading left it. Resting on the
// highlighted entry plays nothing; leaving every box keeps the highlight.
void menu_hover(MainVars &m) {
    const int entry = hover_entry(m.mouse_x, j);
    if (entry && entry != m.choice && !playing && !m.running) {
        play_sound(menu_snd);
        m.choice = entry;
    }
}

// Space, Return, keypad Enter and every mouse button. Nothing happens on the pause screen,
// during the countdown or once a match is set up.
void select_action(MainVars &m) {
    if (ppause || count || m.running || playing) return;
    if (m.level_menu) {
        start_match(m, LEVEL_MODES[m.choice - 1]);
        return;
    }
    switch (m.choice) {
    case 1:
        m.level_menu = 1;
        key_repeat(0);
        play_sound(click_snd);
        break;
    case 2:
        start_match(m, MODE_KICKUPS);
        break;
    case 3:
        start_match(m, MODE_TWO_VS_TWO);
        break;
    case 4:
        farewell();
        m.done = 1;
        break;
    }
}

void draw_pause() {
    clear_screen();
    PutString(screen, 50, 50, VERSION);
    PutStringFont(screen, Font4, 200, 200, "Paused.");
    SDL_Flip(screen);
}

// The field shows without a number while the countdown's clock still reads stc, then "3..",
// "2.." and "1.." for a full second each (tick_countdown reads the clock). The field and its
// number are presented together: a present of the field alone in between would make the number
// flicker.
void draw_countdown_screen() {
    static const char *const NUMBERS[3] = {"3..", "2..", "1.."};
    compose_field();
    if (timerc >= 1 && timerc <= 3) PutStringFont(screen, Font3, 302, 196, NUMBERS[timerc - 1]);
    SDL_UpdateRect(screen, 0, 0, 0, 0);
}

void farewell() {
    clear_screen();
    PutString(screen, 310, 230, "BYE");
    SDL_Flip(screen);
    SDL_Delay(500);
}
