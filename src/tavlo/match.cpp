// SPDX-License-Identifier: Zlib
// A match's way between the menus and play: the one start of every match (from the menus, by
// the restart key, or as a network match), leaving a match, pausing and resuming, and the end
// of the countdown. The menus and keys that lead here are in screens.cpp and loop.cpp; the rally
// set-up is rally.cpp's.
#include "game.h"

// A match from the menus starts afresh: its countdown, the bullet-time counters at 0 and the
// click. The restart keeps the mode and the charges and sets the scores to 0; a match from the
// menus finds them at 0 already, since leaving a match set them so. A network match plays at
// once, without menu or countdown, and only the server sets up rallies: the client's field
// comes from the server's states.
void start_match(MainVars &m, int new_mode, int how) {
    if (how == START_NETWORK) {
        shown = SCREEN_PLAY;
        mode = MODE_NETWORK;
        m.choice = 1;
        if (role == ROLE_SERVER) init(j);
        return;
    }
    shown = SCREEN_COUNTDOWN;
    stc = game_time();
    timerc = 0;
    btime = 0;
    if (how == START_RESTART) {
        scoree = 0;
        scorep = 0;
    }
    st = game_time();
    key_repeat(1);
    if (how == START_MENU) {
        bounced = 0;
        play_sound(click_snd);
        btc = 0;
        bav = 0;
        mode = new_mode;
    }
    init(j);
}

void leave_match() {
    shown = SCREEN_MODE_MENU;
    scorep = 0;
    scoree = 0;
}

// p pauses running play and resumes paused play; the countdown and the menus ignore it. A
// countdown paused by pause_hidden resumes as a countdown, with the seconds it had shown.
// record is what turns to the pause screen: the one shown, or the one under a timed screen.
static void pause_from(int from, int &record) {
    key_repeat(0);
    paused_from = from;
    record = SCREEN_PAUSE;
}

void toggle_pause() {
    if (shown == SCREEN_PLAY) {
        pause_from(SCREEN_PLAY, shown);
    } else if (shown == SCREEN_PAUSE) {
        if (paused_from == SCREEN_COUNTDOWN) stc = game_time() - timerc;
        key_repeat(1);
        shown = paused_from;
    }
}

// A page that the player cannot see pauses, the countdown too, so that nothing runs out
// unseen; the pause screen waits for p as any pause does. A point's result or a message over
// play or the countdown stays up for the rest of its time on return, and the pause screen
// follows it. A desktop window keeps playing when covered: only the browser's page calls this.
void pause_hidden() {
    if (shown == SCREEN_PLAY || shown == SCREEN_COUNTDOWN) {
        pause_from(shown, shown);
    } else if (timed_screen() && (shown_under == SCREEN_PLAY || shown_under == SCREEN_COUNTDOWN)) {
        pause_from(shown_under, shown_under);
    }
}

// The countdown's clock, read once a pass while it shows: it ends when the clock reads stc + 4,
// and play runs from the rally clock's new start on. Returns whether it ended.
bool tick_countdown() {
    nowc = game_time();
    timerc = static_cast<int>(nowc - stc);
    if (btime) record_trail(); // the key b works during the countdown too
    if (timerc <= 3) return false;
    shown = SCREEN_PLAY;
    st = game_time();
    return true;
}
