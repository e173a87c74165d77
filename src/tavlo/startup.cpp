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

void load_images() {
    back = load_bmp("Graphics/back1.bmp");
    back2 = load_bmp("Graphics/back2.bmp");
    back3 = load_bmp("Graphics/back3.bmp");
    back4 = load_bmp("Graphics/back4.bmp");
    back5 = load_bmp("Graphics/back5.bmp");
    ball = load_bmp("Graphics/ball.bmp");
    ball2 = load_bmp("Graphics/ball2.bmp");
    paddle = load_bmp("Graphics/paddle.bmp");
    paddle2 = load_bmp("Graphics/paddleo.bmp");
    paddle3 = load_bmp("Graphics/paddle2.bmp");
    paddle4 = load_bmp("Graphics/paddle2o.bmp");
    paddle5 = load_bmp("Graphics/paddle5.bmp");
    midring = load_bmp("Graphics/midring.bmp");
    ring = load_bmp("Graphics/ring.bmp");

    // Black is transparent in the sprites; the background pieces are opaque.
    for (SDL_Surface *image :
         {ring, back5, paddle, paddle2, paddle3, paddle4, paddle5, ball, ball2})
        SDL_SetColorKey(image, SDL_SRCCOLORKEY, SDL_MapRGB(image->format, 0, 0, 0));
}

static Font *load_font(const char *path) {
    Font *font = LoadFont(path);
    if (!font) missing_data(path);
    return font;
}

void load_fonts() {
    Font1 = load_font("Graphics/font01.png");
    Font2 = SetFontColor(Font1, 225, 225, 225);
    Font3 = load_font("Graphics/font02.bmp");
    Font4 = SetFontColor(Font3, 155, 155, 155);
    SetCurrentFont(Font3);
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
static void start_sdl(int, char **, MainVars &m) {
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

static void images_step(int, char **, MainVars &) {
    load_images();
    if (icon) SDL_WM_SetIcon(icon, nullptr);
}

static void window_step(int, char **, MainVars &) {
    open_window();
    if (sound && Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048) < 0)
        printf("Warning: Couldn't set 44100 Hz 16-bit audio - Reason: %s\n", SDL_GetError());
}

static void fonts_step(int, char **, MainVars &) {
    load_fonts();
}

static void sounds_step(int, char **, MainVars &) {
    if (sound) load_sounds();
}

// A new video surface holds whatever its memory held; the first present, which a waiting
// server shows until its client comes, must be black.
static void last_step(int argc, char **argv, MainVars &m) {
    SDL_FillRect(screen, nullptr, 0);
    present();

    net_setup(argc, argv, m);

    SDL_AddTimer(10, callback, nullptr);
}

const StartupStep startup_steps[] = {start_sdl,  images_step, window_step,
                                     fonts_step, sounds_step, last_step};
const int startup_step_count = sizeof startup_steps / sizeof startup_steps[0];

void startup(int argc, char **argv, MainVars &m) {
    for (StartupStep step : startup_steps)
        step(argc, argv, m);
}

int tavlo_main(int argc, char **argv) {
    MainVars m;
    startup(argc, argv, m);
    main_loop(m);
    net_finish();
    return 0;
}
