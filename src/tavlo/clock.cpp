// SPDX-License-Identifier: Zlib
// The game's one clock. Everything that reads time asks here, and the main loop rests here
// between passes, so a test can stop the clock, set it and move it on by hand, and play the same
// rallies, countdowns, timed screens and network waits every run without waiting for real. A
// hidden page stops the clock too, so that nothing of the game runs out unseen.
#include <poll.h>

#include <chrono>
#include <climits>
#include <thread>

#include "game.h"

using SteadyClock = std::chrono::steady_clock;

// The calendar keeps going while the clock stands: it seeds the rallies and times the
// countdown, which a hidden page pauses.
time_t game_time() {
    if (frozen_ms >= 0) return static_cast<time_t>(frozen_ms / 1000);
    return time(nullptr);
}

// The clock as it runs, stops left in.
static long long running_us() {
    if (frozen_ms >= 0) return frozen_ms * 1000;
    using namespace std::chrono;
    return duration_cast<microseconds>(SteadyClock::now().time_since_epoch()).count();
}

long long game_ms() {
    if (clock_stopped_at >= 0) return clock_stopped_at;
    return running_us() / 1000 - clock_lost_ms;
}

long long game_us() {
    if (clock_stopped_at >= 0) return clock_stopped_at * 1000;
    return running_us() - clock_lost_ms * 1000;
}

void stop_clock() {
    if (clock_stopped_at < 0) clock_stopped_at = game_ms();
}

void start_clock() {
    if (clock_stopped_at < 0) return;
    clock_lost_ms = running_us() / 1000 - clock_stopped_at;
    clock_stopped_at = -1;
}

// SDL_Delay may oversleep by a millisecond or so, so it only takes the bulk of the wait; the
// fine clock sleeps the last stretch.
void rest_until_us(long long deadline) {
    deadline += clock_lost_ms * 1000; // on the running clock
    if (frozen_ms >= 0) {
        const long long ms = (deadline + 999) / 1000;
        if (ms > frozen_ms) frozen_ms = ms;
        return;
    }
    const long long coarse_ms = (deadline - running_us()) / 1000 - 2;
    if (coarse_ms > 0) SDL_Delay(static_cast<Uint32>(coarse_ms));
    std::this_thread::sleep_until(SteadyClock::time_point(std::chrono::microseconds(deadline)));
}

int wait_readable(int fd, long long ms) {
    pollfd ready = {fd, POLLIN, 0};
    if (frozen_ms < 0) return poll(&ready, 1, static_cast<int>(ms < INT_MAX ? ms : INT_MAX));
    int n = poll(&ready, 1, 0);
    if (n == 0) frozen_ms += ms;
    return n;
}
