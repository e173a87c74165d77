// Platform services every concern uses: the sound effects, the keyboard repeat and the two timer
// callbacks. This file calls no other file of the game.
#include "game.h"

void play_sound(Mix_Chunk *chunk) {
    if (sound && chunk) Mix_PlayChannel(0, chunk, 0);
}

void key_repeat(int on) {
    SDL_EnableKeyRepeat(on ? 1 : 0, on ? 1 : 0);
}

// Both callbacks run on SDL's timer thread; each touches only its own atomic.
Uint32 callback(Uint32 interval, void *) {
    timern2 += 1;
    return interval;
}

Uint32 callback2(Uint32, void *) {
    spress = 1;
    return 0;
}
