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
    open_window();
    load_fonts();
    pacing = 0;
}

void reset_state() {
    set_starting_values();
    pacing = 0;
    frozen_ms = TEST_CLOCK_MS;
    keep_presents = false;
    presents.clear();
}

Uint32 raw_pixel(const SDL_Surface *surface, int px, int py) {
    Uint32 v = 0;
    const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + py * surface->pitch +
                     px * surface->format->BytesPerPixel;
    memcpy(&v, p, surface->format->BytesPerPixel); // little-endian host
    return v;
}

Rgb surface_pixel(const SDL_Surface *surface, int px, int py) {
    Uint8 r, g, b;
    SDL_GetRGB(raw_pixel(surface, px, py), surface->format, &r, &g, &b);
    return {r, g, b};
}

Rgb screen_pixel(int px, int py) {
    return surface_pixel(screen, px, py);
}

void show_window(bool visible) {
    using WindowCall = void (*)(void *window);
    const auto call =
        reinterpret_cast<WindowCall>(sdl2_entry(visible ? "SDL_ShowWindow" : "SDL_HideWindow"));
    ASSERT_NE(call, nullptr) << "SDL 1.2 is not sdl12-compat over SDL 2";
    call(sdl2_window());
    SDL_PumpEvents();
}

void pointer_in_game(int &px, int &py) {
    using GetMouse = Uint32 (*)(int *x, int *y);
    using GetRenderer = void *(*)(void *window);
    using ToLogical = void (*)(void *renderer, int wx, int wy, float *lx, float *ly);
    const auto get_mouse = reinterpret_cast<GetMouse>(sdl2_entry("SDL_GetMouseState"));
    const auto get_renderer = reinterpret_cast<GetRenderer>(sdl2_entry("SDL_GetRenderer"));
    const auto to_logical = reinterpret_cast<ToLogical>(sdl2_entry("SDL_RenderWindowToLogical"));
    ASSERT_TRUE(get_mouse && get_renderer && to_logical)
        << "SDL 1.2 is not sdl12-compat over SDL 2";
    int wx = 0, wy = 0;
    get_mouse(&wx, &wy);
    float lx = 0, ly = 0;
    to_logical(get_renderer(sdl2_window()), wx, wy, &lx, &ly);
    px = static_cast<int>(lx);
    py = static_cast<int>(ly);
}

int key_repeat_setting() {
    int delay = -1, interval = -1;
    SDL_GetKeyRepeat(&delay, &interval);
    if (delay == 1 && interval == 1) return 1;
    if (delay == 0) return 0;
    return -1;
}

bool keep_presents = false;
bool show_presents = false;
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
// program): the game presents only through SDL_Flip, once a pass. What a test checks is the
// screen surface, which a present does not change, so the present goes on to SDL's own only
// while a test keeps the presents; the rest of the time it would cost most of a long test's time
// for a window nobody looks at.
template <typename F> static F next_definition(const char *name) {
    return reinterpret_cast<F>(dlsym(RTLD_NEXT, name));
}

int SDL_Flip(SDL_Surface *surface) {
    static auto real = next_definition<int (*)(SDL_Surface *)>("SDL_Flip");
    if (keep_presents && surface == screen) presents.push_back(screen_pixels());
    if (!keep_presents && !show_presents && surface == screen) return 0;
    return real(surface);
}

// A new display surface starts grey, as the sanitizer's allocator leaves fresh memory, in every
// build: a present of a screen that nothing has drawn on shows.
SDL_Surface *SDL_SetVideoMode(int width, int height, int bpp, Uint32 flags) {
    static auto real = next_definition<SDL_Surface *(*)(int, int, int, Uint32)>("SDL_SetVideoMode");
    SDL_Surface *surface = real(width, height, bpp, flags);
    if (surface) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0xBE, 0xBE, 0xBE));
    return surface;
}

void push_key(int sym) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = static_cast<SDLKey>(sym);
    ASSERT_EQ(SDL_PushEvent(&event), 0);
}
