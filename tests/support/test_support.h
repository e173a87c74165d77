// SPDX-License-Identifier: Zlib
// Shared set-up for the unit tests: the real SDL on the dummy drivers, the game's own data.
#pragma once

#include <vector>

#include "game.h"

// Initialises SDL (video, timer, audio), opens the 640 x 480 window, loads every image and
// font with start-up's own routines, and turns pacing off. Safe to call more than once per
// process.
void boot_game();

// Where every test's clock stands: a fixed moment, so rallies and countdowns play the same way
// every run. Tests move it on with frozen_ms.
const long long TEST_CLOCK_MS = 1765900800000LL; // 16 December 2025, 16:00 UTC

// Puts the shared game state back to its starting values with the game's own routine (images
// and fonts stay loaded), then sets the tests' switches: no pacing, and the clock stopped at
// TEST_CLOCK_MS, so a timed screen lasts until a test moves the clock on.
void reset_state();

// Every picture the game puts on the display, as the player would see it: while keep_presents
// is set, each present (the game's one SDL_Flip of a pass) appends a copy of the screen's pixels,
// row after row, and goes on to SDL. While it is not set, the game's presents of the screen are
// skipped: the screen's pixels stay as drawn, which is all the other tests read. reset_state
// empties the list and stops keeping.
extern bool keep_presents;
// Set by a program that times the presents themselves (bench_render): every present goes on to
// SDL. reset_state leaves it as it is.
extern bool show_presents;
extern std::vector<std::vector<Uint32>> presents;
std::vector<Uint32> screen_pixels(); // the screen as it is now, in the same form

// The colour of one pixel of a surface of any depth, or of the screen, as 8-bit red, green,
// blue; raw_pixel gives the pixel's value as the surface stores it.
struct Rgb {
    int r, g, b;
    bool operator==(const Rgb &o) const { return r == o.r && g == o.g && b == o.b; }
};
Uint32 raw_pixel(const SDL_Surface *surface, int px, int py);
Rgb surface_pixel(const SDL_Surface *surface, int px, int py);
Rgb screen_pixel(int px, int py);

// Hides or shows the game's window through the SDL 2 under the compatibility layer. Hidden, it
// has neither focus nor activity (SDL_GetAppState gives 0); shown, it has whatever the video
// driver grants, which differs between SDL releases (the dummy driver of one grants nothing,
// of a later one full focus).
void show_window(bool visible);
// The game's pixel under the pointer, from SDL 2's own position of the pointer in the window and
// the renderer that scales the picture into it. SDL_GetMouseState is no witness where the window
// is scaled: the dummy driver of one SDL release leaves its readings unscaled.
void pointer_in_game(int &px, int &py);

// The key repeat as SDL reports it: 1 on as the game sets it (1 ms delay, 1 ms interval), 0 off,
// -1 anything else.
int key_repeat_setting();

// A press of the key sym, into SDL's queue as SDL hands it on.
void push_key(int sym);
