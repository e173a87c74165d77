// SPDX-License-Identifier: Zlib
// The menus, the screens between matches and the messages, checked on the screen's pixels,
// and the selection and hover rules behind them.
#include <algorithm>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

namespace {

// The tests set the game's globals and a MainVars by hand, call a drawing function or one
// run_pass, then read pixels back from the shared screen. Expected pictures come from the game's
// own fonts: alone wipes that same screen and draws one text on it, so whatever a test wants to
// compare must be grabbed first. Tests of whole passes also turn on keep_presents around run_pass
// and compare the kept frame with the screen. Time stands still unless a test moves frozen_ms.
struct Box {
    int x, y, w, h;
};

// Raw pixel values of a box of the screen.
std::vector<Uint32> grab(const Box &b) {
    // The pixels go in row by row and the box's size is not kept, so two grabs compare
    // meaningfully just for boxes of the same shape. Boxes are cut at the right and bottom edges;
    // x and y must not be negative.
    std::vector<Uint32> pixels;
    for (int py = b.y; py < b.y + b.h && py < screen->h; py++)
        for (int px = b.x; px < b.x + b.w && px < screen->w; px++)
            pixels.push_back(raw_pixel(screen, px, py));
    return pixels;
}

// The width depends on the font as well as the text, so the box has to be measured with the font
// the text is expected in.
Box text_box(Font *font, int x, int y, const char *text) {
    return {x, y, TextWidthFont(font, text), font->Height};
}

// A text alone in its font at its place, over a screen filled with one pixel value.
std::vector<Uint32> alone(Font *font, int x, int y, const char *text, Uint32 fill = 0) {
    // This destroys the picture on the screen. The fill is a raw pixel value, not an Rgb, and must
    // match the background the tested text was drawn on.
    SDL_FillRect(screen, nullptr, fill);
    PutStringFont(screen, font, x, y, text);
    return grab(text_box(font, x, y, text));
}

// Gives the largest single channel, not a luminance: a pixel of 40, 90, 140 counts as 140. An
// empty or black box gives 0.
int brightest(const std::vector<Uint32> &pixels) {
    int most = 0;
    for (Uint32 v : pixels) {
        Uint8 r, g, b;
        SDL_GetRGB(v, screen->format, &r, &g, &b);
        // std::max over a list needs one type, hence the casts from Uint8.
        most = std::max({most, int(r), int(g), int(b)});
    }
    return most;
}

class Screens : public ::testing::Test {
  protected:
    // GoogleTest builds a new fixture for each test, but loops inside a test share this one, so
    // some of them reset it by hand.
    MainVars m;
    void SetUp() override {
        boot_game();
        reset_state();
    }
    // A background that is not black, so that a screen which clears itself can be told from one
    // that draws over what was there.
    Uint32 grey() const { return SDL_MapRGB(screen->format, 40, 90, 140); }
};

// --- Hover boxes ---

TEST(HoverEntry, BoundsIncluded) {
    // The table pins four boxes, x 200 to 370 and 31 rows high, with tops at 200, 240, 280 and
    // 320. The nine rows between two boxes belong to no entry: y 230 gives 1, 231 and 239 give 0,
    // 240 gives 2.
    const struct {
        int mx, my, entry;
    } cases[] = {
        {200, 200, 1}, {370, 230, 1}, {199, 215, 0}, {371, 215, 0},  {285, 199, 0},
        {285, 231, 0}, {285, 239, 0}, {285, 240, 2}, {285, 270, 2},  {285, 271, 0},
        {285, 279, 0}, {285, 280, 3}, {285, 310, 3}, {285, 319, 0},  {285, 320, 4},
        {370, 350, 4}, {285, 351, 0}, {0, 0, 0},     {-250, 215, 0}, {285, -215, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ(hover_entry(c.mx, c.my), c.entry) << c.mx << "," << c.my;
}

// The pointer's height comes from the global j, its x from m.mouse_x. Off the entries the choice
// stays as it was: y 235 lies between two boxes and x 371 is one past the edge, so both leave 3.
TEST_F(Screens, HoverOnlyInTheMenusAndOnlyOntoAnotherEntry) {
    const struct {
        int choice, mouse_x, j, screen, after;
    } cases[] = {
        {1, 250, 250, SCREEN_MODE_MENU, 2}, {2, 250, 250, SCREEN_MODE_MENU, 2},
        {4, 250, 200, SCREEN_MODE_MENU, 1}, {3, 250, 235, SCREEN_MODE_MENU, 3},
        {3, 371, 250, SCREEN_MODE_MENU, 3}, {1, 250, 250, SCREEN_LEVEL_MENU, 2},
        {1, 250, 250, SCREEN_COUNTDOWN, 1}, {1, 250, 250, SCREEN_PLAY, 1},
        {1, 250, 250, SCREEN_PAUSE, 1},
    };
    for (const auto &c : cases) {
        m.choice = c.choice;
        m.mouse_x = c.mouse_x;
        j = c.j;
        shown = c.screen;
        menu_hover(m);
        EXPECT_EQ(m.choice, c.after) << c.mouse_x << "," << c.j << " screen " << c.screen;
    }
}

// --- The menus ---

TEST_F(Screens, MenuDrawsEveryTextAtItsPlaceInItsFont) {
    const char *const entries[2][4] = {{"Regular.", "Kickups.", "2 vs 2.", "Exit."},
                                       {"Easy.", "Normal.", "Hard.", "Harder."}};
    const char *const titles[2] = {"Choose A Mode:", "Choose A Level:"};
    for (int menu = 0; menu < 2; menu++) {
        for (int choice = 1; choice <= 4; choice++) {
            SCOPED_TRACE(entries[menu][choice - 1]);
            shown = menu ? SCREEN_LEVEL_MENU : SCREEN_MODE_MENU;
            m.choice = choice;
            SDL_FillRect(screen, nullptr, grey());
            draw_menu(m);
            // This corner lies away from the texts' places, so it shows the background. It is read
            // now because alone repaints the screen below.
            const Rgb corner = screen_pixel(630, 470);
            EXPECT_EQ(corner, (Rgb{0, 0, 0})) << "the menu clears the screen";

            struct Item {
                Font *font;
                int x, y;
                const char *text;
                std::vector<Uint32> drawn;
            };
            std::vector<Item> items = {{Font3, 50, 50, VERSION, {}},
                                       {Font3, 130, 130, titles[menu], {}}};
            // Entry e has its top at 160 + 40 * e, so 200, 240, 280 and 320, the same tops as the
            // hover boxes. Moving one without the other would make the mouse pick the wrong text.
            for (int e = 1; e <= 4; e++)
                items.push_back(
                    {e == choice ? Font4 : Font3, 200, 160 + 40 * e, entries[menu][e - 1], {}});
            // Grab the whole list before the first comparison: alone, called in the next loop,
            // wipes the menu.
            for (Item &item : items)
                item.drawn = grab(text_box(item.font, item.x, item.y, item.text));
            for (const Item &item : items)
                EXPECT_EQ(item.drawn, alone(item.font, item.x, item.y, item.text)) << item.text;
        }
    }
}

TEST_F(Screens, HighlightedEntryIsTheDarkerFont) {
    m.choice = 2;
    draw_menu(m);
    const int lit = brightest(grab(text_box(Font4, 200, 240, "Kickups.")));
    const int plain = brightest(grab(text_box(Font3, 200, 200, "Regular.")));
    // Without this, a missing text would pass as darker, since an empty black box has brightness
    // 0.
    EXPECT_GT(lit, 0);
    EXPECT_LT(lit, plain);
    // The two fonts must draw differently, or the menu test above could not tell which entry is
    // highlighted.
    EXPECT_NE(alone(Font4, 200, 240, "Kickups."), alone(Font3, 200, 240, "Kickups."));
}

// --- Selection and match start ---

TEST_F(Screens, SelectionDoesNothingOnceAMatchIsSetUpOrPaused) {
    for (int set_up : {SCREEN_PAUSE, SCREEN_COUNTDOWN, SCREEN_PLAY}) {
        for (int choice = 1; choice <= 4; choice++) {
            SCOPED_TRACE(set_up);
            m = MainVars();
            m.choice = choice;
            shown = set_up;
            mode = MODE_EASY;
            // A marker value: a match start would overwrite stc with the current time.
            stc = 5;
            select_action(m);
            EXPECT_EQ(m.done, 0);
            EXPECT_EQ(shown, set_up);
            EXPECT_EQ(mode, MODE_EASY);
            EXPECT_EQ(stc, 5);
        }
    }
}

TEST_F(Screens, RegularOpensTheLevelMenuWithEasyHighlighted) {
    // Key repeat is switched on first, so that the 0 below proves the selection turned it off.
    SDL_EnableKeyRepeat(1, 1);
    select_action(m);
    EXPECT_EQ(shown, SCREEN_LEVEL_MENU);
    EXPECT_EQ(m.choice, 1);
    EXPECT_EQ(key_repeat_setting(), 0);
}

TEST_F(Screens, MatchStartResetsTheCountersAndSetsUpTheRally) {
    shown = SCREEN_LEVEL_MENU;
    // Nonzero values, so that a counter the start forgets to reset shows up.
    bav = 3, btc = 1, btime = 1, bounced = 5, timerc = 9, scorep = 2, scoree = 1;
    // Moves the clock 61 seconds on, so stamps left from the setup cannot pass for new ones. The
    // clock then stands still, so now still holds after the call.
    frozen_ms += 61000;
    const time_t now = game_time();
    start_match(m, MODE_HARD, START_MENU);
    EXPECT_EQ(shown, SCREEN_COUNTDOWN);
    EXPECT_EQ(stc, now);
    EXPECT_EQ(st, now);
    EXPECT_EQ(timerc, 0);
    EXPECT_EQ(btime, 0);
    EXPECT_EQ(bounced, 0);
    EXPECT_EQ(btc, 0);
    EXPECT_EQ(bav, 0);
    EXPECT_EQ(mode, MODE_HARD);
    EXPECT_EQ(scorep, 2) << "a match start leaves the scores";
    EXPECT_EQ(scoree, 1);
    EXPECT_EQ(key_repeat_setting(), 1);
}

// --- Pause, countdown, farewell ---

TEST_F(Screens, PauseScreen) {
    SDL_FillRect(screen, nullptr, grey());
    draw_pause();
    EXPECT_EQ(screen_pixel(630, 470), (Rgb{0, 0, 0}));
    // Both texts are grabbed before the first call of alone, which would erase the second.
    const auto title = grab(text_box(Font3, 50, 50, VERSION));
    const auto paused = grab(text_box(Font4, 200, 200, "Paused."));
    EXPECT_EQ(title, alone(Font3, 50, 50, VERSION));
    EXPECT_EQ(paused, alone(Font4, 200, 200, "Paused."));
}

// The countdown's pass: the field and its number, presented together. The pass that ends it
// shows the field of its first simulation step, without a number.
TEST_F(Screens, CountdownNumbersOverTheField) {
    // Indexed by the seconds since stc: 0 shows no number yet, 1 to 3 show "3.." down to "1..",
    // and at 4 play begins.
    const char *const numbers[] = {nullptr, "3..", "2..", "1..", nullptr};
    // Eight pixels wider than the number, so stray drawing just to its right is caught too.
    const Box where = {302, 196, TextWidthFont(Font3, "3..") + 8, Font3->Height};
    for (int ago = 0; ago <= 4; ago++) {
        SCOPED_TRACE(ago);
        m = MainVars();
        shown = SCREEN_COUNTDOWN;
        mode = MODE_NORMAL;
        SDL_GetMouseState(nullptr, &mj2); // the mouse at rest: the paddle stays
        j = 300, ej[0] = 200;
        x[0] = 100, y[0] = 100, x[1] = 500, y[1] = 400;
        // With no speed the balls stay clear of the number's box, even in the pass that runs a
        // simulation step.
        xs[0] = xs[1] = ys[0] = ys[1] = 0;
        stc = game_time() - ago;
        keep_presents = true;
        presents.clear();
        run_pass(m);
        keep_presents = false;
        const auto drawn = grab(where);
        EXPECT_EQ(shown, ago == 4 ? SCREEN_PLAY : SCREEN_COUNTDOWN);
        // One present per pass, and it holds the number: a field shown alone first would make
        // the number flicker.
        ASSERT_EQ(presents.size(), 1u);
        // Equal pictures mean nothing was drawn after the present. This has to be checked before
        // draw_field changes the screen.
        EXPECT_EQ(presents[0], screen_pixels());
        // The field shows behind the number, so the expected picture is built on a fresh field,
        // not with alone. It uses the state the pass left, including its simulation step.
        draw_field();
        if (numbers[ago]) PutStringFont(screen, Font3, 302, 196, numbers[ago]);
        EXPECT_EQ(drawn, grab(where));
    }
}

// Each screen's pass draws it whole and then presents it once, so nothing half-drawn shows.
TEST_F(Screens, EveryScreenPresentsOnceWhenWhole) {
    const struct {
        const char *name;
        int screen;
        // The farewell and the message are reached by a key press from another screen.
        int key; // pressed before the pass, or 0
    } screens[] = {
        {"mode menu", SCREEN_MODE_MENU, 0}, {"level menu", SCREEN_LEVEL_MENU, 0},
        {"pause", SCREEN_PAUSE, 0},         {"countdown", SCREEN_COUNTDOWN, 0},
        {"play", SCREEN_PLAY, 0},           {"farewell", SCREEN_MODE_MENU, SDLK_ESCAPE},
        {"message", SCREEN_PLAY, SDLK_s},
    };
    for (const auto &sc : screens) {
        SCOPED_TRACE(sc.name);
        m = MainVars();
        shown = sc.screen;
        mode = MODE_NORMAL;
        // Two seconds in, the countdown is in its middle and does not turn into play during the
        // pass.
        stc = game_time() - 2;
        x[0] = 300, y[0] = 200, x[1] = 330, y[1] = 260; // mid-field: no point is scored
        toggles_armed = 1;
        if (sc.key) {
            SDL_Event event{};
            event.type = SDL_KEYDOWN;
            event.key.keysym.sym = static_cast<SDLKey>(sc.key);
            ASSERT_EQ(SDL_PushEvent(&event), 0);
        }
        SDL_FillRect(screen, nullptr, grey());
        keep_presents = true;
        presents.clear();
        run_pass(m);
        keep_presents = false;
        ASSERT_EQ(presents.size(), 1u);
        EXPECT_EQ(presents[0], screen_pixels());
    }
}

TEST_F(Screens, FarewellSaysBye) {
    SDL_FillRect(screen, nullptr, grey());
    farewell();
    EXPECT_EQ(shown, SCREEN_FAREWELL);
    // The pixels are checked after this call because it draws the screen that farewell has
    // selected.
    draw_timed_screen();
    EXPECT_EQ(screen_pixel(630, 470), (Rgb{0, 0, 0}));
    const auto bye = grab(text_box(Font3, 310, 230, "BYE"));
    EXPECT_EQ(bye, alone(Font3, 310, 230, "BYE"));
    // Two blank boxes would also be equal, so this makes sure that something was drawn.
    EXPECT_GT(brightest(bye), 0);
}

// --- Messages drawn over the picture by the keys ---

TEST_F(Screens, KeyMessagesDrawOverThePicture) {
    // Gives the restart row a flag to point at, so the loop can write through the pointer without
    // a special case.
    int unused = 0;
    const struct {
        int key;
        int *flag;
        // The flag's value before the key; the text names the state after it, so sound 1 expects
        // "SOUND: OFF".
        int before;
        int screen;
        const char *text;
        int x;
    } cases[] = {
        {SDLK_s, &sound, 1, SCREEN_MODE_MENU, "SOUND: OFF", 230},
        {SDLK_s, &sound, 0, SCREEN_PAUSE, "SOUND: ON", 230},
        {SDLK_f, &full, 0, SCREEN_PLAY, "FULL SCREEN: ON", 180},
        {SDLK_f, &full, 1, SCREEN_COUNTDOWN, "FULL SCREEN: OFF", 180},
        {SDLK_r, &unused, 0, SCREEN_PLAY, "RESTARTING GAME", 180},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        toggles_armed = 1;
        *c.flag = c.before;
        shown = c.screen;
        SDL_FillRect(screen, nullptr, grey());
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = static_cast<SDLKey>(c.key);
        ASSERT_EQ(SDL_PushEvent(&event), 0);
        keep_presents = true;
        presents.clear();
        run_pass(m);
        keep_presents = false;
        EXPECT_EQ(shown, SCREEN_MESSAGE);
        ASSERT_EQ(presents.size(), 1u);
        EXPECT_EQ(presents[0], screen_pixels()) << "the message shows with the picture";
        EXPECT_EQ(screen_pixel(10, 470), (Rgb{40, 90, 140})) << "nothing is cleared";
        const auto drawn = grab(text_box(Font3, c.x, 230, c.text));
        // The message lies over the grey fill, so the expected text needs the same fill and not
        // the default 0.
        EXPECT_EQ(drawn, alone(Font3, c.x, 230, c.text, grey()));
        frozen_ms = shown_until; // the message's end
        // Lets the message run out, so the next case does not begin under it.
        run_pass(m);
    }
}

} // namespace
