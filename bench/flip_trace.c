// SPDX-License-Identifier: Zlib
// A preloaded shim that notes when a program presents a frame: it wraps SDL_Flip and
// SDL_UpdateRect and appends one line per present to the file named by FLIP_TRACE: the call
// ("flip" or "update") and the CLOCK_MONOTONIC time in nanoseconds. The program itself needs no
// instrumentation.
//
//   LD_PRELOAD=build/bench/libflip_trace.so FLIP_TRACE=/tmp/flips ./build/tavlo
#ifndef _GNU_SOURCE
#define _GNU_SOURCE // RTLD_NEXT
#endif
#include <dlfcn.h>

#include <SDL.h>

#include "trace_line.h"

static void note_present(const char *call) {
    static int fd = -2;
    trace_line(&fd, "FLIP_TRACE", call, NULL);
}

// sdl12-compat's SDL_Flip presents through SDL_UpdateRect, which this shim also wraps: a present
// inside another counts once, as the outer call.
static __thread int presenting;

// The stamp is taken once the real call has returned: the frame is then handed to the display.
int SDL_Flip(SDL_Surface *surface) {
    static int (*real)(SDL_Surface *);
    if (!real) real = (int (*)(SDL_Surface *))dlsym(RTLD_NEXT, "SDL_Flip");
    presenting++;
    int result = real(surface);
    if (--presenting == 0) note_present("flip");
    return result;
}

void SDL_UpdateRect(SDL_Surface *surface, Sint32 x, Sint32 y, Uint32 w, Uint32 h) {
    static void (*real)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32);
    if (!real)
        real = (void (*)(SDL_Surface *, Sint32, Sint32, Uint32, Uint32))dlsym(RTLD_NEXT,
                                                                              "SDL_UpdateRect");
    presenting++;
    real(surface, x, y, w, h);
    if (--presenting == 0) note_present("update");
}
