// SPDX-License-Identifier: Zlib
// The main loop and the player's input: one pass per frame (input, update, draw, one present),
// every key of the game and the toggles, and the rest between passes, through a timed screen and
// through a wait for the network peer. What the keys change in a match is match.cpp's; a network
// role's quit keys and the window's close go to net.cpp, whose wait for the peer looks for a
// quit event itself.
#include "game.h"

// A 144 Hz display would otherwise play 2.4 times faster than a 60 Hz one, and a machine
// without a display wait would run thousands of steps per second: speeds are per step.
static const long long PASS_SLOT_US = 1000000 / 60;

// A timed screen or a network wait belongs to the pass that began it: the loop rests until the
// screen's end, or until the peer's datagram or the next look for it, and lets that pass go on,
// so the next pass follows at once, as after a stand-still of the whole game. A late pass is not
// made up: the next one starts a new slot.
void run_pass_through(MainVars &m) {
    run_pass(m);
    for (;;) {
        if (shown == SCREEN_NET_WAIT)
            rest_for_peer();
        else if (timed_screen())
            rest_until_us(shown_until * 1000);
        else
            return;
        run_pass(m);
    }
}

void main_loop(MainVars &m) {
    while (!m.done) {
        const long long begun = game_us();
        run_pass_through(m);
        if (pacing && !m.done) rest_until_us(begun + PASS_SLOT_US);
    }
}

void warp_pointer(const MainVars &m) {
    warp_mouse(m.mouse_x, j);
}

// While play runs and the window lacks any of mouse focus, input focus or activity, the pointer
// is held where the paddle is, so it comes back to the paddle.
static void keep_pointer(const MainVars &m) {
    const Uint8 all = SDL_APPMOUSEFOCUS | SDL_APPINPUTFOCUS | SDL_APPACTIVE;
    if (SDL_GetAppState() != all && shown == SCREEN_PLAY) warp_pointer(m);
}

static void show_cursor() {
    SDL_ShowCursor(shown == SCREEN_PLAY ? SDL_DISABLE : SDL_ENABLE);
}

// A timed screen or a network wait stops the pass that began it.
static bool stopped() {
    return timed_screen() || shown == SCREEN_NET_WAIT;
}

// An event that begins a timed screen or a wait is the last one taken: the rest wait in the
// queue.
static void poll_events(MainVars &m) {
    SDL_Event event;
    while (!stopped() && SDL_PollEvent(&event))
        handle_event(event, m);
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

// The client never simulates: it shows the server's state.
bool simulation_runs() {
    return shown == SCREEN_PLAY && role != ROLE_CLIENT;
}

// The pass's one picture. The field, when the pass moved it, covers the screen under it (in a
// network match the exchange shows it over the pause screen and the countdown too); a pass that
// has nothing new to show presents nothing.
static void draw_pass(const MainVars &m, bool field) {
    if (field)
        draw_field();
    else if (in_menu())
        draw_menu(m);
    else if (shown == SCREEN_PAUSE)
        draw_pause();
    else if (shown == SCREEN_COUNTDOWN)
        draw_countdown_screen();
    else
        return;
    present();
}

// The toggle keys stay disarmed one second after a toggle's message, so a held key does not flip
// the setting back and forth.
static void disarm_toggles() {
    toggles_armed = 0;
    SDL_AddTimer(1000, rearm_toggles, nullptr);
}

void end_timed_screen(MainVars &m) {
    const int ended = shown;
    shown = shown_under;
    if (ended == SCREEN_POINT) {
        st = game_time(); // the new rally's clock starts once the stand-still is over
    } else if (ended == SCREEN_FAREWELL) {
        m.done = 1;
    } else if (message_end == END_RESTART) {
        start_match(m, mode, START_RESTART);
    } else {
        disarm_toggles();
        if (message_end == END_FULL_SCREEN && full) warp_pointer(m);
    }
}

// Whether a timed screen or a wait for the peer began in the steps so far: the rest of the pass
// waits for its end (resume_at). A timed screen is then the pass's picture; during a wait the
// picture on display stays.
static bool stops_here(int from) {
    if (!stopped()) return false;
    resume_at = from;
    if (shown == SCREEN_NET_WAIT) return true;
    draw_timed_screen();
    present();
    return true;
}

// The pass's input: the events, the countdown's clock, the mouse and the paddles. Returns
// whether the pass goes on; field is set when the countdown's last frame is due.
static bool take_input(MainVars &m, int from, bool &field) {
    if (from == FROM_START) {
        keep_pointer(m);
        show_cursor();
    }
    poll_events(m);
    // A game that ends in its events draws nothing more: the farewell was its last picture.
    if (stops_here(FROM_EVENTS) || m.done) return false;
    if (shown == SCREEN_COUNTDOWN) field = tick_countdown(); // its last frame has no number
    read_mouse(m);
    menu_hover(m);
    clamp_positions();
    return true;
}

void run_pass(MainVars &m) {
    int from = FROM_START;
    if (shown == SCREEN_NET_WAIT) {
        if (!peer_wait_over(m)) return; // nothing else runs and the events stay queued
        from = resume_at;
        // A quit while waiting ends the game with the farewell alone, but after the quit keys'
        // own wait the events go on, as they do after a quit that owed nothing.
        if (from != FROM_EVENTS && stops_here(FROM_NOWHERE)) return;
    } else if (timed_screen()) {
        if (game_ms() < shown_until) return; // nothing runs and the events stay queued
        from = resume_at;
        end_timed_screen(m);
    }
    if (from == FROM_NOWHERE) return;
    if (from == FROM_DRAW) { // the new rally's field follows a point's stand-still
        draw_pass(m, true);
        return;
    }
    bool field = false;
    if (from != FROM_NETWORK && !take_input(m, from, field)) return;
    const bool simulates = simulation_runs();
    if (mode == MODE_NETWORK && network_step(m, simulates)) field = true;
    // A wait for the peer, or a point judged in the exchange, stops the exchange; it goes on
    // when that is over.
    if (stops_here(FROM_NETWORK)) return;
    if (simulates) {
        simulation_step(m);
        field = true;
    }
    if (stops_here(FROM_DRAW)) return;
    draw_pass(m, field);
}

void handle_event(const SDL_Event &event, MainVars &m) {
    switch (event.type) {
    case SDL_QUIT:
        // The window's close, SIGTERM and Ctrl+C: in a network match the other player is told,
        // as q tells it, before the farewell.
        if (role != ROLE_NONE)
            net_quit(m, true);
        else
            farewell();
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

static void toggle_sound() {
    sound = sound ? 0 : 1;
    show_message(sound ? "SOUND: ON" : "SOUND: OFF", 230, 400, END_TOGGLE);
}

// Full screen grabs the pointer on this SDL, and the grab outlives the switch back to a
// window: release it so the pointer can leave the window again.
static void toggle_full_screen() {
    full = full ? 0 : 1;
    SDL_WM_ToggleFullScreen(screen);
    if (!full) SDL_WM_GrabInput(SDL_GRAB_OFF);
    show_message(full ? "FULL SCREEN: ON" : "FULL SCREEN: OFF", 180, 1500, END_FULL_SCREEN);
}

// Esc or q alone: back one menu level, or out of the game from the mode menu. The countdown
// and the pause screen stay; only the menu highlight and key repeat are reset there.
static void escape(MainVars &m) {
    if (shown == SCREEN_MODE_MENU) {
        farewell();
        return;
    }
    m.choice = 1;
    key_repeat(0);
    if (shown == SCREEN_PLAY) leave_match();
    if (shown == SCREEN_LEVEL_MENU) shown = SCREEN_MODE_MENU;
}

// Up and Down: the paddle moves whenever a match is set up, paused and counting down
// included; the highlight wraps around the four entries in every screen.
static void step_choice(MainVars &m, int step) {
    if (match_set_up()) j += 7 * step;
    if (in_menu()) play_sound(menu_snd);
    m.choice = (m.choice - 1 + step + 4) % 4 + 1;
}

void handle_key(int sym, MainVars &m) {
    switch (sym) {
    case SDLK_ESCAPE:
    case SDLK_q:
        if (role == ROLE_SERVER || role == ROLE_CLIENT)
            net_quit(m, false);
        else
            escape(m);
        break;
    case SDLK_p:
        toggle_pause();
        break;
    case SDLK_s:
        if (toggles_armed) toggle_sound();
        break;
    case SDLK_b:
        bullet_start(m);
        break;
    case SDLK_f:
        if (toggles_armed) toggle_full_screen();
        break;
    case SDLK_r:
        // The message first; its end starts the new countdown.
        if (shown == SCREEN_PLAY) show_message("RESTARTING GAME", 180, 500, END_RESTART);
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
