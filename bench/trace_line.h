// SPDX-License-Identifier: Zlib
// The line writer the preloaded tracing shims share: one line per event, appended to the file
// that an environment variable names, stamped with CLOCK_MONOTONIC in nanoseconds (the clock
// every figure of the benchmarks is read on).
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

// Appends "WHAT NANOSECONDS[ TEXT]" to the file named by the variable env; *fd starts at -2 and
// keeps the file open between calls. Without the variable nothing is written.
static void trace_line(int *fd, const char *env, const char *what, const char *text) {
    if (*fd == -2) {
        const char *path = getenv(env);
        *fd = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }
    if (*fd < 0) return;
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[320];
    int n = snprintf(line, sizeof line, "%s %lld%s%s\n", what,
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec, text ? " " : "",
                     text ? text : "");
    if (n >= (int)sizeof line) n = (int)sizeof line - 1, line[n - 1] = '\n';
    // One write per line keeps the lines whole; after a failed one the trace stops rather than
    // leave a torn line.
    if (write(*fd, line, (size_t)n) != n) *fd = -1;
}
