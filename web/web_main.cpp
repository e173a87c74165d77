// SPDX-License-Identifier: Zlib
// The browser's entry point: the desktop's start-up, one step per task of the browser, then one
// pass per animation frame of the browser (emscripten_set_main_loop); a timed screen (a point's
// second, a message, the farewell) lets the frames' passes go by until its end.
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
static int next_step = 0; // the start-up's step to take next
static int start_argc;
static char **start_argv;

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

// The page calls this when it is hidden (another tab, the phone's screen off) and when it is
// shown again. Hidden, the game's clock stands, so no timed screen runs out unseen, and play
// and the countdown pause, as they do not on the desktop.
extern "C" EMSCRIPTEN_KEEPALIVE void tavlo_page_hidden(int hidden) {
    if (hidden) {
        pause_hidden();
        stop_clock();
    } else {
        start_clock();
    }
}

// A task of the page that blocks it for longer than 50 ms makes it slow to answer, and a phone
// runs a few times slower than a desktop: each step of the start-up is a task of its own, and
// the browser takes its turn between them. A message to the page's own channel runs as the
// next task at once, where a timer of 0 ms may wait 4 ms.
extern "C" EMSCRIPTEN_KEEPALIVE void tavlo_start_step() {
    if (startup_step(next_step++, start_argc, start_argv, vars)) {
        EM_ASM({
            var channel = new MessageChannel();
            channel.port1.onmessage = function() {
                _tavlo_start_step();
            };
            channel.port2.postMessage(0);
        });
        return;
    }
    // The page shows "click to play" only now: a click before would play nothing.
    EM_ASM(if (Module.onGameReady) Module.onGameReady(););
    emscripten_set_main_loop_arg(frame_pass, nullptr, 0, 0);
}

// main returns at once and the page's tasks take the start-up on; the runtime stays, as the
// browser build never exits it.
int main(int argc, char **argv) {
    start_argc = argc;
    start_argv = argv;
    tavlo_start_step();
    return 0;
}
