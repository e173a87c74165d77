// SPDX-License-Identifier: Zlib
// GlyphFont: bitmap fonts for SDL 1.2 surfaces.
//
// A font is one image. Its top row (the marker row) starts with the marker colour at (0, 0);
// every maximal run of other colours in that row is one glyph, and the runs take the codes 33,
// 34, ... from left to right (at most 223 runs, codes 33 to 255). Rows 1 to h - 1 hold the
// pictures. The bottom-left pixel gives the transparent colour. The space (32) is never drawn
// and advances by the width of code 33. Codes without a glyph have width 0.
//
// Texts are zero-terminated byte strings; every byte, 128 to 255 included, selects its own
// glyph, and a byte without a glyph (any code above the last run, and 0 to 31) measures 0 and
// draws nothing. Every operation has a form that takes the font (name ends in "Font") and one
// that uses the current font, which must then be set. All positions and widths are in pixels;
// positions reach SDL through 16-bit rectangle fields, so only -32768 to 32767 is meaningful.
// Fonts and the Print buffer are for one thread only.
#pragma once

#include <SDL.h>

struct Font {
    int Height;           // line height in pixels: the image height, marker row included
    SDL_Surface *Image;   // the font image, owned by the font; none for a failed recolour
    SDL_Rect Glyphs[256]; // source rectangle of each code; w is also its advance
};

// --- Loading and the current font ---

// Scans the marker row of font->Image into Glyphs (codes 32 to 255; other entries are left as
// they are), sets Height to the image height and the bottom-left pixel's value as the image's
// colour key. A font without an image is a fatal error: prints "GlyphFont: The font has not
// been loaded!" on standard error and exits with status 1.
void InitFont(Font *font);
// Loads an image with IMG_Load (any format it reads) into a new font and makes it the current
// font. Returns none, prints nothing and leaves the current font for no file name, no memory or
// an unreadable image. The caller owns the font and releases it with FreeFont.
Font *LoadFont(const char *file);
// As LoadFont, for a surface the caller has; the font then owns it and sets its colour key.
// None for no surface or no memory, and the surface then stays the caller's, unchanged.
Font *LoadFontFromSurface(SDL_Surface *surface);
// Releases the image and the record of a font this module made. Does not change the current
// font: freeing the current one leaves it dangling until SetCurrentFont.
void FreeFont(Font *font);
// Any font, or none; every form without a font argument draws and measures with it.
void SetCurrentFont(Font *font);
// None until a load succeeds or SetCurrentFont is called.
Font *GetCurrentFont();
// The line height in pixels: the image height after loading, or what SetFontHeight stored. It
// does not change how text is drawn.
int FontHeight(Font *font);
void SetFontHeight(Font *font, int height);
// Advance width in pixels of a code: 0 for a code without a glyph, including any code outside
// 0 to 255; the space is as wide as code 33.
int CharWidth(Font *font, int code);

// --- Recolouring ---

// A new font, owned by the caller, whose pixels have each channel scaled to
// channel * factor / 255, truncated (255 keeps a channel, 0 turns it off; factors are taken
// modulo 256). Pixels of the transparent colour stay, and the copy keeps the same colour key.
// Prints "looking..." and "unlooking..." on standard output while it works. The source is left
// as it was and the new font is not made current. Returns none only when no record can be
// allocated. A source without an image, or one whose image cannot be copied, gives a font with
// no image that measures like the source, draws nothing and prints nothing.
Font *SetFontColor(Font *font, Uint8 red, Uint8 green, Uint8 blue);

// --- Drawing and measuring ---
// x, y: surface pixels where the top-left corner of the first glyph's drawn rows lands; a glyph
// shows the image's rows 1 to h - 1, one row fewer than FontHeight. Pixels outside the
// surface's clip rectangle are cut off, so a text wider than the surface is simply cut at its
// edges. A font without an image draws nothing. The target must not be locked: a locked target
// gets nothing drawn.

// Draws one code and returns the pen advance, never negative: the width actually drawn after
// clipping (the visible part of a glyph cut at the left or right edge, 0 for a glyph wholly
// outside or without a picture), and the space's width for a space, drawn or not, and for
// every code when the font has no image or the target is locked.
int PutCharFont(SDL_Surface *surface, Font *font, int x, int y, int code);
// Draws each byte at the pen the previous one's advance left: the glyph after one cut at the
// left edge starts at x plus the visible part only. An empty text draws nothing.
void PutStringFont(SDL_Surface *surface, Font *font, int x, int y, const char *text);
// Sum of the CharWidth of every byte; 0 for an empty text. Independent of any surface or
// clipping.
int TextWidthFont(Font *font, const char *text);
// Alignment across the whole surface width W (not its clip rectangle), with T the text's width
// and halves truncated: left at x 0, centred at W / 2 - T / 2, right at W - T - 1 (so the last
// column stays free). Justified spreads the words over the spaces so that the line ends at
// column W - 1, the first gaps one pixel wider than the others: a leading space leaves the first
// word one gap in, a trailing space ends the line short of the edge, two spaces make two gaps.
// A text without spaces, or one at least W - 1 wide, is drawn left-aligned. Texts wider than
// the surface are cut at its edges.
void LeftPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);
void CenteredPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);
void RightPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);
void JustifiedPutStringFont(SDL_Surface *surface, Font *font, int y, const char *text);

// The same with the current font, which must be set; each returns what its Font form returns.
int PutChar(SDL_Surface *surface, int x, int y, int code);
void PutString(SDL_Surface *surface, int x, int y, const char *text);
int TextWidth(const char *text);
void LeftPutString(SDL_Surface *surface, int y, const char *text);
void CenteredPutString(SDL_Surface *surface, int y, const char *text);
void RightPutString(SDL_Surface *surface, int y, const char *text);
void JustifiedPutString(SDL_Surface *surface, int y, const char *text);

// printf-style forms: the text is formatted into one shared 1024-byte buffer (a longer text is
// cut to its first 1023 bytes) and drawn by the matching Put operation. Not reentrant.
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
