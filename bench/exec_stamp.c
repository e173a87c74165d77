// SPDX-License-Identifier: Zlib
// Writes the CLOCK_MONOTONIC time in nanoseconds to FILE, then becomes PROGRAM: a program's
// start-up is measured from just before its exec, on the clock flip_trace uses for presents.
//
//   exec_stamp FILE PROGRAM [ARGUMENT...]
#include <stdio.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char **argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: %s FILE PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    FILE *out = fopen(argv[1], "w");
    if (!out) {
        perror(argv[1]);
        return 2;
    }
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    fprintf(out, "%lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    fclose(out);
    execv(argv[2], argv + 2);
    perror(argv[2]);
    return 127;
}
