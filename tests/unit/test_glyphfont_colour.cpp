// SPDX-License-Identifier: Zlib
// GlyphFont: recoloured copies of a font.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "test_glyphfont_fonts.h"
#include "test_support.h"

namespace {

Uint32 Rgb(int r, int g, int b) {
    return Uint32(r) << 16 | Uint32(g) << 8 | Uint32(b);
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
        {225, 225, 225, Rgb(255, 128, 0), Rgb(225, 112, 0)},
        {155, 155, 155, Rgb(255, 100, 1), Rgb(155, 60, 0)},
        {225, 155, 255, Rgb(128, 100, 77), Rgb(112, 60, 77)},
        {255, 255, 255, Rgb(1, 128, 254), Rgb(1, 128, 254)},
        {0, 0, 0, Rgb(255, 255, 255), Rgb(0, 0, 0)},
        {256 + 155, 512 + 225, -1, Rgb(100, 128, 9), Rgb(60, 112, 9)}, // factors taken mod 256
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
    const Uint32 key = Rgb(10, 20, 30);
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
    Font *font = FontWithPixel(Rgb(200, 100, 50));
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
    Font *font = FontWithPixel(Rgb(1, 2, 3));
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
// RGB, a palette), the recoloured font lets the paper show wherever the source font does and
// draws the scaled colour everywhere else.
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

        SDL_Surface *target = PaperSurface(4, 3);
        PutStringFont(target, copy, 0, 0, "!\"");
        // The text covers the image's columns 1, 2 and 4, rows 1 to 3.
        const int columns[3] = {1, 2, 4};
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 3; x++) {
                const char name = PngRows[y + 1][columns[x]];
                const char scaled = name == 'a' ? 'c' : 'd';
                const PngColour &c = ColourOf(scaled);
                const Uint32 expected = name == 'k' ? Paper : Rgb(c.r, c.g, c.b);
                EXPECT_EQ(GetPixel(target, x, y), expected)
                    << "at " << x << ", " << y << ": " << std::hex << GetPixel(target, x, y);
            }
        }
        SDL_FreeSurface(target);
        FreeFont(copy);
        FreeFont(font);
    }
    SetCurrentFont(nullptr);
}

// The game's own fonts: a 24-bit PNG and a 32-bit BMP, recoloured at start-up.
TEST(GlyphFontGameColours, DarkerCopiesOfTheGameFonts) {
    boot_game();
    const struct {
        Font *source, *copy;
        int factor;
    } cases[] = {{Font1, Font2, 225}, {Font3, Font4, 155}};
    for (const auto &c : cases) {
        SDL_Surface *from = c.source->Image, *to = c.copy->Image;
        ASSERT_NE(to, nullptr);
        ASSERT_EQ(to->format->BitsPerPixel, from->format->BitsPerPixel);
        const Uint32 key = GetPixel(from, 0, from->h - 1);
        EXPECT_EQ(to->format->colorkey, key);
        int scaled = 0;
        for (int y = 0; y < from->h; y++) {
            for (int x = 0; x < from->w; x++) {
                const Uint32 pixel = GetPixel(from, x, y);
                Uint8 r, g, b;
                SDL_GetRGB(pixel, from->format, &r, &g, &b);
                const Uint32 expected = pixel == key
                                            ? key
                                            : SDL_MapRGB(to->format, r * c.factor / 255,
                                                         g * c.factor / 255, b * c.factor / 255);
                ASSERT_EQ(GetPixel(to, x, y), expected)
                    << "factor " << c.factor << " at " << x << ", " << y;
                scaled += pixel != key;
            }
        }
        EXPECT_GT(scaled, 0) << "factor " << c.factor;
    }
}

} // namespace
