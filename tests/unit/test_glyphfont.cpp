// SPDX-License-Identifier: Zlib
// GlyphFont: the marker-row scan, loading, the current font and the pixel routines.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "test_glyphfont_fonts.h"

namespace {

// Where a glyph's run of the marker row starts, and how wide it is.
struct GlyphRun {
    int x, w;
};

// A marker row written as text: '|' is the marker colour, any other character a colour of its
// own (so "ab" is two colours, but still one run).
std::vector<Uint32> MarkerRow(const std::string &text) {
    std::vector<Uint32> row;
    // The marker colour is value 0 here, and the scan is not told so by its caller: each non-empty
    // row in these tests opens with a marker pixel.
    for (char c : text)
        row.push_back(c == '|' ? 0 : Uint32(c));
    return row;
}

// Each row is scanned into a full table, and all 256 entries are compared, so a stray write to an
// unused code fails too. In "|aa|bbb|c|" the runs start at 1, 4 and 8 with widths 2, 3 and 1, and
// become codes 33, 34 and 35.
TEST(GlyphFontScan, RunsBecomeCodesFromLeftToRight) {
    const struct {
        const char *row;
        std::vector<GlyphRun> runs; // codes 33, 34, ...
    } cases[] = {
        {"|aa|bbb|c|", {{1, 2}, {4, 3}, {8, 1}}},
        {"|a|||bb||||c|", {{1, 1}, {5, 2}, {11, 1}}}, // marker runs of any length
        {"|ab|", {{1, 2}}},                           // two colours, one run
        {"|a|bbb", {{1, 1}, {3, 3}}},                 // the last run reaches the right edge
        {"|aa", {{1, 2}}},
        {"|a|b", {{1, 1}}}, // a run starting in the last column
        {"||||b", {}},
        {"|", {}},
        {"", {}},
        {"|||||", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.row);
        const std::vector<Uint32> row = MarkerRow(c.row);
        // Zeroed first, because the scan is expected to leave codes without a run at zero.
        SDL_Rect glyphs[256] = {};
        ScanMarkerRow(row.data(), int(row.size()), 7, glyphs);
        for (int code = 0; code < 256; code++) {
            SDL_Rect expected = {0, 0, 0, 0};
            // Below code 33 this wraps to a huge index, so the test of code in the next line has
            // to go with it.
            const size_t n = size_t(code - 33);
            if (code >= 33 && n < c.runs.size())
                expected = {Sint16(c.runs[n].x), 1, Uint16(c.runs[n].w), 7};
            // The space has no run of its own: it borrows the width of code 33, at x 0 and y 0.
            // Its height is set even when the row has no runs and its width is 0.
            if (code == 32) expected = {0, 0, Uint16(c.runs.empty() ? 0 : c.runs[0].w), 7};
            EXPECT_EQ(glyphs[code].x, expected.x) << "code " << code;
            EXPECT_EQ(glyphs[code].y, expected.y) << "code " << code;
            EXPECT_EQ(glyphs[code].w, expected.w) << "code " << code;
            EXPECT_EQ(glyphs[code].h, expected.h) << "code " << code;
        }
    }
}

// Run i starts at column 2 * i + 1 and belongs to code 33 + i, so code 255 is run 222 at column
// 445. The other 77 of the 300 runs have no entry to go to.
TEST(GlyphFontScan, RunsAfterCode255AreIgnored) {
    std::string text = "|";
    for (int i = 0; i < 300; i++)
        text += "a|";
    const std::vector<Uint32> row = MarkerRow(text);
    // The table sits between two zeroed rectangles: a write to entry 256 would land in after, one
    // to entry -1 in before.
    struct {
        SDL_Rect before;
        SDL_Rect glyphs[256];
        SDL_Rect after;
    } guarded;
    std::memset(&guarded, 0, sizeof guarded);
    ScanMarkerRow(row.data(), int(row.size()), 3, guarded.glyphs);
    for (int code = 33; code <= 255; code++) {
        EXPECT_EQ(guarded.glyphs[code].x, 2 * (code - 33) + 1) << "code " << code;
        EXPECT_EQ(guarded.glyphs[code].w, 1) << "code " << code;
    }
    for (const SDL_Rect &r : {guarded.before, guarded.after}) {
        EXPECT_EQ(r.x, 0);
        EXPECT_EQ(r.y, 0);
        EXPECT_EQ(r.w, 0);
        EXPECT_EQ(r.h, 0);
    }
}

// --- Loading ---

class GlyphFontLoad : public ::testing::Test {
  protected:
    // Runs after a failed ASSERT as well. The current font is cleared last, so that the next test
    // does not start with a pointer to a freed font; one test relies on starting with none.
    void TearDown() override {
        for (Font *font : fonts)
            FreeFont(font);
        SetCurrentFont(nullptr);
    }
    // Fonts loaded through here are freed by TearDown, and the tests do not free the surface they
    // passed in. A failed load gives null, which is not kept.
    Font *Load(SDL_Surface *image) {
        Font *font = LoadFontFromSurface(image);
        if (font) fonts.push_back(font);
        return font;
    }
    std::vector<Font *> fonts;
};

// With one marker column before each glyph, widths 2, 3 and 1 put the glyphs at x 1, 1 + 2 + 1 = 4
// and 4 + 3 + 1 = 8.
TEST_F(GlyphFontLoad, FillsGlyphsHeightAndKey) {
    SDL_Surface *image = FontImage({2, 3, 1}, 5);
    Font *font = Load(image);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(font->Image, image);
    EXPECT_EQ(FontHeight(font), 5);
    EXPECT_EQ(font->Glyphs[33].x, 1);
    EXPECT_EQ(font->Glyphs[33].y, 1);
    EXPECT_EQ(font->Glyphs[33].h, 5);
    EXPECT_EQ(font->Glyphs[34].x, 4);
    EXPECT_EQ(font->Glyphs[35].x, 8);
    // Paired by index with codes: 32 repeats the width of 33, while 36 and 255 have no run and
    // measure 0.
    const int widths[] = {2, 2, 3, 1, 0, 0};
    const int codes[] = {32, 33, 34, 35, 36, 255};
    for (int i = 0; i < 6; i++)
        EXPECT_EQ(CharWidth(font, codes[i]), widths[i]) << codes[i];
    for (int code = 0; code < 32; code++)
        EXPECT_EQ(CharWidth(font, code), 0) << code;
    EXPECT_EQ(TextWidthFont(font, "! \"#$"), 2 + 2 + 3 + 1 + 0);
    EXPECT_TRUE(image->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(image->format->colorkey, Key);
    EXPECT_EQ(GetCurrentFont(), font);

    SetFontHeight(font, 12);
    EXPECT_EQ(FontHeight(font), 12);
}

TEST_F(GlyphFontLoad, CodesOutsideTheTableHaveNoWidth) {
    Font *font = Load(FontImage({2}, 3));
    EXPECT_EQ(CharWidth(font, -1), 0);
    EXPECT_EQ(CharWidth(font, 256), 0);
}

// The whole image is the marker colour, so there is no first run to give the space a width either.
TEST_F(GlyphFontLoad, NoRunsMeansNothingMeasures) {
    SDL_Surface *image = NewSurface(6, 3);
    SDL_FillRect(image, nullptr, Marker);
    Font *font = Load(image);
    for (int code = 0; code < 256; code++)
        EXPECT_EQ(CharWidth(font, code), 0) << code;
    EXPECT_EQ(TextWidthFont(font, "! abc"), 0);
}

// The bottom-left pixel names the transparent colour, even when it is the marker colour.
TEST_F(GlyphFontLoad, TransparentColourComesFromBottomLeft) {
    // The pixels are changed before loading because the key is taken from the image at load time.
    // The glyph covers columns 1 to 3, and its image row 1 lands on target row 0: the first pixel
    // is skipped, the black one and the ink one are drawn.
    SDL_Surface *image = FontImage({3}, 4);
    PutPixel(image, 0, 3, Marker);
    PutPixel(image, 1, 1, Marker); // in the glyph's first drawn row: now transparent
    PutPixel(image, 2, 1, Key);    // black is no longer transparent
    Font *font = Load(image);
    EXPECT_EQ(image->format->colorkey, Marker);

    SDL_Surface *target = PaperSurface(5, 3);
    EXPECT_EQ(PutCharFont(target, font, 1, 0, 33), 3);
    EXPECT_EQ(GetPixel(target, 1, 0), Paper);
    EXPECT_EQ(GetPixel(target, 2, 0), Key);
    EXPECT_EQ(GetPixel(target, 3, 0), Ink(33, 2));
    SDL_FreeSurface(target);
}

// A drawn glyph shows rows 1 to h - 1 of the image: one row fewer than the font's height.
TEST_F(GlyphFontLoad, GlyphShowsAllRowsButTheMarkerRow) {
    // The four image rows give three drawn ones, at target rows 1 to 3. Row 4 must stay paper
    // although the glyph's rectangle, which starts at row 1, is as tall as the whole image.
    Font *font = Load(FontImage({1}, 4));
    SDL_Surface *target = PaperSurface(2, 6);
    PutCharFont(target, font, 0, 1, 33);
    const std::string column[] = {".", "!", "!", "!", ".", "."};
    for (int y = 0; y < 6; y++)
        EXPECT_EQ(RowText(target, y).substr(0, 1), column[y]) << y;
    SDL_FreeSurface(target);
}

TEST_F(GlyphFontLoad, LatestLoadIsCurrentUntilSwitched) {
    EXPECT_EQ(GetCurrentFont(), nullptr);
    Font *first = Load(FontImage({2}, 3));
    Font *second = Load(FontImage({4}, 3));
    EXPECT_EQ(GetCurrentFont(), second);
    EXPECT_EQ(TextWidth("!"), 4);
    SetCurrentFont(first);
    EXPECT_EQ(GetCurrentFont(), first);
    EXPECT_EQ(TextWidth("!"), 2);
}

TEST_F(GlyphFontLoad, FailedLoadsGiveNoneAndKeepTheCurrentFont) {
    Font *font = Load(FontImage({2}, 3));
    // Both streams are captured to show that a failed load is silent and leaves reporting to the
    // caller.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(LoadFont("Graphics/no such font.png"), nullptr);
    EXPECT_EQ(LoadFont(nullptr), nullptr);
    EXPECT_EQ(LoadFontFromSurface(nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(GetCurrentFont(), font);
}

TEST_F(GlyphFontLoad, LoadsAnImageFile) {
    SDL_Surface *image = FontImage({2, 5}, 6);
    char path[] = "/tmp/glyphfont_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_NE(fd, -1);
    // mkstemp is used only to reserve a unique name; the image is then saved and loaded by path.
    close(fd);
    ASSERT_EQ(SDL_SaveBMP(image, path), 0);
    // This surface was only saved, never handed to a font, so the test frees it itself.
    SDL_FreeSurface(image);
    Font *font = LoadFont(path);
    // Removed before the check below, so that a failed load does not leave the file behind.
    std::remove(path);
    ASSERT_NE(font, nullptr);
    // LoadFont was called directly rather than through Load, so the font has to be registered for
    // TearDown by hand.
    fonts.push_back(font);
    EXPECT_EQ(GetCurrentFont(), font);
    EXPECT_EQ(FontHeight(font), 6);
    EXPECT_EQ(CharWidth(font, 34), 5);
    EXPECT_EQ(CharWidth(font, 32), 2);
}

TEST(GlyphFontInit, FontWithoutImageIsFatal) {
    Font font = {};
    // The exit happens in a child process, so the remaining tests still run. The pattern is
    // anchored at both ends: the message must be all that is written to stderr.
    EXPECT_EXIT(InitFont(&font), testing::ExitedWithCode(1),
                "^GlyphFont: The font has not been loaded!\n$");
}

// --- Pixels ---

// Pixel memory of exactly the surface's size, so that reading beyond it is caught.
struct TightSurface {
    // The rows have no padding, and the 0x5A fill makes stray writes visible. SDL does not own
    // memory passed in this way, so the vector must outlive the surface.
    TightSurface(int w, int h, int depth, Uint32 rmask, Uint32 gmask, Uint32 bmask)
        : bytes(size_t(w * h * (depth / 8)), 0x5A),
          surface(SDL_CreateRGBSurfaceFrom(bytes.data(), w, h, depth, w * (depth / 8), rmask, gmask,
                                           bmask, 0)) {}
    ~TightSurface() { SDL_FreeSurface(surface); }
    Uint8 *At(int x, int y) {
        return bytes.data() + y * surface->pitch + x * (surface->format->BytesPerPixel);
    }
    // Must stay declared before surface: members are initialised in this order, and the surface is
    // built on this vector's memory.
    std::vector<Uint8> bytes;
    SDL_Surface *surface;
};

// Values are the bytes in memory with the lowest first, so 0x34, 0x12 reads as 0x1234. The two
// 24-bit cases swap the masks but expect the same value: the colour layout must not affect the raw
// pixel.
TEST(GlyphFontPixel, ReadsAndWritesEachPixelSize) {
    const struct {
        const char *name;
        int depth;
        Uint32 rmask, gmask, bmask;
        std::vector<Uint8> bytes; // of the pixel at (1, 1)
        Uint32 value;
    } cases[] = {
        {"8-bit", 8, 0, 0, 0, {0xC3}, 0xC3},
        {"16-bit", 16, 0xF800, 0x07E0, 0x001F, {0x34, 0x12}, 0x1234},
        {"24-bit, red high", 24, 0xFF0000, 0x00FF00, 0x0000FF, {0x11, 0x22, 0x33}, 0x332211},
        {"24-bit, red low", 24, 0x0000FF, 0x00FF00, 0xFF0000, {0x11, 0x22, 0x33}, 0x332211},
        {"32-bit", 32, 0xFF0000, 0x00FF00, 0x0000FF, {0x78, 0x56, 0x34, 0x12}, 0x12345678},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        TightSurface t(3, 2, c.depth, c.rmask, c.gmask, c.bmask);
        ASSERT_NE(t.surface, nullptr) << SDL_GetError();
        std::memcpy(t.At(1, 1), c.bytes.data(), c.bytes.size());
        EXPECT_EQ(GetPixel(t.surface, 1, 1), c.value);
        PutPixel(t.surface, 2, 0, c.value);
        EXPECT_EQ(std::vector<Uint8>(t.At(2, 0), t.At(2, 0) + c.bytes.size()), c.bytes);
        EXPECT_EQ(t.At(2, 0)[-1], 0x5A) << "the pixel before is untouched";
    }
}

// A column outside prints one line, a row outside prints nothing, and both read as 0. As the
// memory is filled with 0x5A, a 0 cannot come from a real pixel.
TEST(GlyphFontPixel, ColumnOutsideIsReportedAndReadsNothing) {
    TightSurface t(3, 2, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    const struct {
        int x, y;
        const char *line;
    } cases[] = {
        {-1, 0, "x too small in GetPixel!\n"},
        {-100, 1, "x too small in GetPixel!\n"},
        {3, 1, "x too big in GetPixel!\n"},
        {50, 0, "x too big in GetPixel!\n"},
        {0, -1, ""},
        {2, 2, ""},
    };
    for (const auto &c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(GetPixel(t.surface, c.x, c.y), 0u) << c.x << ", " << c.y;
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line) << c.x << ", " << c.y;
    }
}

// The four points lie just past the left, right, top and bottom edges of the 3 x 2 surface, so
// each bound is tried on its own.
TEST(GlyphFontPixel, WritesOutsideChangeNothing) {
    TightSurface t(3, 2, 32, 0xFF0000, 0x00FF00, 0x0000FF);
    const std::vector<Uint8> before = t.bytes;
    for (const auto &p :
         {std::make_pair(-1, 0), std::make_pair(3, 1), std::make_pair(0, -1), std::make_pair(2, 2)})
        PutPixel(t.surface, p.first, p.second, 0xFFFFFFFF);
    EXPECT_EQ(t.bytes, before);
}

} // namespace
