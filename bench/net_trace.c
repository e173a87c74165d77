// SPDX-License-Identifier: Zlib
// A preloaded shim that notes a network game's traffic and passes: every datagram sent or
// received ("send" or "recv", the time, then the datagram's text up to its NUL) and every read
// of the mouse, which the game makes once per pass of its main loop ("pass"), appended to the
// file named by NET_TRACE. With flip_trace beside it, net_faults.sh reads from these how fresh
// the client's picture is. The program itself needs no instrumentation.
//
//   LD_PRELOAD=build/bench/libnet_trace.so NET_TRACE=/tmp/net ./build/tavlo host 5000
#ifndef _GNU_SOURCE
#define _GNU_SOURCE // RTLD_NEXT
#endif
#include <dlfcn.h>
#include <sys/socket.h>

#include <SDL.h>

#include "trace_line.h"

static int fd = -2;

// The text of a datagram on one line: up to its NUL or its length, line breaks as blanks.
static void note_datagram(const char *what, const void *data, ssize_t len) {
    char text[224];
    ssize_t n = 0;
    for (const char *c = (const char *)data; n < len && n < (ssize_t)sizeof text - 1 && c[n]; n++)
        text[n] = (c[n] == '\n' || c[n] == '\r') ? ' ' : c[n];
    text[n] = '\0';
    trace_line(&fd, "NET_TRACE", what, text);
}

ssize_t sendto(int s, const void *data, size_t len, int flags, const struct sockaddr *to,
               socklen_t to_len) {
    static ssize_t (*real)(int, const void *, size_t, int, const struct sockaddr *, socklen_t);
    if (!real)
        real = (ssize_t(*)(int, const void *, size_t, int, const struct sockaddr *,
                           socklen_t))dlsym(RTLD_NEXT, "sendto");
    ssize_t sent = real(s, data, len, flags, to, to_len);
    if (sent > 0) note_datagram("send", data, sent);
    return sent;
}

ssize_t recvfrom(int s, void *data, size_t len, int flags, struct sockaddr *from,
                 socklen_t *from_len) {
    static ssize_t (*real)(int, void *, size_t, int, struct sockaddr *, socklen_t *);
    if (!real)
        real = (ssize_t(*)(int, void *, size_t, int, struct sockaddr *, socklen_t *))dlsym(
            RTLD_NEXT, "recvfrom");
    ssize_t got = real(s, data, len, flags, from, from_len);
    if (got > 0) note_datagram("recv", data, got);
    return got;
}

Uint8 SDL_GetMouseState(int *x, int *y) {
    static Uint8 (*real)(int *, int *);
    if (!real) real = (Uint8(*)(int *, int *))dlsym(RTLD_NEXT, "SDL_GetMouseState");
    trace_line(&fd, "NET_TRACE", "pass", NULL);
    return real(x, y);
}
