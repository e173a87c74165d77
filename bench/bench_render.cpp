// SPDX-License-Identifier: Zlib
// The cost of one play-field frame against the floor every frame pays: one full-screen fill and
// one flip. Run on the dummy video driver, where nothing reaches a display.
#include <cstdlib>
#include <ctime>

#include <benchmark/benchmark.h>

#include "test_support.h"

namespace {

// A rally of Regular play under way: both balls in the field, paddles mid-way, both scores
// and a bullet-time charge on show.
void regular_rally() {
    reset_state();
    mode = MODE_NORMAL;
    shown = SCREEN_PLAY;
    x[0] = 212.4f;
    y[0] = 301.7f;
    x[1] = 448.9f;
    y[1] = 122.3f;
    j = 240;
    ej[0] = 187.6f;
    scorep = 7;
    scoree = 12;
    bav = 1;
}

void bare_frame() {
    SDL_FillRect(screen, nullptr, 0);
    present();
}

// A pass of play shows its field as this.
void field_frame() {
    draw_field();
    present();
}

void BM_DrawBall(benchmark::State &state) {
    regular_rally();
    for (auto _ : state)
        field_frame();
}
BENCHMARK(BM_DrawBall);

void BM_BareFrame(benchmark::State &state) {
    for (auto _ : state)
        bare_frame();
}
BENCHMARK(BM_BareFrame);

// Both kinds of frame timed side by side in one loop, so the ratio is not skewed by anything
// that changes between two separate runs. The clock is this thread's CPU time: the machine is
// shared, and wall time would count the other processes' turns.
double thread_seconds() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

void BM_FrameOverFloor(benchmark::State &state) {
    regular_rally();
    double field = 0, floor = 0;
    for (auto _ : state) {
        double t0 = thread_seconds();
        bare_frame();
        double t1 = thread_seconds();
        field_frame();
        double t2 = thread_seconds();
        floor += t1 - t0;
        field += t2 - t1;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["floor_us"] = floor / n * 1e6;
    state.counters["frame_us"] = field / n * 1e6;
    state.counters["frame_over_floor"] = field / floor;
}
BENCHMARK(BM_FrameOverFloor);

} // namespace

int main(int argc, char **argv) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    boot_game();
    if (!screen) return 1;
    show_presents = true; // the flip is part of every frame's cost
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
