// SPDX-License-Identifier: Zlib
#include "test_support.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

#include <gtest/gtest.h>

void boot_game() {
    if (screen) return;
    ASSERT_EQ(chdir(TAVLO_SOURCE_DIR), 0);
    ASSERT_GE(SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO), 0) << SDL_GetError();
    load_images();
    screen = SDL_SetVideoMode(640, 480, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    ASSERT_NE(screen, nullptr) << SDL_GetError();
    load_fonts();
    pacing = 0;
}

void reset_state() {
    sound = 1;
    spress = 1;
    full = mode = playing = count = ppause = 0;
    scorep = scoree = bounced = btime = bav = btc = xac = l = 0;
    st = stc = nowc = 0;
    timerc = 0;
    timern2 = 0;
    timern = 0;
    mi = mj = mj2 = j = 0;
    for (int i = 0; i < 2; i++)
        x[i] = y[i] = xs[i] = ys[i] = 0;
    for (int i = 0; i < 3; i++)
        ej[i] = es[i] = 0;
    grav = 0.1f;
    memset(xa, 0, sizeof xa);
    memset(xb, 0, sizeof xb);
    df = 0;
    xinc = yinc = xinc2 = yinc2 = 0;
    server = ROLE_NONE;
    PORT = 0;
    SRV_IP = nullptr;
    s = 0;
    sr = 0;
    got_state = quitting = owed = 0;
    pacing = 0;
    rally_pause_ms = 1000;
    frozen_ms = TEST_CLOCK_MS;
    keep_presents = false;
    presents.clear();
}

Rgb screen_pixel(int px, int py) {
    Uint32 v = static_cast<Uint32 *>(screen->pixels)[py * screen->pitch / 4 + px];
    Uint8 r, g, b;
    SDL_GetRGB(v, screen->format, &r, &g, &b);
    return {r, g, b};
}

bool keep_presents = false;
std::vector<std::vector<Uint32>> presents;

std::vector<Uint32> screen_pixels() {
    std::vector<Uint32> pixels;
    for (int py = 0; py < screen->h; py++) {
        const Uint32 *row = static_cast<const Uint32 *>(screen->pixels) + py * screen->pitch / 4;
        pixels.insert(pixels.end(), row, row + screen->w);
    }
    return pixels;
}

// The game's presents land here first (this definition takes the place of SDL's in every test
// program), then go on to SDL's own. SDL_Flip may present through SDL_UpdateRect; a present
// inside another counts once.
template <typename F> static F next_definition(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

static int presenting = 0;

static void note_present(SDL_Surface *surface) {
    if (presenting == 0 && keep_presents && surface == screen) presents.push_back(screen_pixels());
}

int SDL_Flip(SDL_Surface *surface) {
    static auto real = next_definition<int (*)(SDL_Surface *)>("SDL_Flip");
    note_present(surface);
    presenting++;
    const int result = real(surface);
    presenting--;
    return result;
}

void SDL_UpdateRect(SDL_Surface *surface, Sint32 px, Sint32 py, Uint32 w, Uint32 h) {
    static auto real =
        next_definition<void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32)>("SDL_UpdateRect");
    note_present(surface);
    presenting++;
    real(surface, px, py, w, h);
    presenting--;
}

// A new display surface starts grey, as the sanitizer's allocator leaves fresh memory, in every
// build: a present of a screen that nothing has drawn on shows.
SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    static auto real = next_definition<SDL_Surface *(*)(int, int, int, Uint32)>("SDL_SetVideoMode");
    SDL_Surface *surface = real(width, height, bpp, flags);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xBE, 0xBE, 0xBE));
    return surface;
}
