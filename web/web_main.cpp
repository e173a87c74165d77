// SPDX-License-Identifier: Zlib
// The browser's entry point: the desktop start-up, then the main loop in one of two forms.
// By default one pass runs per animation frame of the browser (emscripten_set_main_loop); a
// timed screen (a point's second, a message, the farewell) lets the frames' passes go by until
// its end. With ?loop=asyncify in the page's address the desktop loop runs unchanged instead,
// ASYNCIFY handing control back to the browser while it rests; bench/web_perf.sh measures the
// two side by side.
#include <emscripten.h>

#include "game.h"

// There is no X display to lose in a browser.
void guard_display_loss() {}

// Speeds are counted per pass, so a display faster than 60 Hz must not speed the game up: a
// frame that comes more than half a slot before the next 1/60 s slot is skipped. Each pass
// moves the slot on by 1/60 s, so the passes keep 60 a second on average however the frames
// jitter; a pass later than a whole slot starts the slots afresh instead of catching up.
static const double PASS_MS = 1000.0 / 60;
static const double SLOT_SLACK_MS = PASS_MS / 2;

static MainVars vars; // the loop runs on after main has returned
static double next_slot_ms = 0;

// After "BYE" the page offers another game.
static void game_ended() {
    EM_ASM(if (Module.onGameEnd) Module.onGameEnd(););
}

static void frame_pass(void *) {
    const double now = emscripten_get_now();
    if (now < next_slot_ms - SLOT_SLACK_MS) return;
    next_slot_ms = now > next_slot_ms + PASS_MS ? now + PASS_MS : next_slot_ms + PASS_MS;
    run_pass(vars);
    if (vars.done) {
        emscripten_cancel_main_loop();
        game_ended();
    }
}

// The page calls this when it is hidden (another tab, the phone's screen off): play and the
// countdown pause, as they do not on the desktop.
extern "C" EMSCRIPTEN_KEEPALIVE void tavlo_page_hidden() {
    pause_hidden();
}

static bool asyncify_loop_asked() {
    return EM_ASM_INT(return location.search.indexOf('loop=asyncify') >= 0;);
}

int main(int argc, char **argv) {
    startup(argc, argv, vars);
    // The page shows "click to play" only now: a click before would play nothing.
    EM_ASM(if (Module.onGameReady) Module.onGameReady(););
    if (asyncify_loop_asked()) {
        main_loop(vars);
        game_ended();
        return 0;
    }
    // main returns and the loop runs on: main may have handed the browser its turn during the
    // start-up, and then it has no caller that would catch the unwinding of an endless loop.
    emscripten_set_main_loop_arg(frame_pass, nullptr, 0, 0);
    return 0;
}
