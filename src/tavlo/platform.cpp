// SPDX-License-Identifier: Zlib
// Platform services every concern uses: the one present of a pass, the sound effects, the
// keyboard repeat, the pointer warp and the two timer callbacks. This file calls no other file
// of the game.
#include "game.h"

#ifndef __EMSCRIPTEN__
#include <dlfcn.h>
#endif

#ifdef __EMSCRIPTEN__
// The browser's mixer has no hooks on its channels: the page's own library makes the cut there.
void play_sound(Mix_Chunk *chunk) {
    if (sound && chunk) Mix_PlayChannel(0, chunk, 0);
}
#else
// Every effect plays on channel 0, so a new one cuts off the one playing. Cut mid-wave, the old
// effect would fall from wherever its wave stood to silence in one sample, which the player
// hears as a click; instead it goes on under the new one for CUT_FADE_FRAMES, fading out. The
// mixer's thread mixes the fade, so what it needs is kept here, written only with the audio
// device locked.
static const int CUT_FADE_FRAMES = 220; // 5 ms at 44100 Hz
static Mix_Chunk *chunk_playing;        // the effect channel 0 plays, if it still plays
static Uint32 mixed;                    // bytes of it the mixer has mixed so far
static Mix_Chunk *chunk_cut;            // the effect cut off, while it fades out
static Uint32 cut_mixed;                // bytes of it mixed, up to the cut and during the fade
static int fade_left;                   // frames of the fade still to mix

static Sint16 saturate(int v) {
    return static_cast<Sint16>(v > 32767 ? 32767 : v < -32768 ? -32768 : v);
}

// Channel 0's effect hook: adds the fading tail of the effect cut off to the new one's samples
// (16-bit stereo, as the device is opened) and counts what the new one has mixed.
static void fade_cut(int, void *stream, int len, void *) {
    Sint16 *out = static_cast<Sint16 *>(stream);
    if (chunk_cut) {
        const Sint16 *tail = reinterpret_cast<const Sint16 *>(chunk_cut->abuf + cut_mixed);
        const int left = static_cast<int>((chunk_cut->alen - cut_mixed) / 4);
        int frame = 0;
        for (; frame < len / 4 && frame < left && fade_left > 0; frame++, fade_left--)
            for (int c = 0; c < 2; c++)
                out[2 * frame + c] = saturate(out[2 * frame + c] +
                                              tail[2 * frame + c] * fade_left / CUT_FADE_FRAMES);
        cut_mixed += static_cast<Uint32>(frame * 4);
        if (fade_left == 0 || frame == left) chunk_cut = nullptr;
    }
    mixed += static_cast<Uint32>(len);
}

void play_sound(Mix_Chunk *chunk) {
    if (!sound || !chunk) return;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    const bool fades =
        Mix_QuerySpec(&frequency, &format, &channels) && format == AUDIO_S16SYS && channels == 2;
    SDL_LockAudio(); // the mixer's thread waits while the cut changes hands
    if (fades && Mix_Playing(0) && chunk_playing) {
        chunk_cut = chunk_playing;
        cut_mixed = mixed;
        fade_left = CUT_FADE_FRAMES;
    }
    Mix_PlayChannel(0, chunk, 0);
    // The mixer drops a channel's hooks whenever an effect starts or ends on it.
    if (fades) Mix_RegisterEffect(0, fade_cut, nullptr, nullptr);
    chunk_playing = chunk;
    mixed = 0;
    SDL_UnlockAudio();
}
#endif

// The tests, the benchmarks' trace and the browser's page all watch this one call.
void present() {
    SDL_Flip(screen);
}

#ifdef __EMSCRIPTEN__
// The page shows the game scaled, but a browser moves no pointer for a page.
void warp_mouse(int px, int py) {
    SDL_WarpMouse(static_cast<Uint16>(px), static_cast<Uint16>(py));
}
#else
void *sdl2_entry(const char *name) {
    static void *const library = dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    return library ? dlsym(library, name) : nullptr;
}

void *sdl2_window() {
    using GetWindow = void *(*)();
    const auto get_window =
        reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "SDL12COMPAT_GetWindow"));
    return get_window ? get_window() : nullptr;
}

// sdl12-compat draws the game's 640 x 480 pixels scaled into its SDL 2 window (a whole multiple
// in a window, letterboxed across the display in full screen) and scales the pointer's
// positions back, but its SDL_WarpMouse takes the game's position as the window's own pixels.
// So the game's point is turned into the window's pixels here, by the SDL 2 renderer that does
// the scaling, and the pointer is put there through SDL 2. Where there is no such layer (SDL 1.2
// itself), the game's pixels are the window's.
void warp_mouse(int px, int py) {
    using GetRenderer = void *(*)(void *window);
    using ToWindow = void (*)(void *renderer, float lx, float ly, int *wx, int *wy);
    using ToLogical = void (*)(void *renderer, int wx, int wy, float *lx, float *ly);
    using WarpInWindow = void (*)(void *window, int wx, int wy);
    const auto get_renderer = reinterpret_cast<GetRenderer>(sdl2_entry("SDL_GetRenderer"));
    const auto to_window = reinterpret_cast<ToWindow>(sdl2_entry("SDL_RenderLogicalToWindow"));
    const auto to_logical = reinterpret_cast<ToLogical>(sdl2_entry("SDL_RenderWindowToLogical"));
    const auto warp = reinterpret_cast<WarpInWindow>(sdl2_entry("SDL_WarpMouseInWindow"));
    void *window = sdl2_window();
    void *renderer = window && get_renderer ? get_renderer(window) : nullptr;
    if (!renderer || !to_window || !to_logical || !warp) {
        SDL_WarpMouse(static_cast<Uint16>(px), static_cast<Uint16>(py));
        return;
    }
    // The renderer learns a new window size (full screen on or off) from the window's events.
    SDL_PumpEvents();
    int wx = 0, wy = 0;
    to_window(renderer, static_cast<float>(px), static_cast<float>(py), &wx, &wy);
    // Both ways SDL cuts the fractions off, so a game pixel wider than one window pixel may
    // start past the window pixel given: the pointer goes to the first one that reads back as
    // the game's, so a move of one pixel right or down leaves the reading where it was.
    float lx = 0, ly = 0;
    to_logical(renderer, wx, wy, &lx, &ly);
    if (static_cast<int>(lx) < px) wx++;
    if (static_cast<int>(ly) < py) wy++;
    warp(window, wx, wy);
}
#endif

void key_repeat(int on) {
    SDL_EnableKeyRepeat(on ? 1 : 0, on ? 1 : 0);
}

// Both callbacks run on SDL's timer thread; each touches only its own atomic.
Uint32 callback(Uint32 interval, void *) {
    timern2 += 1;
    return interval;
}

Uint32 rearm_toggles(Uint32, void *) {
    toggles_armed = 1;
    return 0;
}
