// The main loop and all input. (Placeholder loop until the shell lands.)
#include "game.h"

void main_loop(MainVars &m) {
    while (!m.done) run_pass(m);
}

void run_pass(MainVars &m) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) handle_event(event, m);
    SDL_Delay(16);
}

void handle_event(const SDL_Event &event, MainVars &m) {
    if (event.type == SDL_QUIT) m.done = 1;
    if (event.type == SDL_KEYDOWN) handle_key(event.key.keysym.sym, m);
}

void handle_key(int sym, MainVars &m) {
    if (sym == SDLK_ESCAPE) m.done = 1;
}

void play_sound(Mix_Chunk *chunk) {
    if (sound && chunk) Mix_PlayChannel(0, chunk, 0);
}

void key_repeat(int on) { SDL_EnableKeyRepeat(on ? 1 : 0, on ? 1 : 0); }

void restart(MainVars &) {}
