// SPDX-License-Identifier: Zlib
// Small font images and target surfaces for the GlyphFont tests, built in memory.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <SDL.h>

#include "GlyphFont.h"
#include "GlyphFontInternal.h"

// Every test surface is 32-bit with these masks, so a raw pixel value reads as 0xRRGGBB.
inline SDL_Surface *NewSurface(int w, int h) {
    return SDL_CreateRGBSurface(SDL_SWSURFACE, w, h, 32, 0xFF0000, 0x00FF00, 0x0000FF, 0);
}

const Uint32 Marker = 0x808080; // the marker row's separator colour
const Uint32 Key = 0x000000;    // transparent: the bottom-left pixel of every font image
const Uint32 Paper = 0x202020;  // a target surface before anything is drawn

// A glyph pixel names its code in red and its column within the glyph in green; blue is always
// 0xFF, so no glyph pixel equals the marker, the key or the paper.
inline Uint32 Ink(int code, int column) {
    return Uint32(code) << 16 | Uint32(column) << 8 | 0xFF;
}

// A font image of the given height whose glyphs for codes 33, 34, ... have the given widths,
// each run followed by one marker column. Glyph columns are inked in every row; marker columns
// below row 0 are transparent.
inline SDL_Surface *FontImage(const std::vector<int> &widths, int height) {
    int w = 1;
    for (int width : widths)
        w += width + 1;
    SDL_Surface *image = NewSurface(w, height);
    SDL_FillRect(image, nullptr, Key);
    int x = 0;
    PutPixel(image, x++, 0, Marker);
    for (size_t i = 0; i < widths.size(); i++) {
        for (int column = 0; column < widths[i]; column++, x++)
            for (int y = 0; y < height; y++)
                PutPixel(image, x, y, Ink(33 + int(i), column));
        PutPixel(image, x++, 0, Marker);
    }
    return image;
}

// Widths for codes 33 up to the last code given; codes not named are 1 pixel wide.
inline std::vector<int> Widths(std::initializer_list<std::pair<int, int>> code_widths) {
    int last = 33;
    for (const auto &cw : code_widths)
        last = std::max(last, cw.first);
    std::vector<int> widths(last - 32, 1);
    for (const auto &cw : code_widths)
        widths[cw.first - 33] = cw.second;
    return widths;
}

inline SDL_Surface *PaperSurface(int w, int h) {
    SDL_Surface *surface = NewSurface(w, h);
    SDL_FillRect(surface, nullptr, Paper);
    return surface;
}

// Row y of a target as text: '.' for paper, the code's character for a glyph pixel, '?' for
// anything else.
inline std::string RowText(SDL_Surface *surface, int y) {
    std::string text;
    for (int x = 0; x < surface->w; x++) {
        const Uint32 pixel = GetPixel(surface, x, y);
        if (pixel == Paper)
            text += '.';
        else if ((pixel & 0xFF) == 0xFF)
            text += char(pixel >> 16);
        else
            text += '?';
    }
    return text;
}

// A row of text from runs of one character, e.g. Repeat('a', 10) + Repeat('.', 80).
inline std::string Repeat(char c, int n) {
    return std::string(std::max(n, 0), c);
}
