// SPDX-License-Identifier: Zlib
// A preloaded shim that notes when a program presents a frame: it wraps SDL_Flip, the one call
// through which the game presents (once a pass), and appends one line per present to the file
// named by FLIP_TRACE: "flip" and the CLOCK_MONOTONIC time in nanoseconds. The program itself
// needs no instrumentation.
//
//   LD_PRELOAD=build/bench/libflip_trace.so FLIP_TRACE=/tmp/flips ./build/tavlo
#ifndef _GNU_SOURCE
#define _GNU_SOURCE // RTLD_NEXT
#endif
#include <dlfcn.h>

#include <SDL.h>

#include "trace_line.h"

// The stamp is taken once the real call has returned: the frame is then handed to the display.
int SDL_Flip(SDL_Surface *surface) {
    static int fd = -2;
    static int (*real)(SDL_Surface *);
    if (!real) real = (int (*)(SDL_Surface *))dlsym(RTLD_NEXT, "SDL_Flip");
    int result = real(surface);
    trace_line(&fd, "FLIP_TRACE", "flip", NULL);
    return result;
}
