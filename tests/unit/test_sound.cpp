// SPDX-License-Identifier: Zlib
// The sound the player hears when a new effect cuts off the one playing: the mixer's own output,
// pulled here buffer by buffer as the sound card would, so the cut lands on the frame the test
// chooses. The old effect must not fall to silence in one sample (a click): no step between
// consecutive samples of the output is larger than the two effects' own steps around the cut,
// and once the old one has faded the player hears the new one alone, as it was made.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The mixer's callback, taken from the device it opens; the real device gets silence instead,
// so only the test pulls the mixer's output.
void (*mix)(void *, Uint8 *, int) = nullptr;
void *mix_data = nullptr;

void silence(void *, Uint8 *stream, int len) {
    memset(stream, 0, static_cast<size_t>(len));
}

} // namespace

int SDL_OpenAudio(SDL_AudioSpec *desired, SDL_AudioSpec *obtained) {
    static auto real = reinterpret_cast<int (*)(SDL_AudioSpec *, SDL_AudioSpec *)>(
        dlsym(RTLD_NEXT, "SDL_OpenAudio"));
    mix = desired->callback;
    mix_data = desired->userdata;
    desired->callback = silence;
    return real(desired, obtained);
}

namespace {

// The next FRAMES stereo frames of the mixer's output, left and right interleaved.
std::vector<Sint16> pull(int frames) {
    std::vector<Sint16> out(static_cast<size_t>(frames) * 2, 0);
    SDL_LockAudio();
    mix(mix_data, reinterpret_cast<Uint8 *>(out.data()), frames * 4);
    SDL_UnlockAudio();
    return out;
}

// The largest step between consecutive frames of one channel, over samples [from, to) of
// interleaved stereo data.
int largest_step(const Sint16 *samples, size_t from, size_t to) {
    int step = 0;
    for (size_t i = from + 2; i < to; i++)
        step = std::max(step, std::abs(samples[i] - samples[i - 2]));
    return step;
}

const Sint16 *samples_of(const Mix_Chunk *chunk) {
    return reinterpret_cast<const Sint16 *>(chunk->abuf);
}

struct Cut {
    const char *name;
    Mix_Chunk **first, **second;
    int at; // frames of the first effect played before the second starts
};

class SoundCut : public testing::TestWithParam<Cut> {
  protected:
    static void SetUpTestSuite() {
        boot_game();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048), 0) << SDL_GetError();
        ASSERT_NE(mix, nullptr);
        load_sounds();
    }
    static void TearDownTestSuite() { Mix_CloseAudio(); }
    void SetUp() override {
        reset_state();
        Mix_HaltChannel(0);
        pull(64); // nothing plays now
    }
};

TEST_P(SoundCut, OldEffectFadesInsteadOfClicking) {
    const Cut cut = GetParam();
    Mix_Chunk *first = *cut.first, *second = *cut.second;
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const int fade = 5 * 44100 / 1000 + 1; // the player hears the cut within about 5 ms

    play_sound(first);
    std::vector<Sint16> out = pull(cut.at);
    play_sound(second);
    std::vector<Sint16> after = pull(fade + 2000);
    out.insert(out.end(), after.begin(), after.end());

    // Up to the cut the first effect plays as it was made.
    const size_t cut_sample = static_cast<size_t>(cut.at) * 2;
    ASSERT_TRUE(std::equal(out.begin(), out.begin() + cut_sample, samples_of(first)));
    // Around the cut no step is larger than the first effect's own steps there and the second's
    // at its start together: a click would be the whole height of the first one's wave.
    const size_t window = static_cast<size_t>(fade) * 2;
    const int own = largest_step(samples_of(first), cut_sample - 2,
                                 std::min<size_t>(cut_sample + window, first->alen / 2)) +
                    largest_step(samples_of(second), 0, window) + 64;
    EXPECT_LE(largest_step(out.data(), cut_sample - 2, cut_sample + window), own);
    // After the fade the second effect alone, as it was made.
    EXPECT_TRUE(std::equal(out.begin() + static_cast<long>(cut_sample + window), out.end(),
                           samples_of(second) + window));
}

// The first row is the cut a player meets most: a point lost just after a paddle hit.
INSTANTIATE_TEST_SUITE_P(Cuts, SoundCut,
                         testing::Values(Cut{"LoseCutsHit", &hit_paddle, &lose_snd, 1500},
                                         Cut{"LoseCutsHitLater", &hit_paddle, &lose_snd, 3000},
                                         Cut{"HitCutsWallHit", &hit_wall, &hit_paddle, 1000},
                                         Cut{"ClickCutsWin", &win_snd, &click_snd, 9000},
                                         Cut{"MenuCutsLose", &lose_snd, &menu_snd, 12345},
                                         Cut{"WinCutsClick", &click_snd, &win_snd, 2500}),
                         [](const testing::TestParamInfo<Cut> &row) {
                             return std::string(row.param.name);
                         });

// An effect that has ended leaves nothing to fade: the next one starts as it was made.
TEST_F(SoundCut, EffectAfterAnEndedOneStartsClean) {
    play_sound(menu_snd);
    pull(static_cast<int>(menu_snd->alen / 4) + 100);
    play_sound(hit_wall);
    std::vector<Sint16> out = pull(1000);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), samples_of(hit_wall)));
}

// With sound off nothing starts, and the effect playing goes on to its end.
TEST_F(SoundCut, SoundOffStartsNothing) {
    play_sound(win_snd);
    pull(500);
    sound = 0;
    play_sound(hit_paddle);
    std::vector<Sint16> out = pull(1000);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), samples_of(win_snd) + 1000));
}

} // namespace
