// SPDX-License-Identifier: Zlib
// Makes every image, font image and sound of the game from code, so the data files can be
// rebuilt byte for byte: gen_assets <output folder> writes Graphics/, Sound/, the desktop
// icons' packaging/icons/ and the web app's web/icons/ below it.
//
// No libraries: the BMP, PNG and WAV bytes are written here. Nothing depends on the clock and
// the only noise comes from a fixed-seed generator, so a second run gives the same files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// --- Pictures ---

struct Rgb {
    int r, g, b;
};

// Exact black is the colour key of the sprites and the fonts: it marks transparent pixels and
// nothing else.
const Rgb KEY = {0, 0, 0};

struct Image {
    int w, h;
    std::vector<Rgb> px;
    Image(int width, int height, Rgb fill = KEY) : w(width), h(height), px(width * height, fill) {}
    Rgb &at(int x, int y) { return px[y * w + x]; }
    const Rgb &at(int x, int y) const { return px[y * w + x]; }
};

int clamp255(double v) {
    return v < 0 ? 0 : v > 255 ? 255 : static_cast<int>(std::lround(v));
}

// A visible colour never rounds to the key.
Rgb visible(double r, double g, double b) {
    Rgb c = {clamp255(r), clamp255(g), clamp255(b)};
    if (c.r == 0 && c.g == 0 && c.b == 0) c = {1, 1, 1};
    return c;
}

Rgb scaled(Rgb c, double k) {
    return visible(c.r * k, c.g * k, c.b * k);
}

Rgb mix(Rgb a, Rgb b, double t) {
    return visible(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}

Image crop(const Image &src, int x0, int y0, int w, int h) {
    Image out(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            out.at(x, y) = src.at(x0 + x, y0 + y);
    return out;
}

// --- File formats ---

using Bytes = std::vector<uint8_t>;

void put16(Bytes &b, uint32_t v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void put32(Bytes &b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}
void put32be(Bytes &b, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        b.push_back((v >> shift) & 0xFF);
}

void write_file(const std::filesystem::path &path, const Bytes &bytes) {
    FILE *f = fopen(path.string().c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
        fprintf(stderr, "gen_assets: cannot write %s\n", path.string().c_str());
        exit(1);
    }
}

// 32-bit BMP in the display's own layout: red, green and blue masks 0xFF0000, 0xFF00, 0xFF
// and an alpha mask of 0 in a 56-byte header. A plain 32-bit BMP would load with an alpha
// channel and blend; this one loads opaque and blits without conversion.
Bytes bmp_bytes(const Image &img) {
    const uint32_t header = 14 + 56, data = img.w * img.h * 4;
    Bytes b;
    b.push_back('B');
    b.push_back('M');
    put32(b, header + data);
    put32(b, 0);
    put32(b, header);
    put32(b, 56);
    put32(b, img.w);
    put32(b, img.h); // positive: rows stored bottom-up
    put16(b, 1);
    put16(b, 32);
    put32(b, 3); // BI_BITFIELDS
    put32(b, data);
    put32(b, 2835); // 72 dpi
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    put32(b, 0xFF0000);
    put32(b, 0xFF00);
    put32(b, 0xFF);
    put32(b, 0);
    for (int y = img.h - 1; y >= 0; y--)
        for (int x = 0; x < img.w; x++) {
            const Rgb &c = img.at(x, y);
            put32(b, (c.r << 16) | (c.g << 8) | c.b);
        }
    return b;
}

uint32_t crc32(const uint8_t *p, size_t n) {
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; i++) {
        c ^= p[i];
        for (int k = 0; k < 8; k++)
            c = (c >> 1) ^ (0xEDB88320 & (0 - (c & 1)));
    }
    return ~c;
}

uint32_t adler32(const Bytes &data) {
    uint32_t a = 1, b = 0;
    for (uint8_t v : data) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

void png_chunk(Bytes &out, const char *type, const Bytes &data) {
    put32be(out, data.size());
    Bytes body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    put32be(out, crc32(body.data(), body.size()));
}

// 8-bit PNG of RGB (3 channels) or RGB and alpha (4 channels) samples, row after row, its image
// data in stored (uncompressed) deflate blocks.
Bytes png_bytes(int w, int h, int channels, const Bytes &samples) {
    Bytes raw;
    for (int y = 0; y < h; y++) {
        raw.push_back(0); // filter: none
        raw.insert(raw.end(), samples.begin() + y * w * channels,
                   samples.begin() + (y + 1) * w * channels);
    }
    Bytes z = {0x78, 0x01};
    const size_t block = 65535;
    for (size_t pos = 0; pos < raw.size(); pos += block) {
        const size_t n = std::min(block, raw.size() - pos);
        z.push_back(pos + n == raw.size() ? 1 : 0);
        put16(z, n);
        put16(z, ~n & 0xFFFF);
        z.insert(z.end(), raw.begin() + pos, raw.begin() + pos + n);
    }
    put32be(z, adler32(raw));

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes ihdr;
    put32be(ihdr, w);
    put32be(ihdr, h);
    const uint8_t colour_type = channels == 4 ? 6 : 2;  // RGBA or RGB
    ihdr.insert(ihdr.end(), {8, colour_type, 0, 0, 0}); // 8 bits, deflate, no filter, no interlace
    png_chunk(out, "IHDR", ihdr);
    png_chunk(out, "IDAT", z);
    png_chunk(out, "IEND", {});
    return out;
}

// An opaque RGB PNG: the key stays black, as the game wants it.
Bytes png_bytes(const Image &img) {
    Bytes samples;
    for (const Rgb &c : img.px)
        samples.insert(samples.end(), {uint8_t(c.r), uint8_t(c.g), uint8_t(c.b)});
    return png_bytes(img.w, img.h, 3, samples);
}

// --- The play field ---

const int W = 640, H = 480;
const int TOP_WALL = 11;     // rows 0 to 10: balls turn when their top is above row 11
const int BOTTOM_WALL = 469; // rows 469 to 479: a 10-pixel ball turns below row 459
const int GOAL = 15;         // width of the zone behind each side paddle

const Rgb FIELD_DARK = {9, 22, 34};
const Rgb FIELD_LIGHT = {20, 44, 60};
const Rgb MARKING = {58, 96, 120};
const Rgb WALL = {42, 68, 92};
const Rgb WALL_EDGE = {130, 196, 226};

// A wall made of panels; depth counts the rows from the edge that faces the field (0) outward.
Rgb wall_pixel(int x, int depth) {
    if (depth == 0) return WALL_EDGE;
    if (depth == 1) return mix(WALL, WALL_EDGE, 0.4);
    const Rgb panel = mix(WALL, WALL_EDGE, 0.12 - 0.012 * depth);
    const int seam = x % 64;
    if (depth < 10 && seam == 0) return scaled(panel, 0.6);
    if (depth < 10 && seam == 1) return mix(panel, WALL_EDGE, 0.15);
    return panel;
}

// One picture of the whole field: back1 is all of it, and the opaque pieces drawn over it are
// cut from it, so they join without seams.
Image compose_field() {
    Image f(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const double dx = (x - 319.5) / 320, dy = (y - 239.5) / 240;
            const double glow = std::max(0.0, 1 - std::sqrt(dx * dx + dy * dy) / 1.2);
            // Wide, faint bands across the field give it texture without noise.
            const double band = ((x / 40) % 2) ? 0.04 : 0;
            f.at(x, y) = mix(FIELD_DARK, FIELD_LIGHT, glow * glow * 0.9 + band);
        }

    // Goal zones behind the side paddles, a little darker, with a faint line at their edge.
    for (int y = TOP_WALL; y < BOTTOM_WALL; y++)
        for (int x = 0; x < W; x++) {
            if (x < GOAL || x >= W - GOAL) f.at(x, y) = scaled(f.at(x, y), 0.7);
            if (x == GOAL - 1 || x == W - GOAL) f.at(x, y) = mix(f.at(x, y), MARKING, 0.5);
        }

    // Centre circle; the midring piece cut around it is drawn at the same place.
    for (int y = TOP_WALL; y < BOTTOM_WALL; y++)
        for (int x = 0; x < W; x++) {
            const double d = std::hypot(x - 319.5, y - 239.5);
            const double edge = 1.5 - std::fabs(d - 60);
            if (edge > 0) f.at(x, y) = mix(f.at(x, y), MARKING, std::min(1.0, edge));
        }

    // Walls: a bevelled band whose bright inner edge is the line the balls turn at.
    for (int x = 0; x < W; x++) {
        for (int y = 0; y < TOP_WALL; y++)
            f.at(x, y) = wall_pixel(x, TOP_WALL - 1 - y);
        for (int y = BOTTOM_WALL; y < H; y++)
            f.at(x, y) = wall_pixel(x, y - BOTTOM_WALL);
    }
    return f;
}

// The dashed centre line; black is transparent between the dashes.
Image centre_line() {
    Image line(10, H);
    for (int y = TOP_WALL + 4; y < BOTTOM_WALL - 4; y++) {
        if ((y - TOP_WALL - 4) % 20 >= 12) continue;
        for (int x = 3; x <= 6; x++)
            line.at(x, y) = (x == 4) ? mix(MARKING, WALL_EDGE, 0.3) : MARKING;
    }
    return line;
}

// --- Sprites ---

// Whether pixel (x, y) of a w x h rectangle with corners rounded to radius r is inside it.
bool inside_rounded(int x, int y, int w, int h, double r) {
    const double cx = std::min(std::max(x + 0.5, r), w - r);
    const double cy = std::min(std::max(y + 0.5, r), h - r);
    return std::hypot(x + 0.5 - cx, y + 0.5 - cy) <= r;
}

// A rounded bar lit like a cylinder along its length; the corners stay transparent.
Image make_paddle(int w, int h, Rgb colour) {
    Image p(w, h);
    const bool upright = h > w;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            if (!inside_rounded(x, y, w, h, std::min(w, h) * 0.35)) continue;
            const double across = upright ? (x + 0.5) / w : (y + 0.5) / h; // 0..1
            const double shine = std::exp(-std::pow((across - 0.3) / 0.12, 2));
            const double light = 0.62 + 0.38 * std::sin(across * M_PI) + 0.25 * shine;
            p.at(x, y) = scaled(colour, light);
        }
    return p;
}

// A ball of the given diameter lit from the top left, with a small highlight.
Image make_ball(int size, Rgb colour) {
    Image b(size, size);
    const double radius = size / 2.0;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const double dx = (x + 0.5 - radius) / radius, dy = (y + 0.5 - radius) / radius;
            const double d = std::hypot(dx, dy);
            if (d > 1) continue;
            const double spot = std::hypot(dx + 0.3, dy + 0.3);
            b.at(x, y) =
                spot < 0.32 ? mix(colour, {255, 255, 255}, 0.7) : scaled(colour, 1.12 - 0.3 * d);
        }
    return b;
}

// The bullet-time trail mark: a hollow ring where the ball was. It is drawn 6 pixels above the
// ball's top, so the ring sits in rows 6 to 15.
Image make_ring() {
    Image r(10, 16);
    for (int y = 0; y < 10; y++)
        for (int x = 0; x < 10; x++) {
            const double d = std::hypot(x + 0.5 - 5, y + 0.5 - 5);
            if (d <= 5 && d >= 3.3) r.at(x, y + 6) = {110, 190, 235};
        }
    return r;
}

// Copies the visible (non-key) pixels of a sprite onto a picture.
void paste(Image &dst, const Image &sprite, int x0, int y0) {
    for (int y = 0; y < sprite.h; y++)
        for (int x = 0; x < sprite.w; x++) {
            const Rgb &c = sprite.at(x, y);
            if (c.r || c.g || c.b) dst.at(x0 + x, y0 + y) = c;
        }
}

const Rgb PLAYER = {90, 220, 255};
// The left paddle: the opponent at the Regular levels, the player's partner in 2 vs 2.
const Rgb OPPONENT = {255, 128, 72};
// The top and bottom paddles of 2 vs 2, the side against the player and the partner: green,
// far from both the partner's orange and the player's cyan.
const Rgb RIVALS = {120, 230, 90};
const Rgb BALL0 = {255, 206, 60};
const Rgb BALL1 = {255, 96, 200};

// The icon: a paddle and a ball on a dark tile, on a grid of 32 x 32 cells of unit x unit
// pixels; black around the tile is transparent. At a unit of 1 it is the window icon.
Image make_icon(int unit) {
    const int size = 32 * unit;
    Image icon(size, size);
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++)
            if (inside_rounded(x, y, size, size, 6.0 * unit))
                icon.at(x, y) = mix(FIELD_DARK, FIELD_LIGHT, 0.3 + y / (40.0 * unit));
    for (int x = 3 * unit; x < 29 * unit; x++)
        for (int t = 0; t < unit; t++)
            icon.at(x, 3 * unit + t) = icon.at(x, 28 * unit + t) = WALL_EDGE;
    paste(icon, make_paddle(5 * unit, 16 * unit, PLAYER), 23 * unit, 8 * unit);
    paste(icon, make_ball(10 * unit, BALL0), 8 * unit, 11 * unit);
    return icon;
}

// A desktop icon of size x size pixels (a multiple of 8) as RGBA samples. Menus and software
// centres show it on any background, so the key becomes real transparency, and the edges are
// smoothed: the icon is drawn 4 times larger, and each pixel takes the mean colour of its 16
// samples that are not the key and, as alpha, the share of them that the tile covers.
Bytes desktop_icon(int size) {
    const int k = 4;
    const Image big = make_icon(size * k / 32);
    Bytes samples;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            int r = 0, g = 0, b = 0, covered = 0;
            for (int sy = 0; sy < k; sy++)
                for (int sx = 0; sx < k; sx++) {
                    const Rgb &c = big.at(x * k + sx, y * k + sy);
                    if (!c.r && !c.g && !c.b) continue;
                    r += c.r;
                    g += c.g;
                    b += c.b;
                    covered++;
                }
            const int n = std::max(covered, 1);
            samples.insert(samples.end(),
                           {uint8_t(clamp255(double(r) / n)), uint8_t(clamp255(double(g) / n)),
                            uint8_t(clamp255(double(b) / n)),
                            uint8_t(clamp255(255.0 * covered / (k * k)))});
        }
    return samples;
}

// A web app's maskable icon of size x size pixels (a multiple of 8) as RGBA samples: opaque
// to the edges, since the system cuts its own shape out of it, with the desktop icon in the
// middle five eighths, where every shape a system may cut (a circle of 80 % of the width at
// the least) keeps the whole tile, rounded corners included.
Bytes maskable_icon(int size) {
    const int inner = size * 5 / 8, at = (size - inner) / 2;
    const Bytes tile = desktop_icon(inner);
    Bytes samples;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const Rgb back = mix(FIELD_DARK, FIELD_LIGHT, 0.3 + 0.8 * y / size);
            double c[3] = {double(back.r), double(back.g), double(back.b)};
            const bool in = x >= at && x < at + inner && y >= at && y < at + inner;
            if (in) {
                const uint8_t *t = &tile[4 * ((y - at) * inner + (x - at))];
                for (int i = 0; i < 3; i++)
                    c[i] += (t[i] - c[i]) * t[3] / 255.0;
            }
            samples.insert(samples.end(), {uint8_t(clamp255(c[0])), uint8_t(clamp255(c[1])),
                                           uint8_t(clamp255(c[2])), 255});
        }
    return samples;
}

// --- Fonts ---

const int GLYPH_COUNT = 94, GLYPH_COLS = 5, GLYPH_ROWS = 9;

// A 5-column pixel font, one picture per character from '!' to '~': 7 rows above the baseline
// and 2 below it for descenders, rows separated by blanks.
const char *const GLYPHS[GLYPH_COUNT] = {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#..",             // !
    ".#.#. .#.#. .#.#. ..... ..... ..... .....",             // "
    ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#.",             // #
    "..#.. .#### #.#.. .###. ..#.# ####. ..#..",             // $
    "##... ##..# ...#. ..#.. .#... #..## ...##",             // %
    ".##.. #..#. #.#.. .#... #.#.# #..#. .##.#",             // &
    "..#.. ..#.. .#... ..... ..... ..... .....",             // '
    "...#. ..#.. .#... .#... .#... ..#.. ...#.",             // (
    ".#... ..#.. ...#. ...#. ...#. ..#.. .#...",             // )
    "..... ..#.. #.#.# .###. #.#.# ..#.. .....",             // *
    "..... ..#.. ..#.. ##### ..#.. ..#.. .....",             // +
    "..... ..... ..... ..... ..... .##.. ..#.. .#...",       // ,
    "..... ..... ..... ##### ..... ..... .....",             // -
    "..... ..... ..... ..... ..... .##.. .##..",             // .
    "..... ....# ...#. ..#.. .#... #.... .....",             // /
    ".###. #...# #..## #.#.# ##..# #...# .###.",             // 0
    "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###.",             // 1
    ".###. #...# ....# ...#. ..#.. .#... #####",             // 2
    "##### ...#. ..#.. ...#. ....# #...# .###.",             // 3
    "...#. ..##. .#.#. #..#. ##### ...#. ...#.",             // 4
    "##### #.... ####. ....# ....# #...# .###.",             // 5
    "..##. .#... #.... ####. #...# #...# .###.",             // 6
    "##### ....# ...#. ..#.. .#... .#... .#...",             // 7
    ".###. #...# #...# .###. #...# #...# .###.",             // 8
    ".###. #...# #...# .#### ....# ...#. .##..",             // 9
    "..... .##.. .##.. ..... .##.. .##.. .....",             // :
    "..... .##.. .##.. ..... .##.. ..#.. .#...",             // ;
    "...#. ..#.. .#... #.... .#... ..#.. ...#.",             // <
    "..... ..... ##### ..... ##### ..... .....",             // =
    ".#... ..#.. ...#. ....# ...#. ..#.. .#...",             // >
    ".###. #...# ....# ...#. ..#.. ..... ..#..",             // ?
    ".###. #...# ....# .##.# #.#.# #.#.# .###.",             // @
    ".###. #...# #...# ##### #...# #...# #...#",             // A
    "####. #...# #...# ####. #...# #...# ####.",             // B
    ".###. #...# #.... #.... #.... #...# .###.",             // C
    "###.. #..#. #...# #...# #...# #..#. ###..",             // D
    "##### #.... #.... ####. #.... #.... #####",             // E
    "##### #.... #.... ####. #.... #.... #....",             // F
    ".###. #...# #.... #.### #...# #...# .####",             // G
    "#...# #...# #...# ##### #...# #...# #...#",             // H
    ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",             // I
    "..### ...#. ...#. ...#. ...#. #..#. .##..",             // J
    "#...# #..#. #.#.. ##... #.#.. #..#. #...#",             // K
    "#.... #.... #.... #.... #.... #.... #####",             // L
    "#...# ##.## #.#.# #.#.# #...# #...# #...#",             // M
    "#...# #...# ##..# #.#.# #..## #...# #...#",             // N
    ".###. #...# #...# #...# #...# #...# .###.",             // O
    "####. #...# #...# ####. #.... #.... #....",             // P
    ".###. #...# #...# #...# #.#.# #..#. .##.#",             // Q
    "####. #...# #...# ####. #.#.. #..#. #...#",             // R
    ".#### #.... #.... .###. ....# ....# ####.",             // S
    "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",             // T
    "#...# #...# #...# #...# #...# #...# .###.",             // U
    "#...# #...# #...# #...# #...# .#.#. ..#..",             // V
    "#...# #...# #...# #.#.# #.#.# #.#.# .#.#.",             // W
    "#...# #...# .#.#. ..#.. .#.#. #...# #...#",             // X
    "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#..",             // Y
    "##### ....# ...#. ..#.. .#... #.... #####",             // Z
    ".###. .#... .#... .#... .#... .#... .###.",             // [
    "..... #.... .#... ..#.. ...#. ....# .....",             // backslash
    ".###. ...#. ...#. ...#. ...#. ...#. .###.",             // ]
    "..#.. .#.#. #...# ..... ..... ..... .....",             // ^
    "..... ..... ..... ..... ..... ..... ..... ..... #####", // _
    ".#... ..#.. ...#. ..... ..... ..... .....",             // `
    "..... ..... .###. ....# .#### #...# .####",             // a
    "#.... #.... #.##. ##..# #...# #...# ####.",             // b
    "..... ..... .###. #.... #.... #...# .###.",             // c
    "....# ....# .##.# #..## #...# #...# .####",             // d
    "..... ..... .###. #...# ##### #.... .###.",             // e
    "..##. .#..# .#... ###.. .#... .#... .#...",             // f
    "..... ..... .#### #...# #...# #...# .#### ....# .###.", // g
    "#.... #.... #.##. ##..# #...# #...# #...#",             // h
    "..#.. ..... .##.. ..#.. ..#.. ..#.. .###.",             // i
    "...#. ..... ..##. ...#. ...#. ...#. ...#. #..#. .##..", // j
    "#.... #.... #..#. #.#.. ##... #.#.. #..#.",             // k
    ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###.",             // l
    "..... ..... ##.#. #.#.# #.#.# #.#.# #.#.#",             // m
    "..... ..... #.##. ##..# #...# #...# #...#",             // n
    "..... ..... .###. #...# #...# #...# .###.",             // o
    "..... ..... ####. #...# #...# #...# ####. #.... #....", // p
    "..... ..... .#### #...# #...# #...# .#### ....# ....#", // q
    "..... ..... #.##. ##..# #.... #.... #....",             // r
    "..... ..... .###. #.... .###. ....# ####.",             // s
    ".#... .#... ###.. .#... .#... .#..# ..##.",             // t
    "..... ..... #...# #...# #...# #..## .##.#",             // u
    "..... ..... #...# #...# #...# .#.#. ..#..",             // v
    "..... ..... #...# #...# #.#.# #.#.# .#.#.",             // w
    "..... ..... #...# .#.#. ..#.. .#.#. #...#",             // x
    "..... ..... #...# #...# #...# #...# .#### ....# .###.", // y
    "..... ..... ##### ...#. ..#.. .#... #####",             // z
    "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#.",             // {
    "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#..",             // |
    ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#...",             // }
    "..... ..... .#... #.#.# ...#. ..... .....",             // ~
};

bool glyph_bit(int index, int col, int row) {
    const char *p = GLYPHS[index] + row * (GLYPH_COLS + 1);
    for (const char *q = GLYPHS[index]; q < p; q++)
        if (!*q) return false; // a row past the picture's last one is empty
    return p[col] == '#';
}

// Whether a point of glyph cell (col, row) is inked; u and v run 0 to 1 across and down the
// cell. A blank cell between two cells that touch only at a corner takes the triangle next to
// that corner, so diagonal strokes stay joined and look smooth when scaled up.
bool glyph_ink(int index, int col, int row, double u, double v) {
    auto bit = [&](int c, int r) {
        return c >= 0 && c < GLYPH_COLS && r >= 0 && glyph_bit(index, c, r);
    };
    if (bit(col, row)) return true;
    for (int dx : {-1, 1})
        for (int dy : {-1, 1}) {
            const double du = dx < 0 ? u : 1 - u, dv = dy < 0 ? v : 1 - v;
            if (bit(col + dx, row) && bit(col, row + dy) && !bit(col + dx, row + dy) && du + dv < 1)
                return true;
        }
    return false;
}

// How the font is scaled: each glyph column is col_w[c] pixels wide and each row row_h pixels
// tall; every glyph takes advance pixels (the gap between letters included).
struct FontStyle {
    int col_w[GLYPH_COLS];
    int row_h;
    int advance;
    int left; // blank columns before the picture
};

const Rgb MARKER = {255, 0, 255};
const Rgb INK_TOP = {255, 255, 255};
const Rgb INK_BOTTOM = {196, 222, 255};
const Rgb SHADOW = {22, 34, 62};

// The marker-row font image: column 0 and one column between glyphs carry the marker colour in
// row 0; every other pixel that is not ink or shadow is black, the transparent colour.
Image make_font(const FontStyle &s) {
    const int rows = GLYPH_ROWS * s.row_h + 1; // one more row for the shadow
    Image img(1 + GLYPH_COUNT * (s.advance + 1), rows + 1);
    img.at(0, 0) = MARKER;
    int col_x[GLYPH_COLS + 1] = {0};
    for (int c = 0; c < GLYPH_COLS; c++)
        col_x[c + 1] = col_x[c] + s.col_w[c];
    for (int g = 0; g < GLYPH_COUNT; g++) {
        const int x0 = 1 + g * (s.advance + 1);
        img.at(x0 + s.advance, 0) = MARKER;
        std::vector<bool> on(s.advance * rows, false);
        for (int y = 0; y < GLYPH_ROWS * s.row_h; y++)
            for (int c = 0; c < GLYPH_COLS; c++)
                for (int x = col_x[c]; x < col_x[c + 1]; x++)
                    on[y * s.advance + s.left + x] =
                        glyph_ink(g, c, y / s.row_h, (x - col_x[c] + 0.5) / s.col_w[c],
                                  (y % s.row_h + 0.5) / s.row_h);
        const int cap = 7 * s.row_h;
        for (int y = 0; y < rows; y++)
            for (int x = 0; x < s.advance; x++) {
                Rgb c = KEY;
                if (on[y * s.advance + x])
                    c = mix(INK_TOP, INK_BOTTOM, std::min(1.0, y / double(cap)));
                else if (x > 0 && y > 0 && on[(y - 1) * s.advance + x - 1])
                    c = SHADOW;
                img.at(x0 + x, 1 + y) = c;
            }
    }
    return img;
}

// --- Sounds ---

const int RATE = 44100;

// Stereo 16-bit signed little-endian PCM, the same sample in both channels.
Bytes wav_bytes(const std::vector<double> &mono) {
    const uint32_t data = mono.size() * 4;
    Bytes b = {'R', 'I', 'F', 'F'};
    put32(b, 36 + data);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1); // PCM
    put16(b, 2);
    put32(b, RATE);
    put32(b, RATE * 4);
    put16(b, 4);
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, data);
    for (double v : mono) {
        const int s = static_cast<int>(std::lround(std::max(-1.0, std::min(1.0, v)) * 32767));
        put16(b, s & 0xFFFF);
        put16(b, s & 0xFFFF);
    }
    return b;
}

// One note: a frequency gliding from f0 to f1 over its length, with a short attack and an
// exponential decay, then a release so it starts without a click and dies away instead of
// being cut off. bright adds odd harmonics; noise adds a burst of noise at the start that dies
// away within a few milliseconds, the knock of a hit.
struct Note {
    double start, length, f0, f1, volume, decay, bright, noise;
};

// The release after every note's length: the level falls a further 2 dB every millisecond, so
// it is 60 dB down when the note ends; steady enough to sound like a decay, not a cut.
const double RELEASE_S = 0.030;
const double RELEASE_DB_PER_S = 2000;

std::vector<double> render(const std::vector<Note> &notes) {
    double total = 0;
    for (const Note &n : notes)
        total = std::max(total, n.start + n.length + RELEASE_S);
    // Sample counts are rounded, not truncated: a time such as 0.09 s lands a hair either side
    // of a whole sample depending on the floating-point precision (x87 on 32-bit x86 keeps more
    // of it), and truncation would then make a different sound there.
    std::vector<double> out(static_cast<size_t>(std::lround(total * RATE)) + 1, 0.0);
    for (const Note &n : notes) {
        double phase = 0;
        uint32_t seed = 12345; // a fixed seed: the same noise on every run
        const int first = static_cast<int>(std::lround(n.start * RATE)),
                  count = static_cast<int>(std::lround(n.length * RATE)),
                  released = static_cast<int>(std::lround((n.length + RELEASE_S) * RATE));
        for (int i = 0; i < released; i++) {
            const double t = double(i) / RATE, u = std::min(1.0, double(i) / count);
            const double f = n.f0 + (n.f1 - n.f0) * u;
            phase += 2 * M_PI * f / RATE;
            const double attack = std::min(1.0, t / 0.003);
            const double release =
                std::pow(10, -std::max(0.0, t - n.length) * RELEASE_DB_PER_S / 20);
            const double env = attack * release * std::exp(-t * n.decay);
            seed = seed * 1664525 + 1013904223;
            const double hiss = (seed >> 8) / double(1 << 24) * 2 - 1;
            const double wave = std::sin(phase) +
                                n.bright * (std::sin(3 * phase) / 3 + std::sin(5 * phase) / 5) +
                                n.noise * hiss * std::exp(-t * 400);
            out[first + i] += n.volume * env * wave;
        }
    }
    return out;
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gen_assets <output folder>\n");
        return 1;
    }
    namespace fs = std::filesystem;
    const fs::path gfx = fs::path(argv[1]) / "Graphics", snd = fs::path(argv[1]) / "Sound",
                   icons = fs::path(argv[1]) / "packaging" / "icons",
                   web_icons = fs::path(argv[1]) / "web" / "icons";
    for (const auto &dir : {gfx, snd, icons, web_icons})
        fs::create_directories(dir);

    // The opaque pieces the renderer draws over back1 without a colour key, at their places.
    const struct {
        const char *file;
        int x, y, w, h;
    } pieces[] = {{"back3.bmp", 0, 0, W, TOP_WALL},
                  {"back2.bmp", 0, 467, W, H - 467},
                  {"back4.bmp", W - GOAL, 0, GOAL, H},
                  {"midring.bmp", 252, 173, 136, 134}};
    const Image field = compose_field();
    write_file(gfx / "back1.bmp", bmp_bytes(field));
    for (const auto &piece : pieces)
        write_file(gfx / piece.file, bmp_bytes(crop(field, piece.x, piece.y, piece.w, piece.h)));

    const struct {
        const char *file;
        Image image;
    } sprites[] = {
        {"back5.bmp", centre_line()},
        {"ring.bmp", make_ring()},
        {"ball.bmp", make_ball(10, BALL0)},
        {"ball2.bmp", make_ball(10, BALL1)},
        {"paddle.bmp", make_paddle(10, 50, PLAYER)},
        {"paddleo.bmp", make_paddle(10, 50, OPPONENT)},
        {"paddle2.bmp", make_paddle(50, 10, RIVALS)},
        {"paddle2o.bmp", make_paddle(50, 10, RIVALS)},
        {"paddle5.bmp", make_paddle(50, 10, PLAYER)},
    };
    for (const auto &sprite : sprites)
        write_file(gfx / sprite.file, bmp_bytes(sprite.image));
    write_file(gfx / "tavloicon.png", png_bytes(make_icon(1)));
    // The sizes of the desktop icon theme that menus and software centres look for.
    for (int size : {32, 48, 64, 128, 256})
        write_file(icons / ("tavlo-" + std::to_string(size) + ".png"),
                   png_bytes(size, size, 4, desktop_icon(size)));
    // The sizes a web app's manifest needs to be installed, plain and maskable.
    for (int size : {192, 512}) {
        const std::string n = std::to_string(size);
        write_file(web_icons / ("tavlo-" + n + ".png"),
                   png_bytes(size, size, 4, desktop_icon(size)));
        write_file(web_icons / ("tavlo-maskable-" + n + ".png"),
                   png_bytes(size, size, 4, maskable_icon(size)));
    }

    write_file(gfx / "font02.bmp", bmp_bytes(make_font({{4, 3, 3, 3, 4}, 3, 21, 2})));
    write_file(gfx / "font01.png", png_bytes(make_font({{3, 2, 2, 2, 3}, 2, 14, 1})));

    // The paddle hit knocks and rings high; the wall hit is a lower, softer tick; a won rally
    // rises through a major chord, a lost one falls; menu moves tick, selections blip upward.
    const struct {
        const char *file;
        std::vector<Note> notes;
    } sounds[] = {
        {"hit.wav", {{0, 0.09, 1050, 760, 0.45, 30, 0.6, 0.5}}},
        {"hit2.wav", {{0, 0.06, 430, 380, 0.32, 55, 0.2, 0.4}}},
        {"win.wav",
         {{0.00, 0.10, 523, 523, 0.3, 14, 0.3, 0},
          {0.07, 0.10, 659, 659, 0.3, 14, 0.3, 0},
          {0.14, 0.10, 784, 784, 0.3, 14, 0.3, 0},
          {0.21, 0.20, 1047, 1047, 0.3, 10, 0.3, 0}}},
        {"lose.wav",
         {{0.00, 0.12, 392, 385, 0.32, 9, 0.5, 0},
          {0.11, 0.12, 330, 322, 0.32, 9, 0.5, 0},
          {0.22, 0.22, 262, 240, 0.32, 7, 0.5, 0}}},
        {"menu_snd.wav", {{0, 0.03, 1500, 1400, 0.2, 90, 0, 0.1}}},
        {"click.wav",
         {{0.00, 0.05, 660, 660, 0.3, 30, 0.3, 0}, {0.04, 0.08, 990, 990, 0.3, 25, 0.3, 0}}},
    };
    for (const auto &sound : sounds)
        write_file(snd / sound.file, wav_bytes(render(sound.notes)));
    return 0;
}
