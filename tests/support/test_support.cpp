#include "test_support.h"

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
}

Rgb screen_pixel(int px, int py) {
    Uint32 v = static_cast<Uint32 *>(screen->pixels)[py * screen->pitch / 4 + px];
    Uint8 r, g, b;
    SDL_GetRGB(v, screen->format, &r, &g, &b);
    return {r, g, b};
}
