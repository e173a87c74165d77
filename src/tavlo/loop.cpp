// SPDX-License-Identifier: Zlib
// The main loop and all input: one pass per frame, every key of the game and the toggles. The
// changes of match state the keys make are match.cpp's.
#include <chrono>
#include <thread>

#include "game.h"

using PassClock = std::chrono::steady_clock;

// A 144 Hz display would otherwise play 2.4 times faster than a 60 Hz one, and a machine
// without a display wait would run thousands of steps per second: speeds are per step.
static const PassClock::duration PASS_SLOT = std::chrono::microseconds(1000000 / 60);

// SDL_Delay may oversleep by a millisecond or so, so it only takes the bulk of the wait; the
// fine clock sleeps the last stretch. A late pass is not made up: the next one starts a new
// slot.
static void wait_until(PassClock::time_point deadline) {
    const auto coarse = deadline - PassClock::now() - std::chrono::milliseconds(2);
    if (coarse > PassClock::duration::zero())
        SDL_Delay(static_cast<Uint32>(
            std::chrono::duration_cast<std::chrono::milliseconds>(coarse).count()));
    std::this_thread::sleep_until(deadline);
}

void main_loop(MainVars &m) {
    while (!m.done) {
        const auto begun = PassClock::now();
        run_pass(m);
        if (pacing && !m.done) wait_until(begun + PASS_SLOT);
    }
}

static void warp_pointer(const MainVars &m) {
    warp_mouse(m.mouse_x, j);
}

// While play runs and the window lacks any of mouse focus, input focus or activity, the pointer
// is held where the paddle is, so it comes back to the paddle.
static void keep_pointer(const MainVars &m) {
    const Uint8 all = SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    if (SDL_GetAppState() != all && !ppause && m.running) warp_pointer(m);
}

static void show_cursor(const MainVars &m) {
    if (!m.running)
        SDL_ShowCursor(SDL_ENABLE);
    else if (!ppause)
        SDL_ShowCursor(SDL_DISABLE);
}

static void poll_events(MainVars &m) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
        handle_event(event, m);
}

// The countdown's clock is read before its screen is drawn, so the pass that ends the countdown
// still shows its field, and play runs from this pass's simulation step on.
static void draw_screen(MainVars &m) {
    if (!m.running && !ppause && !count) {
        draw_menu(m);
    } else if (!m.running && ppause) {
        draw_pause();
    } else if (count) {
        tick_countdown(m);
        draw_countdown_screen();
    }
}

// The paddle follows the mouse only when the mouse has moved vertically since it was last
// taken, so a step made with the arrow keys stands until the mouse moves.
static void read_mouse(MainVars &m) {
    SDL_GetMouseState(&mi, &mj);
    m.mouse_x = mi;
    if (mj != mj2) {
        j = mj;
        mj2 = mj;
    }
}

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

// The client never simulates: it shows the server's state.
bool simulation_runs(const MainVars &m) {
    return playing && m.running && !ppause && server != ROLE_CLIENT;
}

// The end of the loop on m.done is main_loop's; the pass that sets it stops after its events.
void run_pass(MainVars &m) {
    keep_pointer(m);
    show_cursor(m);
    poll_events(m);
    // Once the game is ending, the farewell is the last picture: the rest of this pass would
    // draw the menu or the field over it before the window closes.
    if (m.done) return;
    draw_screen(m);
    read_mouse(m);
    menu_hover(m);
    clamp_positions();
    const bool simulates = simulation_runs(m);
    if (mode == MODE_NETWORK) network_step(m, simulates);
    if (simulates) simulation_step(m);
}

void handle_event(const SDL_Event &event, MainVars &m) {
    switch (event.type) {
    case SDL_QUIT:
        // The window's close, SIGTERM and Ctrl+C: in a network match the other player is told,
        // as q tells it.
        if (server != ROLE_NONE) net_quit(m);
        farewell();
        m.done = 1;
        break;
    case SDL_MOUSEBUTTONDOWN:
        select_action(m);
        break;
    case SDL_KEYDOWN:
        handle_key(event.key.keysym.sym, m);
        break;
    default:
        break;
    }
}

// The message is drawn over whatever the screen holds. The toggle keys stay disarmed for the
// pause and one second after it, so a held key does not flip the setting back and forth.
static void toggle_message(const char *text, int px, Uint32 pause_ms) {
    PutString(screen, px, 230, text);
    SDL_Flip(screen);
    SDL_Delay(pause_ms);
    spress = 0;
    SDL_AddTimer(1000, callback2, nullptr);
}

static void toggle_sound() {
    sound = sound ? 0 : 1;
    toggle_message(sound ? "SOUND: ON" : "SOUND: OFF", 230, 400);
}

// Full screen grabs the pointer on this SDL, and the grab outlives the switch back to a
// window: release it so the pointer can leave the window again.
static void toggle_full_screen(const MainVars &m) {
    full = full ? 0 : 1;
    SDL_WM_ToggleFullScreen(screen);
    if (!full) SDL_WM_GrabInput(SDL_GRAB_OFF);
    toggle_message(full ? "FULL SCREEN: ON" : "FULL SCREEN: OFF", 180, 1500);
    if (full) warp_pointer(m);
}

// Esc or q alone: back one menu level, or out of the game from the mode menu. The countdown
// and the pause screen stay; only the menu highlight and key repeat are reset there.
static void escape(MainVars &m) {
    if (m.running || playing || m.level_menu) {
        m.level_menu = 0;
        m.choice = 1;
        key_repeat(0);
        if (m.running) leave_match(m);
    } else {
        farewell();
        m.done = 1;
    }
}

// Up and Down: the paddle moves whenever a match is set up, paused and counting down
// included; the highlight wraps around the four entries in every state.
static void step_choice(MainVars &m, int step) {
    if (playing) j += 7 * step;
    if (!playing && !m.running) play_sound(menu_snd);
    m.choice = (m.choice - 1 + step + 4) % 4 + 1;
}

void handle_key(int sym, MainVars &m) {
    switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_q:
        if (server == ROLE_SERVER || server == ROLE_CLIENT)
            net_quit(m);
        else
            escape(m);
        break;
    case SDLK_p:
        toggle_pause(m);
        break;
    case SDLK_s:
        if (spress) toggle_sound();
        break;
    case SDLK_b:
        bullet_start(m);
        break;
    case SDLK_f:
        if (spress) toggle_full_screen(m);
        break;
    case SDLK_r:
        if (m.running) restart(m);
        break;
    case SDLK_SPACE:
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        select_action(m);
        break;
    case SDLK_DOWN:
        step_choice(m, 1);
        break;
    case SDLK_UP:
        step_choice(m, -1);
        break;
    default:
        break;
    }
}
