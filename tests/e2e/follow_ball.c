// SPDX-License-Identifier: Zlib
// The scripted player of the network tests and benchmarks, a preloaded shim: it keeps its
// paddle centred on the ball as its own screen shows it. It notes where the game blits its two
// balls (its only 10 x 10 images) for each picture it presents, and answers the game's reading
// of the mouse with the height of the ball that comes at its side next in the last picture
// presented, moved down 5 pixels to its centre. FOLLOW_SIDE names the side: left (the client's
// paddle) or right (the server's); without it the mouse is read as usual.
//
//   LD_PRELOAD=build/tests/libfollow_ball.so FOLLOW_SIDE=left ./build/tavlo join 127.0.0.1 5000
#ifndef _GNU_SOURCE
#define _GNU_SOURCE // RTLD_NEXT
#endif
#include <dlfcn.h>
#include <stdlib.h>
#include <string.h>

#include <SDL.h>

static int drawn, drawn_x[2], drawn_y[2]; // balls blitted since the last present
static int shown, shown_x[2], shown_y[2]; // those of the last picture presented
static int before_x[2];                   // the balls' x in the picture before that

#define REAL(type, name, args)                                                                     \
    static type(*real) args;                                                                       \
    if (!real) real = (type(*) args)dlsym(RTLD_NEXT, name)

int SDL_UpperBlit(SDL_Surface *src, SDL_Rect *src_rect, SDL_Surface *dst, SDL_Rect *dst_rect) {
    REAL(int, "SDL_UpperBlit", (SDL_Surface *, SDL_Rect *, SDL_Surface *, SDL_Rect *));
    if (src && src->w == 10 && src->h == 10 && dst == SDL_GetVideoSurface() && dst_rect &&
        drawn < 2) {
        drawn_x[drawn] = dst_rect->x;
        drawn_y[drawn] = dst_rect->y;
        drawn++;
    }
    return real(src, src_rect, dst, dst_rect);
}

static void presented(void) {
    if (drawn == 2) {
        for (int k = 0; k < 2; k++) {
            before_x[k] = shown ? shown_x[k] : drawn_x[k];
            shown_x[k] = drawn_x[k];
            shown_y[k] = drawn_y[k];
        }
        shown = 1;
    }
    drawn = 0;
}

// The game presents only through SDL_Flip, once a pass.
int SDL_Flip(SDL_Surface *surface) {
    REAL(int, "SDL_Flip", (SDL_Surface *));
    presented();
    return real(surface);
}

// The ball to follow: of those coming at this side, the nearest to its paddle; if none comes,
// the nearest.
static int followed(int left) {
    int best = -1, best_gap = 0, best_coming = 0;
    for (int k = 0; k < 2; k++) {
        const int gap = left ? shown_x[k] - 20 : 609 - shown_x[k];
        const int coming = left ? shown_x[k] < before_x[k] : shown_x[k] > before_x[k];
        if (best < 0 || coming > best_coming || (coming == best_coming && gap < best_gap)) {
            best = k;
            best_gap = gap;
            best_coming = coming;
        }
    }
    return best;
}

Uint8 SDL_GetMouseState(int *x, int *y) {
    REAL(Uint8, "SDL_GetMouseState", (int *, int *));
    const Uint8 buttons = real(x, y);
    const char *side = getenv("FOLLOW_SIDE");
    if (side && shown && y) *y = shown_y[followed(strcmp(side, "left") == 0)] + 5;
    return buttons;
}
