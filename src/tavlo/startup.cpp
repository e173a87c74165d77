// SPDX-License-Identifier: Zlib
// Start-up: the starting values, the platform, every image, font and sound, the window, the
// network role (net.cpp) and the tick timer, then the main loop.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include <SDL_image.h>

#include "game.h"

SDL_Surface *load_png(const char *path) {
#ifdef __EMSCRIPTEN__
    // The browser's image library decodes files by name only, and its file streams are
    // handles that SDL_RWclose cannot close.
    return IMG_Load(path);
#else
    SDL_RWops *rw = SDL_RWFromFile(path, "rb");
    if (!rw) {
        fprintf(stderr, "%s\n", SDL_GetError());
        return nullptr;
    }
    SDL_Surface *image = IMG_LoadPNG_RW(rw);
    SDL_RWclose(rw);
    return image;
#endif
}

// Every image and font is needed: a missing one ends the game with one line that names it.
// The usual cause is a game started from another folder, since the data is read relative to
// the working directory.
[[noreturn]] static void missing_data(const char *path) {
    printf("Unable to load %s: %s (run Tavlo from the folder that holds Graphics/ and Sound/)\n",
           path, SDL_GetError());
    exit(1);
}

static SDL_Surface *load_bmp(const char *path) {
    SDL_RWops *file = SDL_RWFromFile(path, "rb");
    if (!file) missing_data(path);
    SDL_Surface *image = SDL_LoadBMP_RW(file, 1);
    if (!image) missing_data(path);
    return image;
}

// The images in the order they load; black is transparent in the sprites, and the background
// pieces are opaque.
static const struct {
    SDL_Surface **image;
    const char *path;
    bool keyed;
} IMAGE_FILES[] = {
    {&back, "Graphics/back1.bmp", false},      {&back2, "Graphics/back2.bmp", false},
    {&back3, "Graphics/back3.bmp", false},     {&back4, "Graphics/back4.bmp", false},
    {&back5, "Graphics/back5.bmp", true},      {&ball, "Graphics/ball.bmp", true},
    {&ball2, "Graphics/ball2.bmp", true},      {&paddle, "Graphics/paddle.bmp", true},
    {&paddle2, "Graphics/paddleo.bmp", true},  {&paddle3, "Graphics/paddle2.bmp", true},
    {&paddle4, "Graphics/paddle2o.bmp", true}, {&paddle5, "Graphics/paddle5.bmp", true},
    {&midring, "Graphics/midring.bmp", false}, {&ring, "Graphics/ring.bmp", true},
};
static const int IMAGE_COUNT = sizeof IMAGE_FILES / sizeof IMAGE_FILES[0];

static void load_image(int i) {
    SDL_Surface *image = load_bmp(IMAGE_FILES[i].path);
    if (IMAGE_FILES[i].keyed)
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 0, 0, 0));
    *IMAGE_FILES[i].image = image;
}

void load_images() {
    for (int i = 0; i < IMAGE_COUNT; i++)
        load_image(i);
}

static Font *load_font(const char *path) {
    Font *font = LoadFont(path);
    if (!font) missing_data(path);
    return font;
}

// The fonts in four pieces: each file, then its copy in another colour.
static const int FONT_STEPS = 4;

static void load_font_step(int k) {
    switch (k) {
    case 0:
        Font1 = load_font("Graphics/font01.png");
        break;
    case 1:
        Font2 = SetFontColor(Font1, 225, 225, 225);
        break;
    case 2:
        Font3 = load_font("Graphics/font02.bmp");
        break;
    default:
        Font4 = SetFontColor(Font3, 155, 155, 155);
        SetCurrentFont(Font3);
    }
}

void load_fonts() {
    for (int k = 0; k < FONT_STEPS; k++)
        load_font_step(k);
}

static Mix_Chunk *load_wav(const char *path) {
    return Mix_LoadWAV_RW(SDL_RWFromFile(path, "rb"), 1);
}

void load_sounds() {
    hit_paddle = load_wav("./Sound/hit.wav");
    hit_wall = load_wav("Sound/hit2.wav");
    win_snd = load_wav("Sound/win.wav");
    lose_snd = load_wav("Sound/lose.wav");
    menu_snd = load_wav("Sound/menu_snd.wav");
    click_snd = load_wav("Sound/click.wav");
}

// Without a display SDL quietly falls back to an invisible window, and the game would run
// unseen until killed. Only an explicit choice of such a driver (as the tests make) is kept.
static void refuse_headless() {
    char driver[32] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    bool invisible = strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0;
    if (invisible && !getenv("SDL_VIDEODRIVER")) {
        printf("Unable to set 640x480 video: no display found (is DISPLAY set?)\n");
        exit(1);
    }
}

int window_scale(int desktop_w, int desktop_h) {
    const int across = desktop_w * 9 / 10 / 640;
    const int down = desktop_h * 9 / 10 / 480;
    const int scale = across < down ? across : down;
    return scale > 1 ? scale : 1;
}

// The game draws 640 x 480 pixels, a postage stamp on a large desktop: the window opens at the
// largest whole multiple that fits, so every game pixel is a square of the same size. The
// compatibility layer reads the setting when the window opens; a player's own setting wins.
static void scale_window() {
    const SDL_VideoInfo *desktop = SDL_GetVideoInfo();
    const int scale = desktop ? window_scale(desktop->current_w, desktop->current_h) : 1;
    if (scale > 1) {
        char text[12];
        snprintf(text, sizeof text, "%d", scale);
        setenv("SDL12COMPAT_WINDOW_SCALING", text, 0);
    }
}

void open_window() {
    scale_window();
    screen = SDL_SetVideoMode(640, 480, 32, SDL_HWSURFACE | SDL_DOUBLEBUF);
    if (!screen) {
        printf("Unable to set 640x480 video: %s\n", SDL_GetError());
        exit(1);
    }
    guard_display_loss();
    SDL_WM_SetCaption(VERSION, VERSION);
}

// The first of the start-up's steps: the starting values, the icon and SDL itself.
static void start_sdl(MainVars &m) {
    m = MainVars();
    set_starting_values();

    icon = load_png("Graphics/tavloicon.png");
    if (icon) SDL_SetColorKey(icon, SDL_SRCCOLORKEY, 0);

    // Scaled pixels stay sharp squares, in a large window and in full screen, instead of
    // blurring the art and the font. The compatibility layer reads this once, at initialisation;
    // a player's own setting wins.
    setenv("SDL12COMPAT_SCALE_METHOD", "nearest", 0);
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
        printf("Unable to init SDL: %s\n", SDL_GetError());
        exit(1);
    }
    atexit(SDL_Quit);
    refuse_headless();
}

static void window_step() {
    if (icon) SDL_WM_SetIcon(icon, nullptr);
    open_window();
    if (sound && Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) < 0)
        printf("Warning: Couldn't set 44100 Hz 16-bit audio - Reason: %s\n", SDL_GetError());
}

// A new video surface holds whatever its memory held; the first present, which a waiting
// server shows until its client comes, must be black.
static void last_step(int argc, char **argv, MainVars &m) {
    SDL_FillRect(screen, nullptr, 0);
    present();

    net_setup(argc, argv, m);

    SDL_AddTimer(10, callback, nullptr);
}

// SDL, each image, the window and audio, each piece of the fonts, the sounds, and the first
// picture with the network role and the tick timer.
bool startup_step(int n, int argc, char **argv, MainVars &m) {
    const int window_at = 1 + IMAGE_COUNT;
    const int fonts_at = window_at + 1;
    const int sounds_at = fonts_at + FONT_STEPS;
    const int last_at = sounds_at + 1;
    if (n == 0)
        start_sdl(m);
    else if (n < window_at)
        load_image(n - 1);
    else if (n == window_at)
        window_step();
    else if (n < sounds_at)
        load_font_step(n - fonts_at);
    else if (n == sounds_at && sound)
        load_sounds();
    else if (n == last_at)
        last_step(argc, argv, m);
    return n < last_at;
}

void startup(int argc, char **argv, MainVars &m) {
    for (int n = 0; startup_step(n, argc, argv, m); n++) {
    }
}

int tavlo_main(int argc, char **argv) {
    MainVars m;
    startup(argc, argv, m);
    main_loop(m);
    net_finish();
    return 0;
}
