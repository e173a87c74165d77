// SPDX-License-Identifier: Zlib
// The generated data files as the game loads them: layouts, sizes, colour keys, the pieces of
// the field, the fonts and the sound effects.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

bool is_black(const SDL_Surface *s, int px, int py) {
    return surface_pixel(s, px, py) == Rgb{0, 0, 0};
}

struct ImageCase {
    const char *name;
    SDL_Surface *const *image;
    int w, h;
    bool keyed;
    bool solid; // a ball or a paddle: one filled shape
};

const ImageCase IMAGES[] = {
    {"back1", &back, 640, 480, false, false},   {"back2", &back2, 640, 13, false, false},
    {"back3", &back3, 640, 11, false, false},   {"back4", &back4, 15, 480, false, false},
    {"back5", &back5, 10, 480, true, false},    {"midring", &midring, 136, 134, false, false},
    {"ring", &ring, 10, 16, true, false},       {"ball", &ball, 10, 10, true, true},
    {"ball2", &ball2, 10, 10, true, true},      {"paddle", &paddle, 10, 50, true, true},
    {"paddleo", &paddle2, 10, 50, true, true},  {"paddle2", &paddle3, 50, 10, true, true},
    {"paddle2o", &paddle4, 50, 10, true, true}, {"paddle5", &paddle5, 50, 10, true, true},
};

} // namespace

// Every image loads in the display's own layout without an alpha channel: a 32-bit image with
// an alpha mask would blend instead of copying, and a slower layout is converted on every blit.
TEST(Assets, ImagesLoadOpaqueAt32BitsWithTheirSizesAndKeys) {
    boot_game();
    for (const ImageCase &c : IMAGES) {
        SCOPED_TRACE(c.name);
        const SDL_Surface *image = *c.image;
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->format->BitsPerPixel, 32);
        EXPECT_EQ(image->format->Rmask, 0xFF0000u);
        EXPECT_EQ(image->format->Gmask, 0xFF00u);
        EXPECT_EQ(image->format->Bmask, 0xFFu);
        EXPECT_EQ(image->format->Amask, 0u);
        EXPECT_EQ(image->w, c.w);
        EXPECT_EQ(image->h, c.h);
        EXPECT_EQ((image->flags & SDL_SRCCOLORKEY) != 0, c.keyed);
        if (c.keyed) {
            EXPECT_EQ(image->format->colorkey, SDL_MapRGB(image->format, 0, 0, 0));
        }
    }
}

// The opaque background pieces are drawn over back1 without a key: they must be back1's own
// pixels at the places they are drawn, or the field shows rectangles.
TEST(Assets, BackgroundPiecesMatchTheFieldWhereTheyAreDrawn) {
    boot_game();
    const struct {
        const char *name;
        SDL_Surface *const *image;
        int x, y;
    } pieces[] = {{"back3", &back3, 0, 0},
                  {"back2", &back2, 0, 467},
                  {"back4", &back4, 625, 0},
                  {"midring", &midring, 252, 173}};
    for (const auto &p : pieces) {
        SCOPED_TRACE(p.name);
        const SDL_Surface *image = *p.image;
        int differing = 0;
        for (int py = 0; py < image->h; py++)
            for (int px = 0; px < image->w; px++)
                differing +=
                    !(surface_pixel(image, px, py) == surface_pixel(back, p.x + px, p.y + py));
        EXPECT_EQ(differing, 0);
    }
}

TEST(Assets, FieldHasNoKeyBlack) {
    boot_game();
    int black = 0;
    for (int py = 0; py < back->h; py++)
        for (int px = 0; px < back->w; px++)
            black += is_black(back, px, py);
    EXPECT_EQ(black, 0);
}

// Balls bounce when their top is above row 11 or below row 459: the walls' inner edges (rows
// 10 and 469) must stand out from the field next to them.
TEST(Assets, WallEdgesStandOutAtTheBounceLines) {
    boot_game();
    auto row_light = [](int py) {
        long sum = 0;
        for (int px = 0; px < back->w; px++) {
            const Rgb c = surface_pixel(back, px, py);
            sum += c.r + c.g + c.b;
        }
        return sum / back->w;
    };
    EXPECT_GT(row_light(10), 3 * row_light(12));
    EXPECT_GT(row_light(469), 3 * row_light(467));
}

// Ball and paddle sprites are solid shapes: black (transparent) only around the outline, never
// inside it, where a hole would show the field through the sprite.
TEST(Assets, SpritesAreSolidWithTransparentCorners) {
    boot_game();
    for (const ImageCase &c : IMAGES) {
        if (!c.solid) continue;
        SCOPED_TRACE(c.name);
        const SDL_Surface *image = *c.image;
        EXPECT_TRUE(is_black(image, 0, 0));
        EXPECT_TRUE(is_black(image, image->w - 1, image->h - 1));
        EXPECT_FALSE(is_black(image, image->w / 2, image->h / 2));
        // Along every row and column the visible pixels form one unbroken run.
        auto runs = [&](int n, auto black_at) {
            int drawn_count = 0;
            for (int i = 0; i < n; i++)
                drawn_count += !black_at(i) && (i == 0 || black_at(i - 1));
            return drawn_count;
        };
        for (int py = 0; py < image->h; py++)
            EXPECT_LE(runs(image->w, [&](int i) { return is_black(image, i, py); }), 1)
                << "row " << py;
        for (int px = 0; px < image->w; px++)
            EXPECT_LE(runs(image->h, [&](int i) { return is_black(image, px, i); }), 1)
                << "col " << px;
    }
}

TEST(Assets, TrailMarkAndCentreLineHaveVisibleAndTransparentParts) {
    boot_game();
    for (const SDL_Surface *image : {ring, back5}) {
        int black = 0;
        for (int py = 0; py < image->h; py++)
            for (int px = 0; px < image->w; px++)
                black += is_black(image, px, py);
        EXPECT_GT(black, 0);
        EXPECT_LT(black, image->w * image->h);
    }
}

TEST(Assets, TheTwoBallsDifferClearlyInColour) {
    boot_game();
    const Rgb a = surface_pixel(ball, 5, 6), b = surface_pixel(ball2, 5, 6);
    EXPECT_GT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 150);
}

namespace {

// The mean colour of a sprite's visible (non-black) pixels.
Rgb mean_colour(const SDL_Surface *s) {
    long sum[3] = {0, 0, 0}, count = 0;
    for (int py = 0; py < s->h; py++)
        for (int px = 0; px < s->w; px++) {
            if (is_black(s, px, py)) continue;
            const Rgb c = surface_pixel(s, px, py);
            sum[0] += c.r, sum[1] += c.g, sum[2] += c.b, count++;
        }
    if (count == 0) return {0, 0, 0};
    return {int(sum[0] / count), int(sum[1] / count), int(sum[2] / count)};
}

double colour_distance(Rgb a, Rgb b) {
    return std::sqrt(
        double((a.r - b.r) * (a.r - b.r) + (a.g - b.g) * (a.g - b.g) + (a.b - b.b) * (a.b - b.b)));
}

} // namespace

// In 2 vs 2 the left paddle is the player's partner and the top and bottom paddles the other
// side: each of those must look unlike both the partner and the player's own paddle.
TEST(Assets, TwoVsTwoSidesDifferClearlyInColour) {
    boot_game();
    const struct {
        const char *name;
        SDL_Surface *const *image;
    } rivals[] = {{"paddle2 (bottom)", &paddle3}, {"paddle2o (top)", &paddle4}},
      team[] = {{"paddleo (left, the partner)", &paddle2}, {"paddle (the player)", &paddle}};
    for (const auto &rival : rivals)
        for (const auto &mate : team) {
            const Rgb a = mean_colour(*rival.image), b = mean_colour(*mate.image);
            EXPECT_GT(colour_distance(a, b), 120)
                << rival.name << " " << a.r << "," << a.g << "," << a.b << " against " << mate.name
                << " " << b.r << "," << b.g << "," << b.b;
        }
}

TEST(Assets, IconHasTransparentCornersAndAPicture) {
    SDL_Surface *icon_image = load_png(TAVLO_SOURCE_DIR "/Graphics/tavloicon.png");
    ASSERT_NE(icon_image, nullptr);
    EXPECT_EQ(icon_image->w, 32);
    EXPECT_EQ(icon_image->h, 32);
    EXPECT_EQ(raw_pixel(icon_image, 0, 0), 0u);
    EXPECT_NE(raw_pixel(icon_image, 16, 16), 0u);
    SDL_FreeSurface(icon_image);
}

// The desktop icons are the window icon's picture at every theme size, with a real alpha
// channel: transparent outside the rounded tile, opaque inside, and smooth (partly
// transparent) pixels along the rounded corners instead of a staircase.
TEST(Assets, DesktopIconsShowTheWindowIconWithSmoothTransparentCorners) {
    SDL_Surface *window_icon = load_png(TAVLO_SOURCE_DIR "/Graphics/tavloicon.png");
    ASSERT_NE(window_icon, nullptr);
    // Cells of the window icon's 32 x 32 grid well inside one part of the picture.
    const struct {
        const char *part;
        int x, y;
    } cells[] = {{"tile", 4, 24}, {"wall line", 16, 3}, {"ball", 14, 17}, {"paddle", 25, 15}};
    for (int size : {32, 48, 64, 128, 256}) {
        SCOPED_TRACE(size);
        const std::string path =
            TAVLO_SOURCE_DIR "/packaging/icons/tavlo-" + std::to_string(size) + ".png";
        SDL_Surface *icon_image = load_png(path.c_str());
        ASSERT_NE(icon_image, nullptr);
        EXPECT_EQ(icon_image->w, size);
        EXPECT_EQ(icon_image->h, size);
        ASSERT_NE(icon_image->format->Amask, 0u);
        auto rgba = [&](int px, int py) {
            Uint8 r, g, b, a;
            SDL_GetRGBA(raw_pixel(icon_image, px, py), icon_image->format, &r, &g, &b, &a);
            return std::vector<int>{r, g, b, a};
        };
        EXPECT_EQ(rgba(0, 0)[3], 0);
        EXPECT_EQ(rgba(size - 1, size - 1)[3], 0);
        // The top left corner's arc, radius 6 cells, crosses about 1.5 pixels per cell.
        const int corner = 6 * size / 32;
        int partial = 0;
        for (int py = 0; py < corner; py++)
            for (int px = 0; px < corner; px++) {
                const int a = rgba(px, py)[3];
                partial += a > 0 && a < 255;
            }
        EXPECT_GE(partial, corner) << "a hard edge along the top left corner";
        for (const auto &cell : cells) {
            SCOPED_TRACE(cell.part);
            const std::vector<int> c =
                rgba((2 * cell.x + 1) * size / 64, (2 * cell.y + 1) * size / 64);
            const Rgb w = surface_pixel(window_icon, cell.x, cell.y);
            EXPECT_EQ(c[3], 255);
            EXPECT_NEAR(c[0], w.r, 24);
            EXPECT_NEAR(c[1], w.g, 24);
            EXPECT_NEAR(c[2], w.b, 24);
        }
        SDL_FreeSurface(icon_image);
    }
    SDL_FreeSurface(window_icon);
}

namespace {

// The picture of one glyph, rows 1 to h - 1, as raw pixel values with the key as 0.
std::vector<Uint32> glyph_picture(Font *font, int code) {
    const SDL_Surface *s = font->Image;
    const Uint32 key = raw_pixel(s, 0, s->h - 1);
    const SDL_Rect &r = font->Glyphs[code];
    std::vector<Uint32> out;
    for (int py = 1; py < s->h; py++)
        for (int px = r.x; px < r.x + r.w; px++) {
            const Uint32 v = raw_pixel(s, px, py);
            out.push_back(v == key ? 0 : v | 0x80000000u);
        }
    return out;
}

} // namespace

// Both fonts cover every printable ASCII character with a picture of its own, on a black
// transparent colour distinct from the marker colour.
TEST(Assets, FontsCoverPrintableAsciiWithDistinctGlyphs) {
    boot_game();
    for (Font *font : {Font1, Font3}) {
        const SDL_Surface *image = font->Image;
        EXPECT_TRUE(is_black(image, 0, image->h - 1));
        EXPECT_NE(raw_pixel(image, 0, 0), raw_pixel(image, 0, image->h - 1));
        std::set<std::vector<Uint32>> seen;
        for (int code = 33; code <= 126; code++) {
            SCOPED_TRACE(code);
            ASSERT_GT(CharWidth(font, code), 0);
            const std::vector<Uint32> picture = glyph_picture(font, code);
            EXPECT_TRUE(std::any_of(picture.begin(), picture.end(), [](Uint32 v) { return v; }));
            EXPECT_TRUE(seen.insert(picture).second) << "same picture as an earlier glyph";
        }
        EXPECT_EQ(CharWidth(font, 127), 0);
    }
}

// The screens place their texts for glyphs about 21 pixels wide and at most 30 rows tall:
// "Player Wins!" at x 195 is centred on the field, "BT:" at x 18 ends where the count is drawn
// at x 81, and a menu entry fits its 30-row box.
TEST(Assets, MainFontMatchesTheScreenLayout) {
    boot_game();
    EXPECT_EQ(Font3->Image->format->BitsPerPixel, 32);
    EXPECT_EQ(Font3->Image->format->Amask, 0u);
    EXPECT_LE(FontHeight(Font3), 31);
    EXPECT_NEAR(195 + TextWidthFont(Font3, "Player Wins!") / 2, 320, 8);
    EXPECT_EQ(18 + TextWidthFont(Font3, "BT:"), 81);
    EXPECT_LE(TextWidthFont(Font3, "Harder."), 170);
    EXPECT_LT(FontHeight(Font1), FontHeight(Font3));
}

namespace {

const char *const SOUND_FILES[] = {"hit.wav",  "hit2.wav",     "win.wav",
                                   "lose.wav", "menu_snd.wav", "click.wav"};

// One effect's samples, every channel, with its format in wav; empty if it does not load.
std::vector<Sint16> load_effect(const char *name, SDL_AudioSpec &wav) {
    const std::string path = std::string(TAVLO_SOURCE_DIR "/Sound/") + name;
    Uint8 *data = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV(path.c_str(), &wav, &data, &length)) {
        ADD_FAILURE() << SDL_GetError();
        return {};
    }
    const Sint16 *samples = reinterpret_cast<const Sint16 *>(data);
    std::vector<Sint16> out(samples, samples + length / 2);
    SDL_FreeWAV(data);
    return out;
}

int peak_of(const std::vector<Sint16> &samples, size_t from, size_t to) {
    int peak = 0;
    for (size_t i = from; i < to && i < samples.size(); i++)
        peak = std::max(peak, std::abs(int(samples[i])));
    return peak;
}

// The root mean square of samples from up to to, with silence after the last one: the mixer
// plays nothing once an effect is over.
double rms_of(const std::vector<Sint16> &samples, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to && i < samples.size(); i++)
        sum += double(samples[i]) * samples[i];
    return std::sqrt(sum / (to - from));
}

} // namespace

// The effects play on a 44100 Hz, 16-bit device: each is in that format, short, and starts and
// ends at silence so it does not click.
TEST(Assets, SoundsAreShortCleanPcmAtTheDeviceRate) {
    for (const char *name : SOUND_FILES) {
        SCOPED_TRACE(name);
        SDL_AudioSpec wav;
        const std::vector<Sint16> samples = load_effect(name, wav);
        ASSERT_FALSE(samples.empty());
        EXPECT_EQ(wav.freq, 44100);
        EXPECT_EQ(wav.format, AUDIO_S16LSB);
        ASSERT_GE(wav.channels, 1);
        const int frames = samples.size() / wav.channels;
        EXPECT_GT(frames, 44100 / 100);
        EXPECT_LT(frames, 44100 / 2);
        EXPECT_LT(std::abs(samples[0]), 600);
        EXPECT_LT(std::abs(samples[frames * wav.channels - 1]), 600);
        EXPECT_GT(peak_of(samples, 0, samples.size()), 3000) << "audible";
    }
}

// Every effect dies away rather than being cut off: its last 10 ms are at least 40 dB below its
// peak, and from a level within 60 dB of its loudest it never falls by more than 4 dB in a
// millisecond, into the silence after its end included. The level is the RMS of 10 ms windows
// a millisecond apart: a window spans two periods of the lowest note, so the level does not
// follow the waves themselves.
TEST(Assets, SoundsDieAwaySmoothly) {
    const size_t MS = 44100 / 1000;
    for (const char *name : SOUND_FILES) {
        SCOPED_TRACE(name);
        SDL_AudioSpec wav;
        const std::vector<Sint16> samples = load_effect(name, wav);
        ASSERT_FALSE(samples.empty());
        const size_t ms = MS * wav.channels, n = samples.size();
        const double peak = peak_of(samples, 0, n);
        const double tail = peak_of(samples, n - 10 * ms, n);
        EXPECT_LE(20 * std::log10(std::max(tail, 1.0) / peak), -40) << "the last 10 ms";
        std::vector<double> levels;
        for (size_t from = 0; from <= n; from += ms)
            levels.push_back(rms_of(samples, from, from + 10 * ms));
        const double loudest = *std::max_element(levels.begin(), levels.end());
        for (size_t k = 0; k + 1 < levels.size(); k++) {
            const double now = 20 * std::log10(std::max(levels[k], 1.0) / loudest);
            const double next = 20 * std::log10(std::max(levels[k + 1], 1.0) / loudest);
            if (now > -60) {
                EXPECT_GE(next - now, -4) << "at " << k << " ms";
            }
        }
    }
}
