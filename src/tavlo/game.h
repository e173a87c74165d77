// SPDX-License-Identifier: Zlib
// Tavlo's procedures, grouped by the source file that holds them. They act on the shared
// state of state.h and return no status unless said.
#pragma once

#include "netproto.h" // netproto.cpp: the datagram texts, without the socket
#include "state.h"

// --- state.cpp: the definitions of state.h ---
void set_starting_values(); // every variable but the loaded data to its starting value

// --- platform.cpp: services of the platform every concern uses; calls no other game file ---
void play_sound(Mix_Chunk *chunk); // once on channel 0 when sound is on
void key_repeat(int on);           // on: 1 ms delay and interval; off
// The pointer to the game's point (px, py), 0..639 and 0..479, wherever the window shows that
// point on screen: scaled, in full screen or in a plain window.
void warp_mouse(int px, int py);
// Where the game runs on sdl12-compat, SDL 1.2 over SDL 2: the entry point of that name in
// SDL 2, and the SDL 2 window that shows the game. Both none on SDL 1.2 itself; not in the
// browser build.
void *sdl2_entry(const char *name);
void *sdl2_window();
Uint32 callback(Uint32 interval, void *param);  // 10 ms tick: timern2 += 1
Uint32 callback2(Uint32 interval, void *param); // one-shot re-arm of the toggle keys

// --- startup.cpp: start-up and resources ---
SDL_Surface *load_png(const char *path); // the window icon's loader; none on failure
void load_images(); // the fourteen images and their colour keys; exits 1 if one is missing
void open_window(); // the 640 x 480 window with its caption; exits 1 if it cannot be opened
void load_fonts();  // Font1..Font4, Font3 current; exits 1 if a font file is missing
void load_sounds(); // the six effects; a missing file stays silent
void startup(int argc, char **argv, MainVars &m); // everything before the main loop
// The whole multiple of 640 x 480 at which the window opens on a desktop of that size: the
// largest that takes at most nine tenths of its width and height, and at least 1.
int window_scale(int desktop_w, int desktop_h);
int tavlo_main(int argc, char **argv); // start-up, main loop, exit status

// --- clock.cpp: the one clock everything that reads time asks ---
time_t game_time();  // calendar seconds since the epoch: seeds rallies, times the countdown
long long game_ms(); // milliseconds on a clock that never steps back: network waits
// Waits until fd has something to read or ms have passed on the game's clock, as poll() does:
// 1 ready, 0 time is up, -1 failed (errno). A stopped clock is moved on by ms instead, so a test
// plays a long silence at once.
int wait_readable(int fd, long long ms);

// --- netmemory.cpp: a server's memory of its steps; calls no other game file ---
// Whether this copy is a server whose client plays unlocked: net.cpp then judges the client's
// returns against the paddle as the client placed it, and the simulation only notes each
// sub-step (note_substep, sub 1 to 5) and holds a ball that passes the client's paddle.
bool client_judged_late();
void note_substep(int sub);

// --- display_guard.cpp: kept apart, since Xlib's own Font would clash with GlyphFont's ---
void guard_display_loss(); // a lost X server ends the game with status 1 instead of a hang

// --- loop.cpp: the main loop and input ---
void main_loop(MainVars &m);
void run_pass(MainVars &m);              // one pass of the loop, in its fixed order of steps
bool simulation_runs(const MainVars &m); // this pass ends with a simulation step
void handle_event(const SDL_Event &event, MainVars &m);
void handle_key(int sym, MainVars &m);
void clamp_positions(); // the paddle positions into the field, as every pass does

// --- match.cpp: every change of match state ---
void start_match(MainVars &m, int new_mode); // from the menus: the countdown of a new match
void restart(MainVars &m);                   // the key r: scores to 0, a new countdown
void begin_network_match(MainVars &m);       // play at once, without menu or countdown
void leave_match(MainVars &m);               // back to the menus: no match, scores 0
void toggle_pause(MainVars &m);              // the key p: pause running play, resume paused
void pause_hidden(MainVars &m);              // the hidden page: pause play or the countdown
void tick_countdown(MainVars &m);            // the countdown's clock; play runs at stc + 4

// --- screens.cpp: menus and interstitial screens ---
int hover_entry(int mx, int my); // the menu entry 1..4 whose hover box holds the point, or 0
void draw_menu(const MainVars &m);
void menu_hover(MainVars &m);
void select_action(MainVars &m);
void draw_pause();
void draw_countdown_screen(); // the field with the countdown's number for timerc
void farewell();

// --- rally.cpp: rally set-up and scoring ---
void init(int pj);     // a new rally for the mode in play; the random draws are seeded with st
void win_check(int i); // calls win once if ball i has left the field, or its speed overflowed
void win(int flag);    // scores (flag: the player won), shows the result, sets up the next rally
// Whether a ball at (bx, by) has left the field in mode md: -1 while in play, else the flag
// win takes (1: the player's point, 0: the opponent's; always 0 in Kick-ups).
int rally_result(int md, float bx, float by);

// --- motion.cpp: the simulation step, ball motion and collisions ---
void simulation_step(MainVars &m);
void MoveBall(int i);
void Bounce(int line, int pos);
// Ball i returned by the side paddle on line 603 or 20 at centre pos: the speeds turn, the hit
// sound plays, the ball is put back on the paddle's side and the step's sub-steps end.
void ReturnBall(int i, int line, int pos);
void Bounce2(int k);
void Bounce3(int pos);
void BounceBalls();
// The hit tests, on a ball's top-left corner (bx, by). side: line 603 (right) or 20 (left),
// pos the paddle's centre y. team: k 1 (top) or 2 (bottom), pad the paddle's centre x.
// kick: pos the Kick-ups paddle's centre x. Balls touch within 12 pixels on both axes.
bool side_paddle_hit(int line, int pos, float bx, float by);
bool team_paddle_hit(int k, float pad, float bx, float by);
bool kick_paddle_hit(int pos, float bx, float by);
bool balls_touch(float x0, float y0, float x1, float y1);

// --- ai.cpp: the computer paddles ---
float ai(float target, int i);  // the Harder step toward ball i's height at x 15 (xs[i] < 0)
void move_paddles(MainVars &m); // the computer paddles' step of the tick
// The prediction behind ai: the step that brings a paddle at target to the height of a ball
// at (px, py) moving (vx, vy) when it reaches x 15, walls included. A ball already at or left
// of x 15, or not moving left, gives 0: the paddle holds still.
float ai_predict(float px, float py, float vx, float vy, float target);

// --- bullet.cpp: bullet time ---
void bullet_start(const MainVars &m); // the key b, when its conditions hold
void bullet_end();                    // a side paddle returned a ball

// --- render.cpp: the play field ---
void DrawIMG(SDL_Surface *image, int px, int py); // image's top-left corner at (px, py)
void DrawBall(SDL_Surface *surface, int player_top, int opponent_top);
void draw_field(); // DrawBall(screen, j - 25, trunc(ej[0] - 25)), as every caller does
// draw_field's frame, not yet presented: a screen that adds text presents field and text once.
void compose_field();

// --- net.cpp: network roles, quitting and the state exchange ---
[[noreturn]] void diep(const char *label);
int role_for_args(int argc); // arguments after the program name -> role
void start_server();
void connect_server();
void net_setup(int argc, char **argv, MainVars &m); // the role set-up for 2 or 3 arguments
void net_quit(MainVars &m); // Esc, q or the window's close in a network role: the marker goes
// The network block of every pass: the exchange once per new tick, and the frame unless the
// simulation step of this pass (simulates) draws its own.
void network_step(MainVars &m, bool simulates);
// The end of the run after the main loop: a side that quit closes its window and stays up to
// 3 s to repeat the marker until the peer answers, then closes the socket.
void net_finish();
// A failure's way out: one quit marker, if a peer is known, and nothing waited for. The give-up
// does not call it, since its peer is gone.
void net_last_marker();
