#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""The browser build played in headless Chromium, one page load for each of three viewports:

  phone, upright   390 x 844 at device scale 3, touch only: the whole canvas and the controls
                   in view; a tap on each mode's entry starts that mode (a table of entries);
                   a drag moves the paddle to the finger's height; the page hidden during a
                   countdown pauses it, and the pause control resumes it;
  phone, on its side  844 x 390, the same phone: each on-screen control does what its key does
                   (a table of controls);
  desktop          1366 x 768 with mouse and keys: keys before and under the cover start
                   nothing, and the first key lifts it; the game is shown larger than 640 x 480;
                   the mode menu equals the desktop window's pixel for pixel, at start and after
                   a match; sound starts and a new effect cuts the one playing, as the desktop
                   mixer does; s switches sound off, and its message, the page hidden as it
                   shows, stays for its time on return; a click on "Kickups." gives the countdown
                   and then play, with the paddle under the mouse, the cursor hidden and no
                   black box around a sprite or a digit; Chromium finds the web app installable;
                   with the server stopped, a reload still plays; Esc leaves the match, and Esc
                   again ends the game with an offer of another.

Then a site whose WebAssembly is broken shows its error message.

usage: browser_test.py SITE-DIR DESKTOP-MENU.rgb      (640 x 480 RGB bytes)
"""
import os
import shutil
import sys
import tempfile
import time

import chrome

W, H = 640, 480

# The colours of the paddles (tools/gen_assets.cpp) and the boxes of the screen that tell the
# screens apart.
CYAN, ORANGE, GREEN = (90, 220, 255), (255, 128, 72), (120, 230, 90)
MENU_TITLE = (130, 130, 330, 30)  # "Choose A Mode:" or "Choose A Level:"
COUNTDOWN_NUMBER = (302, 196, 40, 24)
MESSAGE_GAP = (230, 230, 200, 10)  # between the first two menu entries, lit by a message
SOUND_MESSAGE = (230, 232, 200, 14)  # "SOUND: OFF" over play
PAUSED = (200, 200, 200, 40)  # "Paused."
BT_CHARGES = (18, 20, 90, 24)  # "BT:" and the number of charges


def fail(message):
    raise SystemExit("FAIL: " + message)


def pixel(rgb, x, y):
    i = 3 * (y * W + x)
    return tuple(rgb[i:i + 3])


def box_pixels(rgb, box):
    x0, y0, w, h = box
    return [pixel(rgb, x, y) for y in range(y0, y0 + h) for x in range(x0, x0 + w)]


def compare(got, want, what):
    """Fails with the first differing pixel and the count of them."""
    if got == want:
        return
    diff = [i // 3 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]]
    x, y = diff[0] % W, diff[0] // W
    fail("%s: %d pixels differ from the desktop's, the first at (%d, %d): %s, not %s"
         % (what, len(diff), x, y, pixel(got, x, y), pixel(want, x, y)))


def bright(rgb, box):
    """The number of the game's white text pixels in BOX: the field and its sprites have none.
    chrome.HOOKS counts them alike."""
    return sum(1 for p in box_pixels(rgb, box) if min(p) > 150)


def near(p, colour):
    return all(abs(a - b) <= 40 for a, b in zip(p, colour))


def coloured(rgb, colour, box=(0, 0, W, H)):
    """The number of pixels of BOX close to COLOUR."""
    return sum(1 for p in box_pixels(rgb, box) if near(p, colour))


def longest_cyan_run(pixels):
    """The middle index of the longest run of cyan (the player's paddle) in PIXELS, or None."""
    best, run_start, best_len = None, None, 0
    for i, (r, g, b) in enumerate(list(pixels) + [(0, 0, 0)]):
        if b > 180 and g > 150 and r < 150:
            run_start = i if run_start is None else run_start
        elif run_start is not None:
            if i - run_start > best_len:
                best, best_len = (run_start + i - 1) // 2, i - run_start
            run_start = None
    return best


def paddle_centre(rgb, y):
    """The centre x of the Kickups paddle along row y, or None."""
    return longest_cyan_run(pixel(rgb, x, y) for x in range(W))


def player_paddle_centre(rgb):
    """The centre y of the player's paddle on the right of the Regular field, or None."""
    return longest_cyan_run(pixel(rgb, 613, y) for y in range(H))


def field(rgb):
    return pixel(rgb, 5, 240) != (0, 0, 0)


def settle(browser, check, what, seconds=20, box=(0, 0, W, H)):
    """Takes pictures of the canvas (or a box of it) until CHECK holds for one, for up to
    SECONDS; returns that picture."""
    end = time.monotonic() + seconds
    while True:
        rgb = browser.canvas_rgb(*box)
        if check(rgb):
            return rgb
        if time.monotonic() > end:
            fail(what)
        time.sleep(0.02)


def passes_after(browser, action):
    """Does ACTION, then waits until the game has taken every event and presented twice."""
    seen = browser.eval("tavlo.presents.length")
    action()
    if not browser.wait_for("SDL.events.length === 0 && tavlo.presents.length >= %d" % (seen + 2),
                            20):
        fail("the game took no input")


def load(browser, url, what):
    browser.open(url)
    if not browser.wait_for("typeof phase !== 'undefined' && phase === 'ready'", 60):
        fail("%s: the game did not get ready; the page said:\n%s"
             % (what, "\n".join(browser.console)))


def in_view(browser, element, what):
    """ELEMENT's box, which must lie inside the viewport."""
    left, top, right, bottom, width, height = browser.eval(
        "(r => [r.left, r.top, r.right, r.bottom, innerWidth, innerHeight])"
        "(%s.getBoundingClientRect())" % element)
    if left < 0 or top < 0 or right > width + 0.01 or bottom > height + 0.01:
        fail("%s lies at (%.0f, %.0f)-(%.0f, %.0f), outside the %d x %d viewport"
             % (what, left, top, right, bottom, width, height))
    return left, top, right, bottom


class Controls:
    """The on-screen controls, tapped with a finger."""

    def __init__(self, browser):
        self.browser = browser
        canvas = in_view(browser, "canvas", "the canvas")
        self.centres = {}
        for key in (80, 27, 66, 83, 70):
            left, top, right, bottom = in_view(browser, "controls.querySelector('[data-key=\"%d\"]')"
                                               % key, "the control for key %d" % key)
            if right - left < 48 or bottom - top < 48:
                fail("the control for key %d is %.0f x %.0f CSS pixels, under 48"
                     % (key, right - left, bottom - top))
            if left < canvas[2] and right > canvas[0] and top < canvas[3] and bottom > canvas[1]:
                fail("the control for key %d lies over the game" % key)
            self.centres[key] = ((left + right) / 2, (top + bottom) / 2)

    def tap(self, key):
        passes_after(self.browser, lambda: self.browser.tap_page(*self.centres[key]))


PAUSE, ESC, BULLET, SOUND, FULL = 80, 27, 66, 83, 70


def mode_menu(rgb, desktop_menu):
    """The mode menu, whichever entry the finger left highlighted."""
    return not field(rgb) and box_pixels(rgb, MENU_TITLE) == box_pixels(desktop_menu, MENU_TITLE)


def back_to_menu(browser, controls, desktop_menu):
    """Esc on the control until the mode menu shows: Esc waits out the countdown's end, since
    the countdown keeps Esc from leaving."""
    for _ in range(40):
        controls.tap(ESC)
        if mode_menu(browser.canvas_rgb(), desktop_menu):
            return
        time.sleep(0.2)
    fail("the Esc control did not lead back to the mode menu")


def phone(browser, url, width, height, what):
    """The page on a touch screen of WIDTH x HEIGHT CSS pixels at device scale 3, its cover
    lifted by a tap; returns its controls."""
    browser.emulate(width, height, 3, touch=True)
    load(browser, url, what)
    controls = Controls(browser)
    browser.tap(320, 400)
    if not browser.wait_for("phase === 'playing' && cover.hidden", 10):
        fail("a tap did not lift the cover")
    return controls


def phone_upright(browser, url, desktop_menu):
    controls = phone(browser, url, 390, 844, "the upright phone")
    compare(settle(browser, lambda rgb: rgb == desktop_menu, "no mode menu"), desktop_menu,
            "the mode menu")

    # Each tap picks the entry under the finger, wherever the highlight was.
    entries = [
        ("Kickups.", 255, "its countdown",
         lambda rgb: field(rgb) and paddle_centre(rgb, 455) is not None
         and bright(rgb, COUNTDOWN_NUMBER) > 0),
        ("2 vs 2.", 295, "its field", lambda rgb: field(rgb) and coloured(rgb, GREEN) > 100),
        ("Regular.", 215, "the level menu",
         lambda rgb: not field(rgb) and box_pixels(rgb, MENU_TITLE) != box_pixels(desktop_menu, MENU_TITLE)),
        ("Normal.", 255, "the Regular countdown",
         lambda rgb: field(rgb) and coloured(rgb, ORANGE, (0, 0, 60, H)) > 100
         and coloured(rgb, GREEN) == 0),
    ]
    for entry, y, what, check in entries:
        browser.tap(260, y)
        settle(browser, check, "a tap on %r gave not %s" % (entry, what))
        if entry == "Kickups.":
            # Hidden during the countdown: the pause screen on return, until the pause control.
            browser.set_visible(False)
            if not browser.wait_for("document.hidden", 10):
                fail("the page was not hidden")
            browser.set_visible(True)
            settle(browser, lambda rgb: not field(rgb) and bright(rgb, PAUSED) > 0,
                   "the page hidden during the countdown did not show the pause screen")
            controls.tap(PAUSE)
            settle(browser, check, "the pause control did not bring the countdown back")
        if entry in ("Kickups.", "2 vs 2."):
            back_to_menu(browser, controls, desktop_menu)

    # A drag anywhere over the field: the paddle follows the finger's height.
    for y in (120, 380):
        browser.drag([(320, 240), (330, (240 + y) // 2), (340, y)])
        settle(browser, lambda rgb: player_paddle_centre(rgb) in range(y - 2, y + 3),
               "the paddle did not follow the finger to y %d" % y)
    back_to_menu(browser, controls, desktop_menu)


def phone_on_its_side(browser, url, desktop_menu):
    controls = phone(browser, url, 844, 390, "the phone on its side")
    browser.tap(260, 215)  # "Regular."
    settle(browser, lambda rgb: not field(rgb) and not mode_menu(rgb, desktop_menu),
           "no level menu")
    browser.tap(260, 215)  # "Easy."
    # The paddle held at the top, where the balls pass it.
    browser.drag([(320, 240), (320, 40)])
    settle(browser, lambda rgb: field(rgb) and bright(rgb, COUNTDOWN_NUMBER) > 0,
           "the match did not start")
    settle(browser, lambda rgb: bright(rgb, COUNTDOWN_NUMBER) == 0, "the countdown did not end")

    def charges_shown(rgb):
        return bright(rgb, BT_CHARGES) > 0

    rows = [
        (PAUSE, "the pause screen", lambda rgb: not field(rgb) and bright(rgb, PAUSED) > 0),
        (PAUSE, "play again", field),
        (SOUND, "the sound message",
         lambda rgb: browser.eval("tavlo.watched.sound.most") > 0),
        # Two points lost in a row earn a charge; the control spends it.
        (None, "a bullet-time charge", charges_shown),
        (BULLET, "bullet time", lambda rgb: not charges_shown(rgb)),
        (FULL, "full screen", lambda rgb: browser.eval("document.fullscreenElement !== null")),
        (ESC, "the mode menu", lambda rgb: mode_menu(rgb, desktop_menu)),
    ]
    browser.watch("sound", SOUND_MESSAGE)
    for key, what, check in rows:
        if key is not None:
            controls.tap(key)
        settle(browser, check, "the control for key %s did not give %s" % (key, what), 90)


def desktop(browser, server, desktop_menu):
    browser.emulate(1366, 768)
    browser.open(server.url)
    # Keys before the game is ready, and under the cover once it is, go nowhere.
    browser.key("ArrowDown")
    browser.key("Enter")
    if not browser.wait_for("typeof phase !== 'undefined' && phase === 'ready'", 60):
        fail("no menu; the page said:\n" + "\n".join(browser.console))
    if not browser.eval("cover.textContent.includes('click to play')"):
        fail("the cover says %r once the game is ready" % browser.eval("cover.textContent"))
    browser.key("ArrowDown")
    if not browser.wait_for("cover.hidden && SDL.audioContext.state === 'running'", 5):
        fail("the first key did not lift the cover and start the game's sound")
    # The first present is the black screen that ends the start-up, the second the menu.
    if not browser.wait_for("tavlo.presents.length >= 2", 20):
        fail("no menu frame")
    compare(browser.canvas_rgb(), desktop_menu, "the first menu")
    left, top, right, bottom = in_view(browser, "canvas", "the canvas")
    if right - left <= 640 or bottom - top <= 480:
        fail("the game is shown at %.0f x %.0f in a 1366 x 768 window"
             % (right - left, bottom - top))
    if browser.eval("document.title") != "Tavlo v0.6":
        fail("the page's title is %r" % browser.eval("document.title"))

    # Down in the menu plays menu_snd; two at once leave one playing.
    browser.key("ArrowDown")
    if not browser.wait_for("tavlo.started >= 1", 5):
        fail("Down in the menu played no sound")
    browser.key("ArrowDown")
    browser.key("ArrowDown")
    if not browser.wait_for("tavlo.started >= 3", 5):
        fail("the second and third Down played no sound")
    if browser.eval("tavlo.maxLive") != 1:
        fail("%d effects played at once; a new one must cut the one playing"
             % browser.eval("tavlo.maxLive"))

    # s: "SOUND: OFF" over the menu, lighting the gap between the first two entries, and then
    # Down is silent. The page hidden as it shows: the message stays for its time on return.
    browser.watch("sound", MESSAGE_GAP)
    browser.eval("tavlo.hideOn = 'sound'")
    browser.key("s")
    if not browser.wait_for("tavlo.watched.sound.most > 0 && document.hidden", 10):
        fail("s showed no sound message")
    passes = browser.eval("tavlo.presents.length")
    time.sleep(1)  # over twice the message's time
    if browser.eval("tavlo.presents.length") != passes or not any(
            browser.canvas_rgb(*MESSAGE_GAP)):
        fail("the sound message ran out while the page was hidden")
    browser.eval("tavlo.setHidden(false)")
    settle(browser, lambda rgb: not any(rgb), "the menu did not come back", box=MESSAGE_GAP)
    started = browser.eval("tavlo.started")
    passes_after(browser, lambda: browser.key("ArrowUp"))
    if browser.eval("tavlo.started") != started:
        fail("a sound played after s switched sound off")

    # "Kickups.": the countdown's numbers over the play field, then play.
    browser.click(260, 255)
    settle(browser, lambda rgb: bright(rgb, COUNTDOWN_NUMBER) > 0 and field(rgb),
           "a click on Kickups. gave no countdown")
    settle(browser, lambda rgb: bright(rgb, COUNTDOWN_NUMBER) == 0, "the countdown did not end")
    for x in (150, 450):
        browser.move(x, 300)
        rgb = settle(browser, lambda rgb: paddle_centre(rgb, 455) in range(x - 2, x + 3),
                     "the paddle did not follow the mouse to x %d" % x)
    # The sprites and the score are keyed: nothing around the score's digit and the middle
    # line is black, as the field behind them is not.
    black = [(x, y) for y in range(12, 60) for x in range(300, 380) if pixel(rgb, x, y) == (0, 0, 0)]
    if black:
        fail("%d black pixels around the score and the middle line, the first at %s"
             % (len(black), black[0]))
    if browser.eval("canvas.style.cursor") != "none":
        fail("the cursor shows over the canvas during play")

    browser.key("Escape")
    compare(settle(browser, lambda rgb: not field(rgb), "Esc did not leave the match"),
            desktop_menu, "the menu after a match")
    if browser.eval("canvas.style.cursor") == "none":
        fail("the cursor stays hidden in the menu")

    # Installable, and once the service worker keeps the files, playable without the server.
    errors = browser.call("Page.getInstallabilityErrors")["installabilityErrors"]
    if errors:
        fail("Chromium finds the web app not installable: %s" % errors)
    browser.eval("navigator.serviceWorker.ready.then(() => true)")
    server.close()
    browser.call("Page.reload")
    if not browser.wait_for("typeof phase !== 'undefined' && phase === 'ready'", 60):
        fail("with the server stopped, a reload did not start the game:\n"
             + "\n".join(browser.console))
    browser.key("Enter")  # the cover
    compare(settle(browser, lambda rgb: rgb == desktop_menu, "no menu offline"), desktop_menu,
            "the menu offline")

    # Esc in the menu: "BYE", and the page offers another game.
    browser.key("Escape")
    if not browser.wait_for("!cover.hidden && cover.textContent.includes('play again')", 10):
        fail("after BYE the page offers no other game")


def broken_wasm(browser, site):
    """A copy of the site whose WebAssembly is not WebAssembly."""
    copy = tempfile.mkdtemp(prefix="tavlo-broken-")
    try:
        for name in ("index.html", "index.js", "index.data", "favicon.png"):
            shutil.copy(os.path.join(site, name), copy)
        with open(os.path.join(copy, "index.wasm"), "wb") as f:
            f.write(b"not WebAssembly" * 100)
        server = chrome.Server(copy)
        try:
            browser.emulate(1366, 768)
            browser.open(server.url)
            if not browser.wait_for("typeof phase !== 'undefined' && phase === 'failed' && "
                                    "!cover.hidden", 60):
                fail("a broken WebAssembly file showed no message; the cover says %r"
                     % browser.eval("cover.textContent"))
            text = browser.eval("cover.textContent")
            if "could not be started" not in text:
                fail("a broken WebAssembly file shows %r" % text)
        finally:
            server.close()
    finally:
        shutil.rmtree(copy)


def main():
    site, menu_file = sys.argv[1], sys.argv[2]
    desktop_menu = open(menu_file, "rb").read()
    server = chrome.Server(site)
    browser = chrome.Browser()
    try:
        phone_upright(browser, server.url, desktop_menu)
        phone_on_its_side(browser, server.url, desktop_menu)
        desktop(browser, server, desktop_menu)
        broken_wasm(browser, site)
    finally:
        browser.close()
        server.close()
    print("browser: ok")


if __name__ == "__main__":
    main()
