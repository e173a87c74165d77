// SPDX-License-Identifier: Zlib
// The least an SDL 1.2 program does before its first picture: the timer, audio and video
// subsystems, the game's 640x480x32 double-buffered window, one present, and the exit.
// game_perf.sh sets the game's start-up time against it.
#include <cstdio>

#include <SDL.h>

int main() {
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Surface *screen = SDL_SetVideoMode(640, 480, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) {
        printf("Unable to set 640x480 video: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    SDL_WM_SetCaption("bare_start", "bare_start");
    SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
    SDL_Flip(screen);
    SDL_Quit();
    return 0;
}
