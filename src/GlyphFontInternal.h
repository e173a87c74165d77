// SPDX-License-Identifier: Zlib
// GlyphFont's private helpers, shared with its tests; the game itself never calls them.
#pragma once

#include <SDL.h>

// Scans a marker row of raw pixel values (width values, width >= 0) into the glyph rectangles:
// the value at column 0 is the marker colour, every maximal run of other values is one glyph,
// and the runs take codes 33 to 255 from left to right (later runs are ignored). A run that
// begins in the last column is not a glyph. Each glyph gets x = its first column, y = 1, w = its
// length, h = height; the space (32) gets x 0, y 0, the width of code 33 and h = height. No
// other entry is written.
void ScanMarkerRow(const Uint32 *row, int width, int height, SDL_Rect glyphs[256]);

// The raw pixel value at (x, y), for surfaces of 1 to 4 bytes per pixel (0xFFFFFFFF for any
// other size). A 3-byte pixel is read through the format's shift fields. An x outside the
// surface prints "x too small in GetPixel!" or "x too big in GetPixel!" on standard output and
// gives 0; a y outside gives 0 silently. Nothing outside the pixel memory is read. The caller
// holds the lock when the surface must be locked.
Uint32 GetPixel(SDL_Surface *surface, int x, int y);

// Writes a raw pixel value at (x, y); a 3-byte pixel takes bits 0-7, 8-15 and 16-23 in its bytes
// 0, 1 and 2. A point outside the surface, or a pixel size above 4, writes nothing. The caller
// holds the lock when the surface must be locked.
void PutPixel(SDL_Surface *surface, int x, int y, Uint32 pixel);

// The number of space bytes (32) in a zero-terminated text.
int CountSpaces(const char *text);
