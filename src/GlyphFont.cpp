// SPDX-License-Identifier: Zlib
// GlyphFont: bitmap fonts for SDL 1.2 surfaces.
#include "GlyphFont.h"
#include "GlyphFontInternal.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include <SDL_image.h>

static Font *CurrentFont = nullptr;

// Shared by every Print operation: holds the latest formatted text.
static char PrintBuffer[1024];

// Stands for the glyph of a code outside 0 to 255, which no font has.
static SDL_Rect NoGlyph = {0, 0, 0, 0};

// Hardware, asynchronous and run-length encoded surfaces expose their pixels only while locked;
// the others need no lock, and taking none keeps them free for blits.
static bool LockIfNeeded(SDL_Surface *surface) {
    if (!SDL_MUSTLOCK(surface)) return false;
    SDL_LockSurface(surface);
    return true;
}

static void UnlockIfLocked(SDL_Surface *surface, bool locked) {
    if (locked) SDL_UnlockSurface(surface);
}

// --- Pixels ---

Uint32 GetPixel(SDL_Surface *surface, int x, int y) {
    if (x < 0) std::puts("x too small in GetPixel!");
    if (x >= surface->w) std::puts("x too big in GetPixel!");
    // A point outside reads as 0 rather than whatever lies beyond the pixel memory.
    if (x < 0 || x >= surface->w || y < 0 || y >= surface->h) return 0;

    const SDL_PixelFormat *format = surface->format;
    const Uint8 *p = static_cast<const Uint8 *>(surface->pixels) + y * surface->pitch +
                     x * format->BytesPerPixel;
    switch (format->BytesPerPixel) {
    case 1:
        return *p;
    case 2: {
        Uint16 value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    case 3:
        // The byte order of a 24-bit pixel follows its format, not the machine.
        return SDL_MapRGB(surface->format, p[format->Rshift / 8], p[format->Gshift / 8],
                          p[format->Bshift / 8]);
    case 4: {
        Uint32 value;
        std::memcpy(&value, p, sizeof value);
        return value;
    }
    default:
        return 0xFFFFFFFF;
    }
}

void PutPixel(SDL_Surface *surface, int x, int y, Uint32 pixel) {
    if (x < 0 || x >= surface->w || y < 0 || y >= surface->h) return;

    const int size = surface->format->BytesPerPixel;
    Uint8 *p = static_cast<Uint8 *>(surface->pixels) + y * surface->pitch + x * size;
    switch (size) {
    case 1:
        *p = static_cast<Uint8>(pixel);
        break;
    case 2: {
        const Uint16 value = static_cast<Uint16>(pixel);
        std::memcpy(p, &value, sizeof value);
        break;
    }
    case 3:
        p[0] = static_cast<Uint8>(pixel);
        p[1] = static_cast<Uint8>(pixel >> 8);
        p[2] = static_cast<Uint8>(pixel >> 16);
        break;
    case 4:
        std::memcpy(p, &pixel, sizeof pixel);
        break;
    default:
        break;
    }
}

// --- Loading and the current font ---

void ScanMarkerRow(const Uint32 *row, int width, int height, SDL_Rect glyphs[256]) {
    int code = 33;
    // Column 0 is the marker itself, and a run starting in the last column has no room for a
    // picture, so only columns before the last one can start a glyph.
    for (int x = 0; x < width - 1 && code <= 255;) {
        if (row[x] == row[0]) {
            x++;
            continue;
        }
        const int start = x;
        while (x < width && row[x] != row[0])
            x++;
        // h reaches one row below the picture; blitting clips it to the image.
        glyphs[code++] = {static_cast<Sint16>(start), 1, static_cast<Uint16>(x - start),
                          static_cast<Uint16>(height)};
    }
    glyphs[32] = {0, 0, glyphs[33].w, static_cast<Uint16>(height)};
}

void InitFont(Font *font) {
    if (!font->Image) {
        std::fputs("GlyphFont: The font has not been loaded!\n", stderr);
        std::exit(1);
    }
    SDL_Surface *image = font->Image;
    const bool locked = LockIfNeeded(image);
    std::vector<Uint32> row(image->w);
    for (int x = 0; x < image->w; x++)
        row[x] = GetPixel(image, x, 0);
    ScanMarkerRow(row.data(), image->w, image->h, font->Glyphs);
    // The bottom-left pixel, not the marker, names the transparent colour.
    Uint32 key = GetPixel(image, 0, image->h - 1);
    // An image with an alpha channel is drawn by its alpha, and SDL 1.2 over a recent SDL 2
    // (Debian 13's) ignores a colour key there: the key's pixels become fully transparent in
    // the alpha channel as well, so that they are never drawn on any release.
    const Uint32 alpha = image->format->Amask;
    if (alpha && (key & alpha)) {
        for (int y = 0; y < image->h; y++)
            for (int x = 0; x < image->w; x++)
                if (GetPixel(image, x, y) == key) PutPixel(image, x, y, key & ~alpha);
        key &= ~alpha;
    }
    UnlockIfLocked(image, locked);
    font->Height = image->h;
    SDL_SetColorKey(image, SDL_SRCCOLORKEY, key);
}

// The font takes the image over and becomes the current font.
static Font *AdoptImage(Font *font, SDL_Surface *image) {
    font->Image = image;
    std::fill(std::begin(font->Glyphs), std::end(font->Glyphs), SDL_Rect{0, 0, 0, 0});
    InitFont(font);
    SetCurrentFont(font);
    return font;
}

Font *LoadFont(const char *file) {
    if (!file) return nullptr;
    Font *font = new (std::nothrow) Font();
    if (!font) return nullptr;
    SDL_Surface *image = IMG_Load(file);
    if (!image) {
        delete font;
        return nullptr;
    }
    return AdoptImage(font, image);
}

Font *LoadFontFromSurface(SDL_Surface *surface) {
    if (!surface) return nullptr;
    Font *font = new (std::nothrow) Font();
    if (!font) return nullptr;
    return AdoptImage(font, surface);
}

void FreeFont(Font *font) {
    SDL_FreeSurface(font->Image);
    delete font;
}

void SetCurrentFont(Font *font) {
    CurrentFont = font;
}

Font *GetCurrentFont() {
    return CurrentFont;
}

int FontHeight(Font *font) {
    return font->Height;
}

void SetFontHeight(Font *font, int height) {
    font->Height = height;
}

static SDL_Rect *GlyphRect(Font *font, int code) {
    return code >= 0 && code <= 255 ? &font->Glyphs[code] : &NoGlyph;
}

int CharWidth(Font *font, int code) {
    return GlyphRect(font, code)->w;
}

// --- Recolouring ---

// Scales each channel of every non-key pixel of the source into the copy. Columns outer, rows
// inner.
static void ScaleColours(SDL_Surface *source, SDL_Surface *copy, Uint32 key, Uint8 red, Uint8 green,
                         Uint8 blue) {
    for (int x = 0; x < source->w; x++) {
        for (int y = 0; y < source->h; y++) {
            const Uint32 pixel = GetPixel(source, x, y);
            if (pixel == key) continue;
            Uint8 r, g, b;
            SDL_GetRGB(pixel, copy->format, &r, &g, &b);
            PutPixel(copy, x, y,
                     SDL_MapRGB(copy->format, r * red / 255, g * green / 255, b * blue / 255));
        }
    }
}

Font *SetFontColor(Font *font, Uint8 red, Uint8 green, Uint8 blue) {
    Font *recoloured = new (std::nothrow) Font();
    if (!recoloured) return nullptr;
    recoloured->Height = font->Height;
    std::copy(std::begin(font->Glyphs), std::end(font->Glyphs), recoloured->Glyphs);

    SDL_Surface *source = font->Image;
    // A font that has no image to copy gives one that measures like it and draws nothing.
    SDL_Surface *copy =
        source ? SDL_ConvertSurface(source, source->format, source->flags) : nullptr;
    if (copy) {
        const bool copy_locked = LockIfNeeded(copy);
        const bool source_locked = LockIfNeeded(source);
        // The key comes from the source, whose pixels it is compared with: converting a surface
        // with an alpha channel and a colour key clears the alpha of the copy's key pixels, so
        // the copy's bottom-left pixel would no longer match the source's transparent ones.
        const Uint32 key = GetPixel(source, 0, source->h - 1);
        std::puts("looking...");
        ScaleColours(source, copy, key, red, green, blue);
        std::puts("unlooking...");
        UnlockIfLocked(copy, copy_locked);
        UnlockIfLocked(source, source_locked);
        SDL_SetColorKey(copy, SDL_SRCCOLORKEY, key);
    }
    recoloured->Image = copy;
    return recoloured;
}

// --- Drawing and measuring ---

int PutCharFont(SDL_Surface *surface, Font *font, int x, int y, int code) {
    SDL_Rect dest = {static_cast<Sint16>(x), static_cast<Sint16>(y),
                     static_cast<Uint16>(CharWidth(font, 32)), 0};
    // The blit writes back the part it drew, so a glyph cut by the clip rectangle advances the
    // pen only by what shows; a refused blit leaves the space's width.
    if (code != 32) SDL_UpperBlit(font->Image, GlyphRect(font, code), surface, &dest);
    return dest.w;
}

// Draws the bytes from begin up to end, each at the pen that the previous one left.
static void PutSpanFont(SDL_Surface *surface, Font *font, int x, int y, const char *begin,
                        const char *end) {
    for (const char *p = begin; p != end; p++)
        x += PutCharFont(surface, font, x, y, static_cast<unsigned char>(*p));
}

static int SpanWidthFont(Font *font, const char *begin, const char *end) {
    int width = 0;
    for (const char *p = begin; p != end; p++)
        width += CharWidth(font, static_cast<unsigned char>(*p));
    return width;
}

void PutStringFont(SDL_Surface *surface, Font *font, int x, int y, const char *text) {
    PutSpanFont(surface, font, x, y, text, text + std::strlen(text));
}

int TextWidthFont(Font *font, const char *text) {
    return SpanWidthFont(font, text, text + std::strlen(text));
}

void LeftPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text) {
    PutStringFont(surface, font, 0, y, text);
}

void CenteredPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text) {
    PutStringFont(surface, font, surface->w / 2 - TextWidthFont(font, text) / 2, y, text);
}

void RightPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text) {
    PutStringFont(surface, font, surface->w - TextWidthFont(font, text) - 1, y, text);
}

int CountSpaces(const char *text) {
    int count = 0;
    for (const char *space = std::strchr(text, ' '); space; space = std::strchr(space + 1, ' '))
        count++;
    return count;
}

void JustifiedPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text) {
    const int spare = (surface->w - 1) - TextWidthFont(font, text);
    if (!std::strchr(text, ' ') || spare <= 0) {
        PutStringFont(surface, font, 0, y, text);
        return;
    }
    const int gaps = CountSpaces(text);
    int extra = spare % gaps;
    const int each = (spare - extra) / gaps;
    int pen = 0;
    const char *word = text;
    for (int gap = 0; gap < gaps; gap++) {
        const char *space = std::strchr(word, ' ');
        PutSpanFont(surface, font, pen, y, word, space);
        pen += SpanWidthFont(font, word, space) + each + CharWidth(font, 32);
        // Admitting extra = 0 widens one gap more than the remainder asks for; with the - 1 in
        // spare that makes the last word end exactly at the surface's right edge.
        if (extra >= 0) {
            pen++;
            extra--;
        }
        word = space + 1;
    }
    PutStringFont(surface, font, pen, y, word);
}

// --- The current font ---

int PutChar(SDL_Surface *surface, int x, int y, int code) {
    return PutCharFont(surface, CurrentFont, x, y, code);
}

void PutString(SDL_Surface *surface, int x, int y, const char *text) {
    PutStringFont(surface, CurrentFont, x, y, text);
}

int TextWidth(const char *text) {
    return TextWidthFont(CurrentFont, text);
}

void LeftPutString(SDL_Surface *surface, int y, const char *text) {
    LeftPutStringFont(surface, CurrentFont, y, text);
}

void CenteredPutString(SDL_Surface *surface, int y, const char *text) {
    CenteredPutStringFont(surface, CurrentFont, y, text);
}

void RightPutString(SDL_Surface *surface, int y, const char *text) {
    RightPutStringFont(surface, CurrentFont, y, text);
}

void JustifiedPutString(SDL_Surface *surface, int y, const char *text) {
    JustifiedPutStringFont(surface, CurrentFont, y, text);
}

// --- Formatted text ---

static void FormatPrintBuffer(const char *format, va_list values) {
    std::vsnprintf(PrintBuffer, sizeof PrintBuffer, format, values);
    PrintBuffer[sizeof PrintBuffer - 1] = 0;
}

// The one body of every Print operation: the arguments after format are formatted into
// PrintBuffer, which the matching Put operation then draws with the arguments given.
#define PRINT_THEN(put, ...)                                                                       \
    do {                                                                                           \
        va_list values;                                                                            \
        va_start(values, format);                                                                  \
        FormatPrintBuffer(format, values);                                                         \
        va_end(values);                                                                            \
        put(__VA_ARGS__, PrintBuffer);                                                             \
    } while (0)

void PrintString(SDL_Surface *surface, int x, int y, const char *format, ...) {
    PRINT_THEN(PutStringFont, surface, CurrentFont, x, y);
}

void PrintStringFont(SDL_Surface *surface, Font *font, int x, int y, const char *format, ...) {
    PRINT_THEN(PutStringFont, surface, font, x, y);
}

void LeftPrintString(SDL_Surface *surface, int y, const char *format, ...) {
    PRINT_THEN(LeftPutString, surface, y);
}

void LeftPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...) {
    PRINT_THEN(LeftPutStringFont, surface, font, y);
}

void CenteredPrintString(SDL_Surface *surface, int y, const char *format, ...) {
    PRINT_THEN(CenteredPutString, surface, y);
}

void CenteredPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...) {
    PRINT_THEN(CenteredPutStringFont, surface, font, y);
}

void RightPrintString(SDL_Surface *surface, int y, const char *format, ...) {
    PRINT_THEN(RightPutString, surface, y);
}

void RightPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...) {
    PRINT_THEN(RightPutStringFont, surface, font, y);
}

void JustifiedPrintString(SDL_Surface *surface, int y, const char *format, ...) {
    PRINT_THEN(JustifiedPutString, surface, y);
}

void JustifiedPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...) {
    PRINT_THEN(JustifiedPutStringFont, surface, font, y);
}
