// SPDX-License-Identifier: Zlib
// Start-up: everything loaded before the loop, the window sized for the desktop, and the
// one-line refusal to run without an image or a font.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

// The window's whole multiple of 640 x 480 on desktops of common sizes: at most nine tenths of
// either side, so a 1920 x 1080 desktop gets 2 (960 of its 1080 rows) but 1280 x 1024 only 1.
TEST(Startup, WindowScaleIsTheLargestWholeMultipleThatFits) {
    const struct {
        int w, h, scale;
    } cases[] = {{0, 0, 1},       {640, 480, 1},   {1024, 768, 1},  {1280, 1024, 1},
                 {1422, 1067, 1}, {1423, 1066, 1}, {1423, 1067, 2}, {1920, 1080, 2},
                 {2560, 1440, 2}, {3200, 2000, 3}, {3840, 2160, 4}, {7680, 4320, 8},
                 {1200, 4000, 1}, {4000, 1100, 2}};
    for (const auto &c : cases)
        EXPECT_EQ(window_scale(c.w, c.h), c.scale) << c.w << " x " << c.h;
}

TEST(Startup, VersionFillsTenOfTwentyCharacters) {
    const char bytes[20] = {'T', 'a', 'v', 'l', 'o', ' ', 'v', '0', '.', '6'};
    for (int i = 0; i < 20; i++)
        EXPECT_EQ(VERSION[i], bytes[i]) << i;
}

// Start-up alone (no network arguments) leaves the game at the mode menu with everything
// loaded, the caption set and the tick timer running.
TEST(Startup, LoadsEverythingAndStartsAtTheMenu) {
    ASSERT_EQ(chdir(TAVLO_SOURCE_DIR), 0);
    char name[] = "tavlo", extra[] = "word";
    char *argv[] = {name, extra, nullptr};
    MainVars m;
    m.choice = 3;
    keep_presents = true;
    startup(2, argv, m);
    keep_presents = false;

    EXPECT_EQ(role, ROLE_NONE);
    EXPECT_EQ(m.choice, 1);
    EXPECT_EQ(shown, SCREEN_MODE_MENU);
    EXPECT_EQ(m.bt_div, 3);
    EXPECT_EQ(m.team_speed, 7);

    char *title = nullptr, *icon_title = nullptr;
    SDL_WM_GetCaption(&title, &icon_title);
    EXPECT_STREQ(title, "Tavlo v0.6");
    EXPECT_STREQ(icon_title, "Tavlo v0.6");

    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->w, 640);
    EXPECT_EQ(screen->h, 480);
    EXPECT_EQ(screen->format->BitsPerPixel, 32);
    // One present, of a black screen: nothing of the new surface's memory shows.
    ASSERT_EQ(presents.size(), 1u);
    EXPECT_EQ(std::count(presents[0].begin(), presents[0].end(), 0u), 640 * 480);
    for (SDL_Surface *image : {back, back2, back3, back4, back5, midring, ring, ball, ball2, paddle,
                               paddle2, paddle3, paddle4, paddle5, icon})
        EXPECT_NE(image, nullptr);
    for (Mix_Chunk *chunk : {hit_paddle, hit_wall, win_snd, lose_snd, menu_snd, click_snd})
        EXPECT_NE(chunk, nullptr);
    for (Font *font : {Font1, Font2, Font3, Font4})
        EXPECT_NE(font, nullptr);
    EXPECT_EQ(GetCurrentFont(), Font3);
    EXPECT_TRUE(icon->flags & SDL_SRCCOLORKEY);
    EXPECT_EQ(icon->format->colorkey, 0u);

    // The tick timer runs from the end of start-up on.
    for (int waited = 0; timern2 == 0 && waited < 5000; waited += 10)
        SDL_Delay(10);
    EXPECT_GT(timern2, 0);
}

// The copies of the data made by this process, removed when it ends: the death tests' children
// end through exit too, in the middle of their start-up.
static std::vector<std::string> data_copies;

static void remove_data_copies() {
    for (const std::string &dir : data_copies)
        if (system(("rm -rf '" + dir + "'").c_str()) != 0)
            fprintf(stderr, "%s stays\n", dir.c_str());
}

// Copies the game's data into a fresh folder and enters it, then removes the files named
// (paths relative to the data folder, separated by blanks).
static void enter_data_copy_without(const std::string &missing) {
    char dir[] = "/tmp/tavlo-data-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    if (data_copies.empty()) atexit(remove_data_copies);
    data_copies.push_back(dir);
    std::string copy = std::string("cp -r '") + TAVLO_SOURCE_DIR + "/Graphics' '" +
                       TAVLO_SOURCE_DIR + "/Sound' " + dir;
    ASSERT_EQ(system(copy.c_str()), 0);
    ASSERT_EQ(chdir(dir), 0);
    ASSERT_EQ(system(("rm " + missing).c_str()), 0);
}

// Plays alone from a copy of the data less the files named.
static void start_alone_without(const std::string &missing) {
    enter_data_copy_without(missing);
    MainVars m;
    char name[] = "tavlo";
    char *argv[] = {name, nullptr};
    startup(1, argv, m);
}

TEST(StartupDeathTest, MissingImageOrFontNamesItAndEndsWithStatusOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const char *file : {"Graphics/back3.bmp", "Graphics/ring.bmp", "Graphics/font02.bmp",
                             "Graphics/font01.png"}) {
        // The message goes to standard output; the death test reads standard error.
        EXPECT_EXIT((dup2(2, 1), start_alone_without(file), exit(0)), testing::ExitedWithCode(1),
                    std::string("Unable to load ") + file)
            << file;
    }
}

TEST(Startup, MissingSoundsStaySilent) {
    start_alone_without("Sound/win.wav Sound/hit.wav");
    EXPECT_EQ(win_snd, nullptr);
    EXPECT_EQ(hit_paddle, nullptr);
    EXPECT_NE(lose_snd, nullptr);
    play_sound(win_snd); // an empty handle plays nothing and must not crash
}

TEST(StartupDeathTest, MissingIconOnlyCostsTheIcon) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((start_alone_without("Graphics/tavloicon.png"),
                 exit(icon == nullptr && screen != nullptr ? 7 : 8)),
                testing::ExitedWithCode(7), "tavloicon.png");
}

TEST(StartupDeathTest, NoDisplayIsRefusedRatherThanPlayedUnseen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT((dup2(2, 1), unsetenv("SDL_VIDEODRIVER"), unsetenv("DISPLAY"),
                 unsetenv("WAYLAND_DISPLAY"), start_alone_without("Sound/click.wav"), exit(0)),
                testing::ExitedWithCode(1), "Unable to (init SDL|set 640x480 video)");
}
