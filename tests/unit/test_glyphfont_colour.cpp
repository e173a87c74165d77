// SPDX-License-Identifier: Zlib
// GlyphFont: recoloured copies of a font.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "test_glyphfont_fonts.h"
#include "test_support.h"

namespace {

Uint32 packed_rgb(int r, int g, int b) {
    return Uint32(r) << 16 | Uint32(g) << 8 | Uint32(b);
}

// The colour of a pixel as packed_rgb packs it. The byte a 32-bit surface leaves unused is not
// part of it: some SDL releases' blitters fill it, others leave it 0.
Uint32 ColourAt(const SDL_Surface *surface, int x, int y) {
    const Rgb c = surface_pixel(surface, x, y);
    return packed_rgb(c.r, c.g, c.b);
}

// The pixel memory of a surface, row by row, without the padding at the end of each row.
std::vector<Uint8> Pixels(SDL_Surface *surface) {
    std::vector<Uint8> bytes;
    const int row = surface->w * surface->format->BytesPerPixel;
    for (int y = 0; y < surface->h; y++) {
        const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch;
        bytes.insert(bytes.end(), p, p + row);
    }
    return bytes;
}

class GlyphFontColour : public ::testing::Test {
  protected:
    void SetUp() override {
        // Silences the two console lines in the tests that do not look at them.
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        testing::internal::GetCapturedStdout();
        for (Font *font : fonts)
            FreeFont(font);
        SetCurrentFont(nullptr);
    }
    Font *Keep(Font *font) {
        if (font) fonts.push_back(font);
        return font;
    }
    // A font with one 2-pixel glyph whose picture pixel (1, 1) has the given colour.
    Font *FontWithPixel(Uint32 pixel) {
        SDL_Surface *image = FontImage({2}, 3);
        PutPixel(image, 1, 1, pixel);
        return Keep(LoadFontFromSurface(image));
    }
    std::vector<Font *> fonts;
};

TEST_F(GlyphFontColour, ScalesEachChannel) {
    const struct {
        int red, green, blue; // factors
        Uint32 in, out;
    } cases[] = {
        {225, 225, 225, packed_rgb(255, 128, 0), packed_rgb(225, 112, 0)},
        {155, 155, 155, packed_rgb(255, 100, 1), packed_rgb(155, 60, 0)},
        {225, 155, 255, packed_rgb(128, 100, 77), packed_rgb(112, 60, 77)},
        {255, 255, 255, packed_rgb(1, 128, 254), packed_rgb(1, 128, 254)},
        {0, 0, 0, packed_rgb(255, 255, 255), packed_rgb(0, 0, 0)},
        {256 + 155, 512 + 225, -1, packed_rgb(100, 128, 9),
         packed_rgb(60, 112, 9)}, // factors taken mod 256
    };
    for (const auto &c : cases) {
        Font *font = FontWithPixel(c.in);
        Font *copy = Keep(SetFontColor(font, Uint8(c.red), Uint8(c.green), Uint8(c.blue)));
        ASSERT_NE(copy, nullptr);
        ASSERT_NE(copy->Image, nullptr);
        EXPECT_EQ(GetPixel(copy->Image, 1, 1), c.out)
            << std::hex << c.in << " by " << std::dec << c.red << ", " << c.green << ", " << c.blue;
    }
}

// Every pixel is visited, the marker row too; only the key colour is skipped.
TEST_F(GlyphFontColour, KeyPixelsStayAndTheMarkerRowIsScaled) {
    const Uint32 key = packed_rgb(10, 20, 30);
    SDL_Surface *image = FontImage({2}, 3);
    PutPixel(image, 0, 2, key);
    PutPixel(image, 2, 1, key);
    Font *font = Keep(LoadFontFromSurface(image));
    Font *copy = Keep(SetFontColor(font, 0, 0, 0));
    const struct {
        int x, y;
        Uint32 pixel;
    } expected[] = {
        {0, 2, key}, {2, 1, key}, {0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {3, 2, 0},
    };
    for (const auto &e : expected)
        EXPECT_EQ(GetPixel(copy->Image, e.x, e.y), e.pixel) << e.x << ", " << e.y;
    EXPECT_TRUE(copy->Image->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(copy->Image->format->colorkey, key);
}

// A factor of 255 splits and joins every pixel again in its own format: nothing changes.
TEST_F(GlyphFontColour, FullFactorsKeepEveryFormat) {
    const struct {
        const char *name;
        int depth;
        Uint32 rmask, gmask, bmask;
    } formats[] = {
        {"32-bit", 32, 0xFF0000, 0x00FF00, 0x0000FF},
        {"24-bit, red high", 24, 0xFF0000, 0x00FF00, 0x0000FF},
        {"24-bit, red low", 24, 0x0000FF, 0x00FF00, 0xFF0000},
        {"16-bit", 16, 0xF800, 0x07E0, 0x001F},
    };
    for (const auto &f : formats) {
        SCOPED_TRACE(f.name);
        SDL_Surface *image =
            SDL_CreateRGBSurface(SDL_SWSURFACE, 5, 3, f.depth, f.rmask, f.gmask, f.bmask, 0);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                PutPixel(image, x, y, SDL_MapRGB(image->format, 40 * x + 7, 90 * y + 3, 200 - x));
        PutPixel(image, 0, 2, SDL_MapRGB(image->format, 0, 0, 0));
        Font *font = Keep(LoadFontFromSurface(image));
        Font *copy = Keep(SetFontColor(font, 255, 255, 255));
        ASSERT_NE(copy->Image, nullptr);
        EXPECT_EQ(copy->Image->format->BitsPerPixel, f.depth);
        EXPECT_EQ(Pixels(copy->Image), Pixels(image));
    }
}

TEST_F(GlyphFontColour, SourceStaysAndCopyIsNotCurrent) {
    Font *font = FontWithPixel(packed_rgb(200, 100, 50));
    SetFontHeight(font, 9);
    const std::vector<Uint8> before = Pixels(font->Image);
    Font *copy = Keep(SetFontColor(font, 155, 155, 155));
    EXPECT_EQ(GetCurrentFont(), font);
    EXPECT_EQ(Pixels(font->Image), before);
    EXPECT_EQ(font->Image->format->colorkey, Key);
    EXPECT_NE(copy->Image, font->Image);
    EXPECT_EQ(FontHeight(copy), 9);
    EXPECT_EQ(std::memcmp(copy->Glyphs, font->Glyphs, sizeof font->Glyphs), 0);
}

TEST_F(GlyphFontColour, PrintsTwoLines) {
    Font *font = FontWithPixel(packed_rgb(1, 2, 3));
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    Keep(SetFontColor(font, 225, 225, 225));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "looking...\nunlooking...\n");
    testing::internal::CaptureStdout();
}

// A font without an image gives a copy that measures like it, draws nothing and prints nothing.
TEST_F(GlyphFontColour, FontWithoutImageGivesImagelessCopy) {
    Font *font = Keep(LoadFontFromSurface(FontImage({3, 6}, 4)));
    Font imageless = *font;
    imageless.Image = nullptr;
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    Font *copy = Keep(SetFontColor(&imageless, 155, 155, 155));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Image, nullptr);
    EXPECT_EQ(FontHeight(copy), 4);
    EXPECT_EQ(TextWidthFont(copy, "!\" !"), 3 + 6 + 3 + 3);

    SDL_Surface *target = PaperSurface(20, 3);
    const std::vector<Uint8> before = Pixels(target);
    for (int code : {33, 34, 32, 0, 200})
        EXPECT_EQ(PutCharFont(target, copy, 2, 0, code), 3);
    PutStringFont(target, copy, 0, 0, "!\"");
    EXPECT_EQ(Pixels(target), before);
    SDL_FreeSurface(target);
}

// A 6 x 4 font written as a real PNG file in the given libpng format and loaded from it. Its
// glyphs are code 33 (two columns) and code 34 (one); 'k' is the transparent colour.
const char *const PngRows[4] = {"MaaMbM", "kakkbk", "kaakkk", "kkakbk"};

struct PngColour {
    char name;
    Uint8 r, g, b;
};
// The colours, then what a factor of 155 makes of them: a paletted image can only show
// colours of its palette, so they are in it too.
const PngColour PngColours[] = {{'M', 128, 128, 128}, {'k', 10, 20, 30}, {'a', 200, 100, 50},
                                {'b', 250, 250, 250}, {'m', 77, 77, 77}, {'c', 121, 60, 30},
                                {'d', 151, 151, 151}};

const PngColour &ColourOf(char name) {
    for (const PngColour &c : PngColours)
        if (c.name == name) return c;
    return PngColours[1];
}

std::string WritePngFont(png_uint_32 format) {
    char path[] = "/tmp/glyphfont-png-XXXXXX";
    const int fd = mkstemp(path);
    if (fd >= 0) close(fd);
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 6;
    image.height = 4;
    image.format = format;
    std::vector<png_byte> colormap;
    for (const PngColour &c : PngColours)
        colormap.insert(colormap.end(), {c.r, c.g, c.b});
    std::vector<png_byte> pixels;
    for (const char *row : PngRows) {
        for (const char *p = row; *p; p++) {
            const PngColour &c = ColourOf(*p);
            if (format & PNG_FORMAT_FLAG_COLORMAP)
                pixels.push_back(png_byte(&c - PngColours));
            else
                pixels.insert(pixels.end(), {c.r, c.g, c.b});
            if (format & PNG_FORMAT_FLAG_ALPHA) pixels.push_back(255);
        }
    }
    if (format & PNG_FORMAT_FLAG_COLORMAP) image.colormap_entries = std::size(PngColours);
    EXPECT_NE(png_image_write_to_file(&image, path, 0, pixels.data(), 0,
                                      colormap.empty() ? nullptr : colormap.data()),
              0)
        << image.message;
    return path;
}

// Whatever the loader makes of the file (an alpha channel that is opaque everywhere, plain
// RGB, a palette), the font and its recoloured copy let the paper show wherever the image has
// the key colour and draw their colours everywhere else.
TEST(GlyphFontPngColour, FontsOfEveryFormatKeepTheirTransparency) {
    const struct {
        const char *name;
        png_uint_32 format;
    } formats[] = {
        {"RGBA", PNG_FORMAT_RGBA}, {"RGB", PNG_FORMAT_RGB}, {"paletted", PNG_FORMAT_RGB_COLORMAP}};
    for (const auto &f : formats) {
        SCOPED_TRACE(f.name);
        const std::string path = WritePngFont(f.format);
        Font *font = LoadFont(path.c_str());
        std::remove(path.c_str());
        ASSERT_NE(font, nullptr);
        testing::internal::CaptureStdout(); // the two console lines
        Font *copy = SetFontColor(font, 155, 155, 155);
        testing::internal::GetCapturedStdout();
        ASSERT_NE(copy->Image, nullptr);

        for (Font *drawn : {font, copy}) {
            SCOPED_TRACE(drawn == font ? "the font" : "its copy");
            SDL_Surface *target = PaperSurface(4, 3);
            PutStringFont(target, drawn, 0, 0, "!\"");
            // The text covers the image's columns 1, 2 and 4, rows 1 to 3.
            const int columns[3] = {1, 2, 4};
            for (int y = 0; y < 3; y++) {
                for (int x = 0; x < 3; x++) {
                    const char name = PngRows[y + 1][columns[x]];
                    const char scaled = name == 'a' ? 'c' : 'd';
                    const PngColour &c = ColourOf(drawn == font ? name : scaled);
                    const Uint32 expected = name == 'k' ? Paper : packed_rgb(c.r, c.g, c.b);
                    EXPECT_EQ(ColourAt(target, x, y), expected)
                        << "at " << x << ", " << y << ": " << std::hex << ColourAt(target, x, y);
                }
            }
            SDL_FreeSurface(target);
        }
        FreeFont(copy);
        FreeFont(font);
    }
    SetCurrentFont(nullptr);
}

// Every colour of the game's font images (as tools/gen_assets.cpp makes them) with its colour in
// the darker copy, worked out by hand: each channel times the factor (225 for Font2, 155 for
// Font4), divided by 255 and rounded down; 196 * 225 = 44100, 44100 / 255 = 172.9 gives 172.
struct Recoloured {
    Rgb from, to;
};

const std::vector<Recoloured> FONT1_TO_FONT2 = {
    {{0, 0, 0}, {0, 0, 0}},
    {{22, 34, 62}, {19, 30, 54}},
    {{22, 34, 62}, {19, 30, 54}},
    {{255, 0, 255}, {225, 0, 225}},
    {{196, 222, 255}, {172, 195, 225}},
    {{196, 222, 255}, {172, 195, 225}},
    {{200, 224, 255}, {176, 197, 225}},
    {{200, 224, 255}, {176, 197, 225}},
    {{204, 227, 255}, {180, 200, 225}},
    {{204, 227, 255}, {180, 200, 225}},
    {{209, 229, 255}, {184, 202, 225}},
    {{209, 229, 255}, {184, 202, 225}},
    {{213, 231, 255}, {187, 203, 225}},
    {{213, 231, 255}, {187, 203, 225}},
    {{217, 234, 255}, {191, 206, 225}},
    {{217, 234, 255}, {191, 206, 225}},
    {{221, 236, 255}, {195, 208, 225}},
    {{221, 236, 255}, {195, 208, 225}},
    {{226, 239, 255}, {199, 210, 225}},
    {{226, 239, 255}, {199, 210, 225}},
    {{230, 241, 255}, {202, 212, 225}},
    {{230, 241, 255}, {202, 212, 225}},
    {{234, 243, 255}, {206, 214, 225}},
    {{234, 243, 255}, {206, 214, 225}},
    {{238, 246, 255}, {210, 217, 225}},
    {{238, 246, 255}, {210, 217, 225}},
    {{242, 248, 255}, {213, 218, 225}},
    {{242, 248, 255}, {213, 218, 225}},
    {{247, 250, 255}, {217, 220, 225}},
    {{247, 250, 255}, {217, 220, 225}},
    {{251, 253, 255}, {221, 223, 225}},
    {{251, 253, 255}, {221, 223, 225}},
    {{255, 255, 255}, {225, 225, 225}},
};

const std::vector<Recoloured> FONT3_TO_FONT4 = {
    {{0, 0, 0}, {0, 0, 0}},
    {{22, 34, 62}, {13, 20, 37}},
    {{22, 34, 62}, {13, 20, 37}},
    {{255, 0, 255}, {155, 0, 155}},
    {{196, 222, 255}, {119, 134, 155}},
    {{196, 222, 255}, {119, 134, 155}},
    {{199, 224, 255}, {120, 136, 155}},
    {{199, 224, 255}, {120, 136, 155}},
    {{202, 225, 255}, {122, 136, 155}},
    {{202, 225, 255}, {122, 136, 155}},
    {{204, 227, 255}, {124, 137, 155}},
    {{204, 227, 255}, {124, 137, 155}},
    {{207, 228, 255}, {125, 138, 155}},
    {{207, 228, 255}, {125, 138, 155}},
    {{210, 230, 255}, {127, 139, 155}},
    {{210, 230, 255}, {127, 139, 155}},
    {{213, 231, 255}, {129, 140, 155}},
    {{213, 231, 255}, {129, 140, 155}},
    {{216, 233, 255}, {131, 141, 155}},
    {{216, 233, 255}, {131, 141, 155}},
    {{218, 235, 255}, {132, 142, 155}},
    {{218, 235, 255}, {132, 142, 155}},
    {{221, 236, 255}, {134, 143, 155}},
    {{221, 236, 255}, {134, 143, 155}},
    {{224, 238, 255}, {136, 144, 155}},
    {{224, 238, 255}, {136, 144, 155}},
    {{227, 239, 255}, {137, 145, 155}},
    {{227, 239, 255}, {137, 145, 155}},
    {{230, 241, 255}, {139, 146, 155}},
    {{230, 241, 255}, {139, 146, 155}},
    {{233, 242, 255}, {141, 147, 155}},
    {{233, 242, 255}, {141, 147, 155}},
    {{235, 244, 255}, {142, 148, 155}},
    {{235, 244, 255}, {142, 148, 155}},
    {{238, 246, 255}, {144, 149, 155}},
    {{238, 246, 255}, {144, 149, 155}},
    {{241, 247, 255}, {146, 150, 155}},
    {{241, 247, 255}, {146, 150, 155}},
    {{244, 249, 255}, {148, 151, 155}},
    {{244, 249, 255}, {148, 151, 155}},
    {{247, 250, 255}, {150, 151, 155}},
    {{247, 250, 255}, {150, 151, 155}},
    {{249, 252, 255}, {151, 153, 155}},
    {{249, 252, 255}, {151, 153, 155}},
    {{252, 253, 255}, {153, 153, 155}},
    {{252, 253, 255}, {153, 153, 155}},
    {{255, 255, 255}, {155, 155, 155}},
};

// The game's own fonts: a 24-bit PNG and a 32-bit BMP, recoloured at start-up.
TEST(GlyphFontGameColours, DarkerCopiesOfTheGameFonts) {
    boot_game();
    const struct {
        const char *name;
        Font *source, *copy;
        const std::vector<Recoloured> &colours;
    } cases[] = {{"Font2", Font1, Font2, FONT1_TO_FONT2}, {"Font4", Font3, Font4, FONT3_TO_FONT4}};
    for (const auto &c : cases) {
        SDL_Surface *from = c.source->Image, *to = c.copy->Image;
        ASSERT_NE(to, nullptr);
        ASSERT_EQ(to->format->BitsPerPixel, from->format->BitsPerPixel);
        const Uint32 key = GetPixel(from, 0, from->h - 1);
        EXPECT_EQ(to->format->colorkey, key);
        int scaled = 0;
        for (int y = 0; y < from->h; y++) {
            for (int x = 0; x < from->w; x++) {
                if (GetPixel(from, x, y) == key) {
                    ASSERT_EQ(GetPixel(to, x, y), key) << c.name << " at " << x << ", " << y;
                    continue;
                }
                const Rgb source = surface_pixel(from, x, y);
                const auto row =
                    std::find_if(c.colours.begin(), c.colours.end(),
                                 [&](const Recoloured &r) { return r.from == source; });
                ASSERT_NE(row, c.colours.end()) << c.name << ": a colour the table lacks, "
                                                << source.r << ", " << source.g << ", " << source.b;
                ASSERT_EQ(surface_pixel(to, x, y), row->to) << c.name << " at " << x << ", " << y;
                scaled++;
            }
        }
        EXPECT_GT(scaled, 0) << c.name;
    }
}

} // namespace
