// SPDX-License-Identifier: Zlib
// Every change of match state: a match started from the menu, the restart key, the network
// match's start, leaving a match, pausing and resuming, and the end of the countdown. The menus
// and keys that lead here are in screens.cpp and loop.cpp; the rally set-up is rally.cpp's.
#include "game.h"

// Play waits for the countdown, which runs from now.
static void begin_countdown(MainVars &m) {
    count = 1;
    m.running = 0;
    stc = game_time();
    timerc = 0;
}

// The scores are not touched: leaving a match already set them to 0.
void start_match(MainVars &m, int new_mode) {
    begin_countdown(m);
    btime = 0;
    st = game_time();
    key_repeat(1);
    bounced = 0;
    play_sound(click_snd);
    btc = 0;
    bav = 0;
    mode = new_mode;
    m.level_menu = 0;
    init(j);
}

// The scores start again from 0 with a fresh countdown; the bullet-time charges and the mode
// stay.
void restart(MainVars &m) {
    PutString(screen, 180, 230, "RESTARTING GAME");
    SDL_Flip(screen);
    SDL_Delay(500);
    begin_countdown(m);
    scoree = 0;
    scorep = 0;
    st = game_time();
    init(j);
    key_repeat(1);
    btime = 0;
}

// A network match starts at once: no menu and no countdown.
void begin_network_match(MainVars &m) {
    m.running = 1;
    playing = 1;
    mode = MODE_NETWORK;
    m.choice = 1;
    m.level_menu = 0;
}

void leave_match(MainVars &m) {
    m.running = 0;
    playing = 0;
    scorep = 0;
    scoree = 0;
}

// p pauses running play and resumes paused play; the countdown and the menus ignore it. A
// countdown paused by pause_hidden resumes as a countdown, with the seconds it had shown.
void toggle_pause(MainVars &m) {
    if (!ppause && m.running) {
        m.running = 0;
        key_repeat(0);
        ppause = 1;
    } else if (ppause && count) {
        ppause = 0;
        key_repeat(1);
        stc = game_time() - timerc;
    } else if (ppause && !m.running) {
        ppause = 0;
        key_repeat(1);
        m.running = 1;
    }
}

// A page that the player cannot see pauses, the countdown too, so that nothing runs out
// unseen; the pause screen waits for p as any pause does. A desktop window keeps playing when
// covered: only the browser's page calls this.
void pause_hidden(MainVars &m) {
    if (m.running) {
        toggle_pause(m);
    } else if (count && !ppause) {
        key_repeat(0);
        ppause = 1;
    }
}

// Play runs from the rally clock's new start on.
static void end_countdown(MainVars &m) {
    m.running = 1;
    count = 0;
    st = game_time();
    playing = 1;
}

// The countdown's clock, read once a pass while it shows: it ends when the clock reads stc + 4.
void tick_countdown(MainVars &m) {
    nowc = game_time();
    timerc = static_cast<int>(nowc - stc);
    if (timerc > 3) end_countdown(m);
}
