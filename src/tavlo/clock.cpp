// SPDX-License-Identifier: Zlib
// The game's one clock. Whatever reads time asks here, so a test can stop the clock, set it and
// move it on by hand, and play the same rallies, countdowns and network waits every run.
#include <poll.h>

#include <chrono>
#include <climits>

#include "game.h"

time_t game_time() {
    if (frozen_ms >= 0) return static_cast<time_t>(frozen_ms / 1000);
    return time(nullptr);
}

long long game_ms() {
    if (frozen_ms >= 0) return frozen_ms;
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int wait_readable(int fd, long long ms) {
    pollfd ready = {fd, POLLIN, 0};
    if (frozen_ms < 0) return poll(&ready, 1, static_cast<int>(ms < INT_MAX ? ms : INT_MAX));
    int n = poll(&ready, 1, 0);
    if (n == 0) frozen_ms += ms;
    return n;
}
