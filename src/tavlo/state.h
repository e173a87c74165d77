// SPDX-License-Identifier: Zlib
// Tavlo's whole game state: module-level variables shared by the main loop, the simulation,
// the renderer and the network code. The definitions are in state.cpp, and so are the starting
// values, which set_starting_values gives every variable (start-up and the unit tests call it).
//
// Coordinates are screen pixels of the 640 x 480 window, origin top-left, y downward.
// Speeds are pixels per simulation step. Flags are ints, 0 off and 1 on.
#pragma once

#include <SDL.h>
#include <SDL_mixer.h>
#include <netinet/in.h>

#include <atomic>
#include <cstdint>
#include <ctime>

#include "GlyphFont.h"

// Mode numbers (mode).
enum {
    MODE_KICKUPS = 0,
    MODE_EASY = 1,
    MODE_NORMAL = 2,
    MODE_HARD = 3,
    MODE_TWO_VS_TWO = 4,
    MODE_HARDER = 5,
    MODE_NETWORK = 10,
};

// Network roles (role).
enum { ROLE_NONE = 0, ROLE_SERVER = 1, ROLE_CLIENT = 2 };

// What the game shows (shown). The first five are where the player is. The timed ones stand over
// the picture until shown_until on the game's clock, handle no input meanwhile (events stay
// queued) and then give way to the screen under them; the pass they stopped goes on from there.
// The network wait stands the same way until the peer's datagram comes.
enum Screen {
    SCREEN_MODE_MENU,
    SCREEN_LEVEL_MENU,
    SCREEN_COUNTDOWN, // the field with "3..", "2..", "1.." before play
    SCREEN_PLAY,      // play running, a network match included
    SCREEN_PAUSE,
    SCREEN_POINT,    // timed: a rally's result over its last frame, 1 s
    SCREEN_MESSAGE,  // timed: a toggle's or the restart's message over the picture
    SCREEN_FAREWELL, // timed: "BYE" for 500 ms, then the game ends
    SCREEN_NET_WAIT, // a wait for the network peer (net_wait): the picture stays, only a quit
                     // event is looked for
};

// Where the pass that a timed screen or a network wait stopped goes on (resume_at): from its
// start, with the events still queued, with the rest of the network step, with the frame of the
// step that scored, or nowhere, when the game has ended meanwhile.
enum { FROM_START, FROM_EVENTS, FROM_NETWORK, FROM_DRAW, FROM_NOWHERE };

// What a network wait waits for (net_wait): the server's first datagram from its client, the
// datagram the lock-step's receive expects, or the one a server that quits owes a receive for.
enum { WAIT_CLIENT, WAIT_STEP, WAIT_OWED };

// What a message's end does (message_end).
enum { END_TOGGLE, END_FULL_SCREEN, END_RESTART };

// --- Configuration, flags and menu state ---
extern int sound;                      // sound effects are on
extern std::atomic<int> toggles_armed; // keys s and f armed; the re-arm timer thread sets it again
extern int full;                       // the window is in full screen
extern int mode;                       // mode number (enum above)
extern char VERSION[20];               // "Tavlo v0.6": caption and title line

// --- Screens ---
extern int shown;             // the screen on display (enum Screen)
extern int shown_under;       // the screen a timed screen gives way to
extern int paused_from;       // what p resumes: play, or a countdown a hidden page paused
extern long long shown_until; // when a timed screen ends, in game_ms
extern int resume_at;         // where the stopped pass goes on (enum above)
extern const char *overlay;   // the text a point or a message draws over the picture
extern int overlay_x;         // its top-left corner
extern int overlay_y;
extern int message_end; // what the end of a message does (enum above)

// --- Scores and counters ---
extern int scorep;  // the player's points (the server's in a network match)
extern int scoree;  // the opponent's points (the client's in a network match)
extern int bounced; // paddle hits in the current Kick-ups rally
extern int btime;   // bullet time is active
extern int bav;     // bullet-time charges available, 0 to 4
extern int btc;     // opponent points in a row toward the next charge
extern int xac;     // index of the next bullet-time trail entry, 0 to TRAIL_LEN - 1
extern int
    trail_end; // the newest entry recorded, which the frame's rings reach: xac, or one before
extern int l;  // last ball index the ball loop handles: 0 in 2 vs 2, else 1

// --- Clocks (whole seconds since the epoch, except the ticks) ---
extern time_t st;                // start of the current match or rally; seeds each rally
extern time_t stc;               // start of the countdown
extern time_t nowc;              // the time the countdown's clock read last
extern int timerc;               // whole seconds since stc
extern std::atomic<int> timern2; // 10 ms ticks since the tick timer started (timer thread)
extern int timern;               // the last tick the network step handled

// --- Mouse and the player's paddle ---
extern int mi;  // mouse x clamped to 37..604; centre x of the Kick-ups paddle
extern int mj;  // mouse y read this pass
extern int mj2; // the mouse y last taken into j
extern int j;   // centre y of the player's paddle, clamped to 37..444

// --- Fonts ---
extern Font *Font1; // "Graphics/font01.png"
extern Font *Font2; // Font1 recoloured to 225, 225, 225 (not drawn with)
extern Font *Font3; // "Graphics/font02.bmp"; the current font for all text
extern Font *Font4; // Font3 recoloured to 155, 155, 155: highlighted entries, "Paused."

// --- Images (loaded once at start-up, never released) ---
extern SDL_Surface *back;    // full background
extern SDL_Surface *back2;   // strip along the bottom
extern SDL_Surface *back3;   // layer over the background at the top-left corner
extern SDL_Surface *back4;   // strip along the right edge
extern SDL_Surface *back5;   // centre line (keyed), not drawn in 2 vs 2
extern SDL_Surface *midring; // centre circle
extern SDL_Surface *ring;    // bullet-time trail mark (keyed)
extern SDL_Surface *ball;    // ball 0 (keyed)
extern SDL_Surface *ball2;   // ball 1 (keyed)
extern SDL_Surface *paddle;  // right-hand side paddle (keyed)
extern SDL_Surface *paddle2; // left-hand side paddle (keyed)
extern SDL_Surface *paddle3; // bottom paddle of 2 vs 2 (keyed)
extern SDL_Surface *paddle4; // top paddle of 2 vs 2 (keyed)
extern SDL_Surface *paddle5; // Kick-ups paddle (keyed)
extern SDL_Surface *icon;    // window icon
extern SDL_Surface *screen;  // the 640 x 480 display surface

// --- Sounds (loaded only when sound is on; an empty handle plays nothing) ---
extern Mix_Chunk *hit_paddle; // paddle hits
extern Mix_Chunk *hit_wall;   // wall hits
extern Mix_Chunk *win_snd;    // a rally won by the player
extern Mix_Chunk *lose_snd;   // a rally lost; the end of a Kick-ups rally
extern Mix_Chunk *menu_snd;   // menu cursor moves
extern Mix_Chunk *click_snd;  // menu selections

// --- Balls and computer paddles ---
extern float x[2];  // x of each ball's top-left corner
extern float y[2];  // y of each ball's top-left corner
extern float xs[2]; // x speed of each ball, pixels per step
extern float ys[2]; // y speed of each ball, pixels per step
extern float ej[3]; // left paddle centre y; top and bottom 2 vs 2 paddle centre x
extern float es[3]; // the step each computer paddle takes this tick (es[0] carries over)
extern float grav;  // Kick-ups gravity added to the y speed every tick

// --- Bullet-time trails ---
const int TRAIL_LEN = 1000;
struct TrailPoint {
    float x, y;
};
extern TrailPoint xa[TRAIL_LEN]; // positions of ball 0 recorded during bullet time
extern TrailPoint xb[TRAIL_LEN]; // positions of ball 1 recorded during bullet time

// --- Ball sub-stepping (meaningful within one tick) ---
extern int df;      // sub-step counter 1..5; a hit or a point sets 6 to end the tick
extern float xinc;  // x sub-step of ball 0
extern float yinc;  // y sub-step of ball 0
extern float xinc2; // x sub-step of ball 1
extern float yinc2; // y sub-step of ball 1

// --- Network ---
extern int role;             // network role (enum above)
extern int PORT;             // UDP port the server binds and the client sends to
extern const char *SRV_IP;   // the server's dotted IPv4 address (client)
extern int s;                // the UDP socket
extern sockaddr_in si_me;    // the server's bound address
extern sockaddr_in si_other; // the peer's address
extern int slen;             // length of a socket address (16)
extern char buf[512];        // the datagram being sent or received
extern int sr;               // 0: paddle datagram next, 1: state datagram next
extern int got_state;        // the client has had a state: its server is up and answering
extern int quitting;         // this side sent the quit marker; the socket stays to repeat it
extern int owed;             // quitting: the peer's answer to our last datagram is still due
extern int net_timeout_ms;   // once the match has begun, how long a receive waits for the peer
extern int peer_current;     // the peer's newest datagram announced a copy that plays unlocked
extern uint32_t state_no;    // server: number of the newest state sent; client: newest taken
extern int state_dropped;    // client: the last state that came was dropped as old news
extern int extrapolated;     // client: passes the balls were moved on since the newest state
extern long long heard_ms;   // game_ms() of the newest datagram from the peer (unlocked play)
extern int state_due;        // server, unlocked: a point judged in the exchange stands still before
                             // the pass's state goes out
extern int net_wait;         // what the network wait waits for (enum above)
extern long long wait_deadline;  // game_ms() at which the wait gives the silent peer up
extern long long wait_repeat_at; // game_ms() at which the wait sends this side's datagram again
extern int wait_repeats;         // this side's datagrams sent again in this wait
extern int answer_len;           // the waited-for datagram in buf, its length; -1: none waits
extern int quit_bye; // the owed datagram's wait began with a quit event: the farewell follows it

// --- The server's memory for judging the client's returns (unlocked play) ---
const int RETURN_HISTORY = 64; // steps and paddles remembered, beyond the longest look back
// The balls at each of the five sub-steps of one simulation step of the server.
struct StepRecord {
    uint32_t number; // the state sent just before the step: what the client saw before it
    int rally;       // both scores added: a point ends the rally, and with it its records
    int substeps;    // sub-steps recorded, 0 to 5
    float x[5][2], y[5][2], xs[5][2], ys[5][2];
};
// A paddle datagram of the client: where it placed its paddle, and the state it was shown.
struct TaggedPaddle {
    uint32_t tag;
    float pos;
    int valid;
};
extern StepRecord steps_seen[RETURN_HISTORY];       // by number, modulo the size
extern TaggedPaddle client_paddles[RETURN_HISTORY]; // by tag, modulo the size
extern uint32_t newest_tag; // the newest tag among them: how far the client has seen
extern int tag_heard;       // some tagged paddle has come
extern uint32_t judged[2];  // each ball's steps up to this one are judged

// --- Variables of the main function, owned by main and passed by reference ---
struct MainVars {
    int done = 0;       // quitting: the loop ends after this pass
    int choice = 1;     // highlighted menu entry, 1 to 4
    int bt_div = 3;     // bullet-time slow-down divisor
    int ai_speed = 0;   // largest step of the Regular opponent per tick: 4, 6, 8
    int team_speed = 7; // largest step of the 2 vs 2 paddles per tick
    int mouse_x = 0;    // mouse x of this pass before clamping
};

// --- Pacing and test switches ---
extern int pacing;          // 1: each main-loop pass lasts at least 1/60 s (tests turn it off)
extern long long frozen_ms; // -1: the clock runs; else it stands here, ms since the epoch (tests)

// --- The clock's stops (a hidden page) ---
extern long long clock_stopped_at; // -1: the game's clock runs; else it reads this, in ms
extern long long clock_lost_ms;    // how long it has stood in all, left out of what it reads
