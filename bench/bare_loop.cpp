// SPDX-License-Identifier: Zlib
// The least a paced SDL 1.2 program can do: the game's window, filled and flipped 60 times a
// second until it is closed or sent SIGINT or SIGTERM. cpu_menu.sh sets the game's CPU use
// against it.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <SDL.h>

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    atexit(SDL_Quit);
    SDL_Surface *screen = SDL_SetVideoMode(640, 480, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) {
        printf("Unable to set 640x480 video: %s\n", SDL_GetError());
        return 1;
    }
    SDL_WM_SetCaption("bare_loop", "bare_loop");

    // Paced as the game paces its passes: a coarse SDL_Delay, then a fine sleep to the slot's
    // end, so both programs pay the same for waiting.
    using clock = std::chrono::steady_clock;
    const clock::duration slot = std::chrono::microseconds(1000000 / 60);
    for (;;) {
        const clock::time_point begun = clock::now();
        SDL_Event event;
        while (SDL_PollEvent(&event))
            if (event.type == SDL_QUIT) return 0;
        SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        SDL_Flip(screen);
        const clock::time_point deadline = begun + slot;
        const auto coarse = deadline - clock::now() - std::chrono::milliseconds(2);
        if (coarse > clock::duration::zero())
            SDL_Delay(static_cast<Uint32>(
                std::chrono::duration_cast<std::chrono::milliseconds>(coarse).count()));
        std::this_thread::sleep_until(deadline);
    }
}
