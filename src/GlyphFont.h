// GlyphFont: bitmap fonts for SDL 1.2 surfaces.
//
// A font is one image. Its top row (the marker row) starts with the marker colour at (0, 0);
// every maximal run of other colours in that row is one glyph, and the runs take the codes 33,
// 34, ... from left to right (at most 223 runs, codes 33 to 255). Rows 1 to h - 1 hold the
// pictures. The bottom-left pixel gives the transparent colour. The space (32) is never drawn
// and advances by the width of code 33. Codes without a glyph have width 0.
//
// Texts are zero-terminated byte strings; every byte, 128 to 255 included, selects its own
// glyph. Every operation has a form that takes the font (name ends in "Font") and one that uses
// the current font, which must then be set.
#pragma once

#include <SDL.h>

struct Font {
    int Height;              // line height in pixels: the image height, marker row included
    SDL_Surface *Image;      // the font image, owned by the font; none for a failed recolour
    SDL_Rect Glyphs[256];    // source rectangle of each code; w is also its advance
};

// --- Loading and the current font ---

// Scans the marker row of font->Image into Glyphs, sets Height and the image's colour key.
// A font without an image is a fatal error: prints "GlyphFont: The font has not been loaded!"
// on standard error and exits with status 1.
void InitFont(Font *font);
// Loads an image with IMG_Load and makes it the current font. Returns none (and prints
// nothing) for no file name, no memory or an unreadable image.
Font *LoadFont(const char *file);
// As LoadFont, for a surface the caller has; the font then owns it. None for no surface.
Font *LoadFontFromSurface(SDL_Surface *surface);
// Releases the image and the record. Does not change the current font.
void FreeFont(Font *font);
void SetCurrentFont(Font *font);
Font *GetCurrentFont();
int FontHeight(Font *font);
void SetFontHeight(Font *font, int height);
// Advance width of a code 0 to 255.
int CharWidth(Font *font, int code);

// --- Recolouring ---

// A new font whose glyph pixels have each channel scaled by factor / 255 (factors are taken
// modulo 256); transparent pixels stay. Prints "looking..." and "unlooking..." on standard
// output while it works. The source is left as it was and the new font is not made current.
// Returns none only when no record can be allocated; if the image cannot be copied the font
// has no image, measures like the source and draws nothing.
Font *SetFontColor(Font *font, Uint8 red, Uint8 green, Uint8 blue);

// --- Drawing and measuring ---
// x, y: where the top-left corner of the first glyph's drawn rows lands. Pixels outside the
// surface's clip rectangle are cut off.

// Draws one code (0 to 255) and returns the pen advance: the width actually drawn after
// clipping (0 for a glyph wholly outside), the space's width for a space, and the space's
// width for every code when the font has no image.
int PutCharFont(SDL_Surface *surface, Font *font, int x, int y, int code);
void PutStringFont(SDL_Surface *surface, Font *font, int x, int y, const char *text);
// Sum of the advance widths; 0 for an empty text. Independent of any surface.
int TextWidthFont(Font *font, const char *text);
// Alignment across the whole surface width W: left at 0, centred at W/2 - T/2, right at
// W - T - 1. Justified spreads the words so the line ends at column W - 1; a text without
// spaces, or one too wide for that, is drawn left-aligned.
void LeftPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);
void CenteredPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);
void RightPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);
void JustifiedPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);

int PutChar(SDL_Surface *surface, int x, int y, int code);
void PutString(SDL_Surface *surface, int x, int y, const char *text);
int TextWidth(const char *text);
void LeftPutString(SDL_Surface *surface, int y, const char *text);
void CenteredPutString(SDL_Surface *surface, int y, const char *text);
void RightPutString(SDL_Surface *surface, int y, const char *text);
void JustifiedPutString(SDL_Surface *surface, int y, const char *text);

// printf-style forms: the text is formatted into one shared 1024-byte buffer (cut to 1023
// bytes) and drawn by the matching Put operation. Not reentrant.
void PrintString(SDL_Surface *surface, int x, int y, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void PrintStringFont(SDL_Surface *surface, Font *font, int x, int y, const char *format, ...)
    __attribute__((format(printf, 5, 6)));
void LeftPrintString(SDL_Surface *surface, int y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void LeftPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void CenteredPrintString(SDL_Surface *surface, int y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void CenteredPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void RightPrintString(SDL_Surface *surface, int y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void RightPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
void JustifiedPrintString(SDL_Surface *surface, int y, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
void JustifiedPrintStringFont(SDL_Surface *surface, Font *font, int y, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
