// Tavlo's procedures, grouped by the source file that holds them. They act on the shared
// state of state.h and return no status unless said.
#pragma once

#include "state.h"

// --- startup.cpp: start-up and resources ---
SDL_Surface *load_png(const char *path); // the window icon's loader; none on failure
Uint32 callback(Uint32 interval, void *param);  // 10 ms tick: timern2 += 1
Uint32 callback2(Uint32 interval, void *param); // one-shot re-arm of the toggle keys
int role_for_args(int argc);                    // arguments after the program name -> role
void load_images();   // the fourteen images and their colour keys; exits 1 if one is missing
void load_fonts();    // Font1..Font4, Font3 current; exits 1 if a font file is missing
void load_sounds();   // the six effects; a missing file stays silent
void startup(int argc, char **argv, MainVars &m); // everything before the main loop
int tavlo_main(int argc, char **argv);            // start-up, main loop, exit status

// --- loop.cpp: the main loop and input ---
void main_loop(MainVars &m);
void run_pass(MainVars &m); // one pass of the loop, in its fixed order of steps
void handle_event(const SDL_Event &event, MainVars &m);
void handle_key(int sym, MainVars &m);
void play_sound(Mix_Chunk *chunk); // once on channel 0 when sound is on
void key_repeat(int on);           // on: 1 ms delay and interval; off
void restart(MainVars &m);

// --- screens.cpp: menus and interstitial screens ---
int hover_entry(int mx, int my); // the menu entry 1..4 whose hover box holds the point, or 0
void draw_menu(const MainVars &m);
void menu_hover(MainVars &m);
void select_action(MainVars &m);
void start_match(MainVars &m, int new_mode);
void draw_pause();
void draw_countdown(MainVars &m);
void farewell();

// --- rally.cpp: rally set-up and scoring ---
void init(int pj);
void win_check(int i);
void win(int flag);

// --- motion.cpp: the simulation step, ball motion and collisions ---
void sim_step(MainVars &m);
void MoveBall(int i);
void Bounce(int line, int pos);
void Bounce2(int k);
void Bounce3(int pos);
void BounceBalls();

// --- ai.cpp: the computer paddles ---
float ai(float target, int i);
void move_paddles(MainVars &m);

// --- bullet.cpp: bullet time ---
void bullet_start(const MainVars &m); // the key b, when its conditions hold
void bullet_end();                    // a side paddle returned a ball

// --- render.cpp: the play field ---
void DrawIMG(SDL_Surface *image, int x, int y);
void DrawBall(SDL_Surface *surface, int player_top, int opponent_top);
void draw_field(); // DrawBall(screen, j - 25, trunc(ej[0] - 25)), as every caller does

// --- net.cpp: network roles, quitting and the state exchange ---
[[noreturn]] void diep(const char *label);
void start_server();
void connect_server();
void net_setup(int argc, char **argv, MainVars &m); // the role set-up for 2 or 3 arguments
void net_quit(MainVars &m);                         // Esc or q in a network role
void net_step(MainVars &m);                         // the exchange block of every pass
