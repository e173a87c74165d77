// SPDX-License-Identifier: Zlib
// Tavlo's procedures, grouped by the source file that holds them. They act on the shared
// state of state.h and return no status unless said.
#pragma once

#include "netproto.h" // netproto.cpp: the datagram texts, without the socket
#include "state.h"

// --- state.cpp: the definitions of state.h ---
void set_starting_values(); // every variable but the loaded data to its starting value

// --- platform.cpp: services of the platform every concern uses; calls no other game file ---
void present();                    // the screen to the display: once a pass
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
Uint32 callback(Uint32 interval, void *param);      // 10 ms tick: timern2 += 1
Uint32 rearm_toggles(Uint32 interval, void *param); // one-shot: the keys s and f armed again

// --- startup.cpp: start-up and resources ---
SDL_Surface *load_png(const char *path); // the window icon's loader; none on failure
void load_images(); // the fourteen images and their colour keys; exits 1 if one is missing
void open_window(); // the 640 x 480 window with its caption; exits 1 if it cannot be opened
void load_fonts();  // Font1..Font4, Font3 current; exits 1 if a font file is missing
void load_sounds(); // the six effects; a missing file stays silent
void startup(int argc, char **argv, MainVars &m); // everything before the main loop
// Step n of the same start-up, n from 0 on, for a caller that must answer in between (the
// browser's page): SDL, each image, the window, each font, the sounds, the first picture. Returns
// whether a step follows.
bool startup_step(int n, int argc, char **argv, MainVars &m);
// The whole multiple of 640 x 480 at which the window opens on a desktop of that size: the
// largest that takes at most nine tenths of its width and height, and at least 1.
int window_scale(int desktop_w, int desktop_h);
int tavlo_main(int argc, char **argv); // start-up, main loop, exit status

// --- clock.cpp: the one clock everything that reads time asks ---
time_t game_time();  // calendar seconds since the epoch: seeds rallies, times the countdown
long long game_ms(); // milliseconds on a clock that never steps back: timed screens, network waits
long long game_us(); // the same clock in microseconds: the main loop's pace
void stop_clock();   // the clock stands (a hidden page) until start_clock; the calendar goes on
void start_clock();  // the clock runs on from where it stood
// Rests until the clock reads deadline (microseconds); a stopped clock is moved there instead.
void rest_until_us(long long deadline);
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

// --- loop.cpp: the main loop, all input and the end of the timed screens ---
void main_loop(MainVars &m); // passes until done, resting out every timed screen and wait
// One pass: input, update, draw, one present. While a timed screen lasts it does nothing, and
// during a wait for the network peer it only looks for the peer (net.cpp); at the screen's end,
// or the wait's, the pass that began it goes on.
void run_pass(MainVars &m);
// A pass with every timed screen and network wait it begins rested out.
void run_pass_through(MainVars &m);
bool simulation_runs(); // this pass ends with a simulation step
void handle_event(const SDL_Event &event, MainVars &m);
void handle_key(int sym, MainVars &m);
void warp_pointer(const MainVars &m); // the pointer to (mouse_x, j)
void end_timed_screen(MainVars &m);   // what follows a timed screen; the screen under it returns

// --- match.cpp: a match's start, its pause, its countdown and leaving it ---
enum { START_MENU, START_RESTART, START_NETWORK }; // how start_match starts a match
// Every start: from the menus in new_mode, the restart in the mode in play, a network match.
void start_match(MainVars &m, int new_mode, int how);
void leave_match();    // back to the mode menu, scores 0
void toggle_pause();   // the key p: pause running play, resume paused
bool tick_countdown(); // the countdown's clock; play runs at stc + 4. True once it has ended
// The hidden page: pause play or the countdown, shown or under a timed screen.
void pause_hidden();

// --- screens.cpp: every screen but the field drawn, and the menus ---
int hover_entry(int mx, int my); // the menu entry 1..4 whose hover box holds the point, or 0
bool in_menu();                  // the mode or the level menu is shown
bool match_set_up();             // the countdown, play or the pause screen is shown
void draw_menu(const MainVars &m);
void menu_hover(MainVars &m);
void select_action(MainVars &m);
void draw_pause();
void draw_countdown_screen(); // the field with the countdown's number for timerc
void draw_timed_screen();     // the timed screen's picture, over the one last shown

// --- timed.cpp: the start of the timed screens ---
bool timed_screen();                        // a point, a message or the farewell is shown
void stand_still(const char *text, int px); // a point's result at (px, 196) for 1 s
// A message at (px, 230) for ms; end (END_...) says what follows it.
void show_message(const char *text, int px, Uint32 ms, int end);
void farewell(); // "BYE" for 500 ms; the game ends after it

// --- rally.cpp: rally set-up and scoring ---
void init(int pj);     // a new rally for the mode in play; the random draws are seeded with st
void win_check(int i); // calls win once if ball i has left the field, or its speed overflowed
void win(int flag);    // scores (flag: the player won), shows the result, sets up the next rally
// Whether a ball at (bx, by) has left the field in mode md: -1 while in play, else the flag
// win takes (1: the player's point, 0: the opponent's; always 0 in Kick-ups).
int rally_result(int md, float bx, float by);

// --- motion.cpp: the simulation step, ball motion and collisions, the paddles' clamp ---
void simulation_step(MainVars &m);
void clamp_positions(); // the paddle positions into the field, as every pass does
void MoveBalls();       // both balls through the tick's five sub-steps, with every test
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
void record_trail();                  // the balls' positions at xac, the newest entry

// --- render.cpp: the play field ---
void DrawIMG(SDL_Surface *image, int px, int py); // image's top-left corner at (px, py)
void DrawBall(SDL_Surface *surface, int player_top, int opponent_top); // one whole frame
void draw_field(); // DrawBall(screen, j - 25, trunc(ej[0] - 25)), as every caller does

// --- net.cpp: network roles, quitting, the state exchange and the waits for the peer ---
[[noreturn]] void diep(const char *label);
int role_for_args(int argc); // arguments after the program name -> role
void start_server();
void connect_server();
// The role set-up for 2 or 3 arguments; a server begins its wait for the client (SCREEN_NET_WAIT).
void net_setup(int argc, char **argv, MainVars &m);
// Esc or q (bye 0), or the window's close (bye 1: the farewell follows), in a network role: the
// marker goes, once the datagram a lock-step server owes a receive for has come.
void net_quit(MainVars &m, bool bye);
// The network block of every pass: the exchange, once per new tick in lock-step or every pass
// unlocked. Returns whether the pass shows the field for it; a pass whose simulation step runs
// (simulates) shows its own. A wait for the peer's datagram, or a point judged in the exchange,
// stops the pass here; the next call goes on with the step.
bool network_step(MainVars &m, bool simulates);
// One look of a pass during a wait for the peer: its datagram or a quit event ends the wait
// (true); otherwise an overdue datagram of this side goes again, or a silent peer is given up.
bool peer_wait_over(MainVars &m);
// The main loop's rest during a wait for the peer: until its datagram comes, the wait's next
// repeat or give-up, or the next look for a quit event, whichever is first.
void rest_for_peer();
// The end of the run after the main loop: a side that quit closes its window and stays up to
// 3 s to repeat the marker until the peer answers, then closes the socket.
void net_finish();
// A failure's way out: one quit marker, if a peer is known, and nothing waited for. The give-up
// does not call it, since its peer is gone.
void net_last_marker();
