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
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <SDL.h>

static void note_present(const char *call) {
    static int fd = -2;
    if (fd == -2) {
        const char *path = getenv("FLIP_TRACE");
        fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (fd < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[48];
    int n = snprintf(line, sizeof line, "%s %lld\n", call,
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    // One write per line keeps the lines whole; after a failed one the trace stops rather than
    // leave a torn line.
    if (write(fd, line, (size_t)n) != n) fd = -1;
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
