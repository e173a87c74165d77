// SPDX-License-Identifier: Zlib
// Definitions of the shared game state (see state.h), and the one routine that gives every
// variable its starting value: start-up runs it before anything else, and the unit tests run it
// before every case.
#include <cstring>

#include "game.h"

int sound;
std::atomic<int> toggles_armed;
int full;
int mode;
// Keeps this text for the whole run: set_starting_values doesn't touch it. The array has room for
// 19 characters and the terminator.
char VERSION[20] = "Tavlo v0.6";

int shown;
// show_for copies shown in here before it overwrites shown; the other order would lose the screen
// to go back to.
int shown_under;
int paused_from;
long long shown_until;
int resume_at;
// Only the pointer is kept: stand_still and show_message don't copy their text, so it must stay
// valid for as long as the screen that draws it.
const char *overlay;
int overlay_x;
int overlay_y;
int message_end;

int scorep;
int scoree;
int bounced;
int btime;
int bav;
int btc;
int xac;
int trail_end;
int l;

time_t st;
time_t stc;
time_t nowc;
int timerc;
std::atomic<int> timern2;
int timern;

int mi;
int mj;
int mj2;
int j;

// What start-up loads stays loaded until the process ends, so the starting values below leave
// the fonts, images, sounds and the screen alone; here they start out unloaded.
Font *Font1 = nullptr;
Font *Font2 = nullptr;
Font *Font3 = nullptr;
Font *Font4 = nullptr;

SDL_Surface *back = nullptr;
SDL_Surface *back2 = nullptr;
SDL_Surface *back3 = nullptr;
SDL_Surface *back4 = nullptr;
SDL_Surface *back5 = nullptr;
SDL_Surface *midring = nullptr;
SDL_Surface *ring = nullptr;
SDL_Surface *ball = nullptr;
SDL_Surface *ball2 = nullptr;
SDL_Surface *paddle = nullptr;
SDL_Surface *paddle2 = nullptr;
SDL_Surface *paddle3 = nullptr;
SDL_Surface *paddle4 = nullptr;
SDL_Surface *paddle5 = nullptr;
// The one image that may stay null after start-up: a failed load is tolerated, and window_step
// then sets no icon.
SDL_Surface *icon = nullptr;
// Null until open_window, which startup_step reaches only after the images are loaded.
SDL_Surface *screen = nullptr;

Mix_Chunk *hit_paddle = nullptr;
Mix_Chunk *hit_wall = nullptr;
Mix_Chunk *win_snd = nullptr;
Mix_Chunk *lose_snd = nullptr;
Mix_Chunk *menu_snd = nullptr;
Mix_Chunk *click_snd = nullptr;

float x[2];
float y[2];
float xs[2];
float ys[2];
float ej[3];
float es[3];
float grav;

TrailPoint xa[TRAIL_LEN];
TrailPoint xb[TRAIL_LEN];

int df;
float xinc;
float yinc;
float xinc2;
float yinc2;

int role;
int PORT;
const char *SRV_IP;
int s;
sockaddr_in si_me;
sockaddr_in si_other;
int slen;
char buf[512];
int sr;
int got_state;
int quitting;
int owed;
int net_timeout_ms;
int peer_current;
uint32_t state_no;
int state_dropped;
int extrapolated;
long long heard_ms;
int state_due;
int net_wait;
long long wait_deadline;
long long wait_repeat_at;
int wait_repeats;
int answer_len;
int quit_bye;
StepRecord steps_seen[RETURN_HISTORY];
TaggedPaddle client_paddles[RETURN_HISTORY];
uint32_t newest_tag;
int tag_heard;
uint32_t judged[2];

int pacing;
long long frozen_ms;

long long clock_stopped_at;
long long clock_lost_ms;

// start_sdl calls this before SDL_Init, so nothing in here may need SDL running. It only assigns
// and releases nothing; MainVars is reset separately by its own initialisers.
void set_starting_values() {
    sound = 1;
    toggles_armed = 1;
    full = 0;
    mode = 0;

    shown = SCREEN_MODE_MENU;
    shown_under = SCREEN_MODE_MENU;
    paused_from = SCREEN_PLAY;
    shown_until = 0;
    resume_at = FROM_START;
    overlay = "";
    overlay_x = 0;
    overlay_y = 0;
    message_end = END_TOGGLE;

    scorep = 0;
    scoree = 0;
    bounced = 0;
    btime = 0;
    bav = 0;
    btc = 0;
    xac = 0;
    trail_end = 0;
    l = 0;

    st = 0;
    stc = 0;
    nowc = 0;
    timerc = 0;
    // Both tick counts restart together, so no tick counts as elapsed but unhandled.
    timern2 = 0;
    timern = 0;

    mi = 0;
    mj = 0;
    mj2 = 0;
    j = 0;

    for (int i = 0; i < 2; i++)
        x[i] = y[i] = xs[i] = ys[i] = 0;
    for (int i = 0; i < 3; i++)
        ej[i] = es[i] = 0;
    // Being added every tick, it raises a ball's y speed by about 1 pixel per step over 10 ticks.
    grav = 0.1f;

    memset(xa, 0, sizeof xa);
    memset(xb, 0, sizeof xb);

    df = 0;
    xinc = 0;
    yinc = 0;
    xinc2 = 0;
    yinc2 = 0;

    role = ROLE_NONE;
    PORT = 0;
    SRV_IP = nullptr;
    s = 0;
    memset(&si_me, 0, sizeof si_me);
    memset(&si_other, 0, sizeof si_other);
    slen = 16;
    memset(buf, 0, sizeof buf);
    sr = 0;
    got_state = 0;
    quitting = 0;
    owed = 0;
    net_timeout_ms = 10000;
    peer_current = 0;
    state_no = 0;
    state_dropped = 0;
    extrapolated = 0;
    heard_ms = 0;
    state_due = 0;
    net_wait = WAIT_STEP;
    wait_deadline = 0;
    wait_repeat_at = 0;
    wait_repeats = 0;
    // Not 0, because a UDP datagram may be empty and 0 is then a real length.
    answer_len = -1;
    quit_bye = 0;
    // A cleared record has substeps 0, so it offers no ball positions even where its number
    // happens to match.
    for (StepRecord &r : steps_seen)
        r = StepRecord{};
    for (TaggedPaddle &p : client_paddles)
        p = TaggedPaddle{};
    newest_tag = 0;
    tag_heard = 0;
    judged[0] = judged[1] = 0;

    pacing = 1;
    // Any value from 0 up would be a time to stand at, so "running" needs a negative one.
    frozen_ms = -1;

    clock_stopped_at = -1;
    clock_lost_ms = 0;
}
