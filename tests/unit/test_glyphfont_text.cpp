// SPDX-License-Identifier: Zlib
// GlyphFont: drawing, measuring and laying out text.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "test_glyphfont_fonts.h"

namespace {

// Gives each test its own small font whose glyph widths differ enough to tell letters and pen
// steps apart. The tests draw onto a paper-coloured surface and compare row 0, read back as text,
// with a row written out from runs of characters.
class GlyphFontText : public ::testing::Test {
  protected:
    // The image is 3 rows high: the marker row, which is not drawn, and two rows of glyph. It
    // holds codes '!' to 'e', and those not named here are 1 pixel wide, so '7' measures 1. Codes
    // above 'e' have no glyph.
    void SetUp() override {
        // The space is as wide as '!'.
        font = LoadFontFromSurface(
            FontImage(Widths({{'!', 5}, {'a', 10}, {'b', 10}, {'c', 4}, {'d', 8}, {'e', 2}}), 3));
        // A fatal failure here keeps the test body from running, so the bodies use the font
        // without checking it.
        ASSERT_NE(font, nullptr);
    }
    // Loading a font makes it the current one, so the current font is reset as well; otherwise a
    // later test could start with a pointer to a freed font.
    void TearDown() override {
        FreeFont(font);
        SetCurrentFont(nullptr);
    }
    // Owned by the fixture: loaded anew in SetUp and freed in TearDown, so a test body must not
    // free it.
    Font *font = nullptr;
};

TEST_F(GlyphFontText, Measures) {
    // Widths add up glyph by glyph with no gap between them: "ab c" is 10 + 10 + 5 + 4 = 29. Codes
    // without a glyph add 0, both those below the space and those past the font's last glyph.
    const struct {
        const char *text;
        int width;
    } cases[] = {
        {"", 0}, {" ", 5}, {"a", 10}, {"ab c", 29}, {"\x01\x1f", 0}, {"\xff\x80", 0}, {"  ", 10},
    };
    for (const auto &c : cases)
        EXPECT_EQ(TextWidthFont(font, c.text), c.width) << c.text;
}

// The advance is what the blit drew: cut glyphs advance by their visible part, a glyph wholly
// outside by nothing, a space always by its width.
TEST_F(GlyphFontText, CharAdvanceIsTheDrawnWidth) {
    // With 'd' 8 wide on a 20-pixel target, x = -3 leaves 8 - 3 = 5 columns and x = 17 leaves 20 -
    // 17 = 3. Vertical cutting does not shorten the advance as long as one of the two glyph rows
    // shows: y = -1 still gives 8, y = -2 gives 0.
    const struct {
        int x, y, code, advance;
        // Row 0 of the target after the call; the other rows are not looked at.
        std::string row0;
    } cases[] = {
        {3, 0, 'd', 8, Repeat('.', 3) + Repeat('d', 8) + Repeat('.', 9)},
        {-3, 0, 'd', 5, Repeat('d', 5) + Repeat('.', 15)},
        {-8, 0, 'd', 0, Repeat('.', 20)},
        {17, 0, 'd', 3, Repeat('.', 17) + Repeat('d', 3)},
        {20, 0, 'd', 0, Repeat('.', 20)},
        {3, 4, 'd', 0, Repeat('.', 20)},                                   // below
        {3, -2, 'd', 0, Repeat('.', 20)},                                  // above
        {3, -1, 'd', 8, Repeat('.', 3) + Repeat('d', 8) + Repeat('.', 9)}, // its second row shows
        {3, 0, ' ', 5, Repeat('.', 20)},
        {-100, 0, ' ', 5, Repeat('.', 20)},
        {3, 0, 31, 0, Repeat('.', 20)}, // codes without a glyph
        {3, 0, 200, 0, Repeat('.', 20)},
        {3, 0, 256, 0, Repeat('.', 20)},
    };
    for (const auto &c : cases) {
        SDL_Surface *target = PaperSurface(20, 4);
        EXPECT_EQ(PutCharFont(target, font, c.x, c.y, c.code), c.advance)
            << "code " << c.code << " at " << c.x << ", " << c.y;
        EXPECT_EQ(RowText(target, 0), c.row0) << "code " << c.code << " at " << c.x << ", " << c.y;
        SDL_FreeSurface(target);
    }
}

// A glyph cut at the left edge shows its right-hand columns.
TEST_F(GlyphFontText, LeftCutShowsTheRightColumns) {
    // RowText would show the same letter for every column, so this reads raw pixels: the green
    // channel of the ink holds the column number, and x = 0 must show column 3.
    SDL_Surface *target = PaperSurface(10, 2);
    PutCharFont(target, font, -3, 0, 'd');
    for (int x = 0; x < 5; x++)
        EXPECT_EQ(GetPixel(target, x, 0), Ink('d', x + 3)) << x;
    SDL_FreeSurface(target);
}

TEST_F(GlyphFontText, StringPenFollowsEachAdvance) {
    // Because a cut glyph advances only by its visible part, text starting left of the surface
    // closes up. In "de" at -3 the pen moves 5 to x = 2, so 'e' overwrites columns 2 and 3 of the
    // 'd', whose last column stays at 4. In "d a" at -8 the 'd' adds nothing and the space 5, so
    // 'a' starts at -3 and shows 7 columns.
    const struct {
        int x, y;
        const char *text;
        std::string row0;
    } cases[] = {
        {0, 0, "ab!", Repeat('a', 10) + Repeat('b', 10) + Repeat('!', 5) + Repeat('.', 5)},
        {2, 0, "c c", ".." + Repeat('c', 4) + Repeat('.', 5) + Repeat('c', 4) + Repeat('.', 15)},
        {-3, 0, "de", "dd" + Repeat('e', 2) + "d" + Repeat('.', 25)},
        {-8, 0, "d a", Repeat('a', 7) + Repeat('.', 23)},
        {25, 0, "ab", Repeat('.', 25) + Repeat('a', 5)},
        {0, 0, "", Repeat('.', 30)},
        {0, 2, "abc", Repeat('.', 30)},
        {0, -2, "abc", Repeat('.', 30)},
    };
    for (const auto &c : cases) {
        SDL_Surface *target = PaperSurface(30, 2);
        PutStringFont(target, font, c.x, c.y, c.text);
        EXPECT_EQ(RowText(target, 0), c.row0) << '"' << c.text << "\" at " << c.x << ", " << c.y;
        SDL_FreeSurface(target);
    }
}

TEST_F(GlyphFontText, HighCodesUseTheirOwnGlyphs) {
    // One width for each code from 33 to 200, so index code - 33 is valid up to 167.
    std::vector<int> widths(200 - 32, 1);
    widths[200 - 33] = 3;
    widths[128 - 33] = 2;
    Font *wide = LoadFontFromSurface(FontImage(widths, 2));
    SDL_Surface *target = PaperSurface(10, 1);
    // These bytes are negative where plain char is signed, so they find their glyphs only if read
    // as unsigned. 0xc8 is code 200 (3 wide) and 0x80 is code 128 (2 wide); 0xc9 and 0xff lie past
    // the last glyph and add nothing, which makes 5 in all.
    PutStringFont(target, wide, 1, 0, "\xc8\xc9\xff\x80");
    EXPECT_EQ(RowText(target, 0), "." + Repeat('\xc8', 3) + Repeat('\x80', 2) + Repeat('.', 4));
    EXPECT_EQ(TextWidthFont(wide, "\xc8\xc9\xff\x80"), 5);
    SDL_FreeSurface(target);
    FreeFont(wide);
}

TEST_F(GlyphFontText, LockedTargetDrawsNothingAndAdvancesBySpace) {
    SDL_Surface *target = PaperSurface(20, 2);
    // SDL refuses to blit to a locked surface. The advance is then 5, the width of the space, and
    // neither the 10 of 'a' nor the 0 of a glyph that is cut away.
    SDL_LockSurface(target);
    EXPECT_EQ(PutCharFont(target, font, 0, 0, 'a'), 5);
    SDL_UnlockSurface(target);
    EXPECT_EQ(RowText(target, 0), Repeat('.', 20));
    SDL_FreeSurface(target);
}

using Draw = std::function<void(SDL_Surface *, Font *, int, const char *)>;

TEST_F(GlyphFontText, Alignment) {
    // The three functions share one signature, with y as the number argument, so one table can
    // drive them all.
    const Draw left = LeftPutStringFont, centred = CenteredPutStringFont,
               right = RightPutStringFont;
    // Glyph 'w' is made as wide as each case asks.
    const struct {
        const char *name;
        Draw draw;
        // start is the left edge before clipping and may be negative. Centring halves both widths
        // separately, rounding down: 640 / 2 - 101 / 2 = 320 - 50 = 270, where halving the
        // difference would give 269. Right alignment leaves the last column free: 640 - 100 - 1 =
        // 539, and text as wide as the surface starts at -1.
        int surface_width, text_width, start;
    } cases[] = {
        {"left", left, 640, 100, 0},         {"centred", centred, 640, 101, 270},
        {"centred", centred, 641, 100, 270}, {"centred", centred, 100, 120, -10},
        {"right", right, 640, 100, 539},     {"right", right, 100, 100, -1},
    };
    for (const auto &c : cases) {
        Font *one = LoadFontFromSurface(FontImage(Widths({{'w', c.text_width}}), 2));
        SDL_Surface *target = PaperSurface(c.surface_width, 1);
        c.draw(target, one, 0, "w");
        // Clips the expected run to the surface: a start of -10 with width 120 on 100 pixels gives
        // 0 to 100, and a start of -1 with width 100 gives 0 to 99 and one paper column.
        const int first = std::max(c.start, 0);
        const int end = std::min(c.start + c.text_width, c.surface_width);
        EXPECT_EQ(RowText(target, 0), Repeat('.', first) + Repeat('w', end - first) +
                                          Repeat('.', c.surface_width - end))
            << c.name << " on " << c.surface_width;
        SDL_FreeSurface(target);
        FreeFont(one);
    }
}

TEST_F(GlyphFontText, Justified) {
    // Spare width is shared among the spaces, with an odd pixel going to the first. "a b c"
    // measures 34, so 50 pixels leave 16 and each gap is 5 + 8 = 13; 51 leave 17 and the gaps are
    // 14 and 13. The text then reaches the last column. Text without a space, or with at most one
    // column to spare, is drawn from the left and cut at the right edge. Leading and trailing
    // spaces stretch too, so " a" ends up at the right.
    const struct {
        int surface_width;
        const char *text;
        std::string row0;
    } cases[] = {
        {100, "a b", Repeat('a', 10) + Repeat('.', 80) + Repeat('b', 10)},
        {27, "a b", Repeat('a', 10) + Repeat('.', 7) + Repeat('b', 10)},       // spare 1
        {26, "a b", Repeat('a', 10) + Repeat('.', 5) + Repeat('b', 10) + "."}, // no spare: left
        {25, "a b", Repeat('a', 10) + Repeat('.', 5) + Repeat('b', 10)},
        {20, "a b", Repeat('a', 10) + Repeat('.', 5) + Repeat('b', 5)},
        {100, "ab", Repeat('a', 10) + Repeat('b', 10) + Repeat('.', 80)},
        {100, "a  b", Repeat('a', 10) + Repeat('.', 80) + Repeat('b', 10)},
        {100, " a", Repeat('.', 90) + Repeat('a', 10)},
        {100, "a ", Repeat('a', 10) + Repeat('.', 90)},
        {50, "a b c",
         Repeat('a', 10) + Repeat('.', 13) + Repeat('b', 10) + Repeat('.', 13) + Repeat('c', 4)},
        {51, "a b c",
         Repeat('a', 10) + Repeat('.', 14) + Repeat('b', 10) + Repeat('.', 13) + Repeat('c', 4)},
        {100, "", Repeat('.', 100)},
    };
    for (const auto &c : cases) {
        SDL_Surface *target = PaperSurface(c.surface_width, 2);
        JustifiedPutStringFont(target, font, 0, c.text);
        EXPECT_EQ(RowText(target, 0), c.row0) << '"' << c.text << "\" on " << c.surface_width;
        SDL_FreeSurface(target);
    }
}

// Leading, trailing and doubled spaces each count, so " a b " has 3; a tab does not count.
TEST(GlyphFontSpaces, CountsEverySpace) {
    const struct {
        const char *text;
        int spaces;
    } cases[] = {{"", 0}, {"a", 0}, {" ", 1}, {"  ", 2}, {" a b ", 3}, {"a  b", 2}, {"\ta", 0}};
    for (const auto &c : cases)
        EXPECT_EQ(CountSpaces(c.text), c.spaces) << '"' << c.text << '"';
}

// The forms without a font draw exactly what their font forms draw with the current font, and
// each Print form what its Put form draws with the formatted text.
TEST_F(GlyphFontText, CurrentFontAndPrintFormsMatchTheirFontForms) {
    // The forms without a font are given none below, so this is where their glyphs come from.
    SetCurrentFont(font);
    // Exactly what "%s %c %d" yields for "ab", 'c' and 7, so the Print forms can be compared with
    // plain text. It measures 35 on a 60-pixel surface, which leaves room for each alignment to
    // place it differently.
    const char *text = "ab c 7";
    const struct {
        const char *name;
        std::function<void(SDL_Surface *)> form, reference;
    } cases[] = {
        {"PutChar", [](SDL_Surface *s) { EXPECT_EQ(PutChar(s, 3, 0, 'a'), 10); },
         [this](SDL_Surface *s) { PutCharFont(s, font, 3, 0, 'a'); }},
        {"PutString", [&](SDL_Surface *s) { PutString(s, 3, 0, text); },
         [&](SDL_Surface *s) { PutStringFont(s, font, 3, 0, text); }},
        {"LeftPutString", [&](SDL_Surface *s) { LeftPutString(s, 0, text); },
         [&](SDL_Surface *s) { LeftPutStringFont(s, font, 0, text); }},
        {"CenteredPutString", [&](SDL_Surface *s) { CenteredPutString(s, 0, text); },
         [&](SDL_Surface *s) { CenteredPutStringFont(s, font, 0, text); }},
        {"RightPutString", [&](SDL_Surface *s) { RightPutString(s, 0, text); },
         [&](SDL_Surface *s) { RightPutStringFont(s, font, 0, text); }},
        {"JustifiedPutString", [&](SDL_Surface *s) { JustifiedPutString(s, 0, text); },
         [&](SDL_Surface *s) { JustifiedPutStringFont(s, font, 0, text); }},
        {"PrintString", [](SDL_Surface *s) { PrintString(s, 3, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { PutStringFont(s, font, 3, 0, text); }},
        {"PrintStringFont",
         [this](SDL_Surface *s) { PrintStringFont(s, font, 3, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { PutStringFont(s, font, 3, 0, text); }},
        {"LeftPrintString", [](SDL_Surface *s) { LeftPrintString(s, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { LeftPutStringFont(s, font, 0, text); }},
        {"LeftPrintStringFont",
         [this](SDL_Surface *s) { LeftPrintStringFont(s, font, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { LeftPutStringFont(s, font, 0, text); }},
        {"CenteredPrintString",
         [](SDL_Surface *s) { CenteredPrintString(s, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { CenteredPutStringFont(s, font, 0, text); }},
        {"CenteredPrintStringFont",
         [this](SDL_Surface *s) { CenteredPrintStringFont(s, font, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { CenteredPutStringFont(s, font, 0, text); }},
        {"RightPrintString",
         [](SDL_Surface *s) { RightPrintString(s, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { RightPutStringFont(s, font, 0, text); }},
        {"RightPrintStringFont",
         [this](SDL_Surface *s) { RightPrintStringFont(s, font, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { RightPutStringFont(s, font, 0, text); }},
        {"JustifiedPrintString",
         [](SDL_Surface *s) { JustifiedPrintString(s, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { JustifiedPutStringFont(s, font, 0, text); }},
        {"JustifiedPrintStringFont",
         [this](SDL_Surface *s) { JustifiedPrintStringFont(s, font, 0, "%s %c %d", "ab", 'c', 7); },
         [&](SDL_Surface *s) { JustifiedPutStringFont(s, font, 0, text); }},
    };
    for (const auto &c : cases) {
        SDL_Surface *drawn = PaperSurface(60, 2), *expected = PaperSurface(60, 2);
        c.form(drawn);
        c.reference(expected);
        EXPECT_EQ(RowText(drawn, 0), RowText(expected, 0)) << c.name;
        // Two blank rows would also be equal, so this makes sure that something was drawn.
        EXPECT_NE(RowText(drawn, 0), Repeat('.', 60)) << c.name;
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(expected);
    }
}

TEST_F(GlyphFontText, FormattedTextIsCutTo1023Bytes) {
    // The only glyph is a 1-pixel '!', so each '!' that is kept fills one column and the row
    // counts them.
    Font *thin = LoadFontFromSurface(FontImage({1}, 2));
    SDL_Surface *target = PaperSurface(1100, 1);
    // The full text would be 1020 + 6 + 1 = 1027 bytes. The cut at 1023 keeps three of the six
    // literal '!' and drops the digit, leaving 1100 - 1023 = 77 columns of paper.
    PrintStringFont(target, thin, 0, 0, "%s!!!!!!%d", std::string(1020, '!').c_str(), 1);
    EXPECT_EQ(RowText(target, 0), Repeat('!', 1023) + Repeat('.', 77));
    SDL_FreeSurface(target);
    FreeFont(thin);
}

} // namespace
