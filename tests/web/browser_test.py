#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""The browser build played in headless Chromium: its mode menu equals the desktop window's
pixel for pixel, at start and after a match; a click starts sound; a new effect cuts the one
playing, as the desktop mixer does; s switches sound off; a click on "Kickups." gives the
countdown and then play, with the paddle under the mouse, the cursor hidden and no black box
around a sprite or a digit; Esc leaves the match, and Esc again ends the game with an offer of
another.

usage: browser_test.py SITE-DIR DESKTOP-MENU.rgb      (640 x 480 RGB bytes)
"""
import sys
import time

import chrome

W, H = 640, 480


def fail(message):
    raise SystemExit("FAIL: " + message)


def pixel(rgb, x, y):
    i = 3 * (y * W + x)
    return tuple(rgb[i:i + 3])


def compare(got, want, what):
    """Fails with the first differing pixel and the count of them."""
    if got == want:
        return
    diff = [i // 3 for i in range(0, len(want), 3) if got[i:i + 3] != want[i:i + 3]]
    x, y = diff[0] % W, diff[0] // W
    fail("%s: %d pixels differ from the desktop's, the first at (%d, %d): %s, not %s"
         % (what, len(diff), x, y, pixel(got, x, y), pixel(want, x, y)))


def lit(rgb, x0, y0, w, h):
    return sum(1 for y in range(y0, y0 + h) for x in range(x0, x0 + w) if any(pixel(rgb, x, y)))


def paddle_centre(rgb, y):
    """The centre x of the longest run of cyan (the Kickups paddle) along row y, or None."""
    best, run_start, best_len = None, None, 0
    for x in range(W + 1):
        r, g, b = pixel(rgb, x, y) if x < W else (0, 0, 0)
        if b > 180 and g > 150 and r < 150:
            run_start = x if run_start is None else run_start
        elif run_start is not None:
            if x - run_start > best_len:
                best, best_len = (run_start + x - 1) // 2, x - run_start
            run_start = None
    return best


def settle(browser, check, what, seconds=10, box=(0, 0, W, H)):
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


def play(browser, site_url, desktop_menu):
    browser.open(site_url)
    if not browser.wait_for("tavlo.presents.length >= 2", 30):
        fail("no menu frame; the page said:\n" + "\n".join(browser.console))
    time.sleep(0.3)
    compare(browser.canvas_rgb(), desktop_menu, "the first menu")
    if browser.eval("document.title") != "Tavlo v0.6":
        fail("the page's title is %r" % browser.eval("document.title"))

    # The first click only lifts the cover and starts sound, as browsers ask.
    browser.click(320, 400)
    if not browser.wait_for("cover.hidden && SDL.audioContext.state === 'running'", 5):
        fail("the first click did not start the game's sound")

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
    # Down is silent.
    browser.key("s")
    gap = (230, 230, 200, 10)
    settle(browser, lambda rgb: any(rgb), "s showed no sound message", box=gap)
    settle(browser, lambda rgb: not any(rgb), "the menu did not come back", box=gap)
    started = browser.eval("tavlo.started")
    browser.key("ArrowUp")
    time.sleep(0.5)
    if browser.eval("tavlo.started") != started:
        fail("a sound played after s switched sound off")

    # "Kickups.": the countdown's numbers over the play field, then play.
    browser.click(260, 255)
    settle(browser, lambda rgb: lit(rgb, 302, 196, 40, 24) > 0 and pixel(rgb, 5, 240) != (0, 0, 0),
           "a click on Kickups. gave no countdown")
    time.sleep(4.2)  # the countdown lasts three to four seconds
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
    time.sleep(0.3)
    compare(settle(browser, lambda rgb: pixel(rgb, 5, 240) == (0, 0, 0),
                   "Esc did not leave the match"), desktop_menu, "the menu after a match")
    if browser.eval("canvas.style.cursor") == "none":
        fail("the cursor stays hidden in the menu")

    # Esc in the menu: "BYE", and the page offers another game.
    browser.key("Escape")
    if not browser.wait_for("!cover.hidden && cover.textContent.startsWith('play again')", 5):
        fail("after BYE the page offers no other game")


def main():
    site, menu_file = sys.argv[1], sys.argv[2]
    desktop_menu = open(menu_file, "rb").read()
    server = chrome.Server(site)
    browser = chrome.Browser()
    try:
        play(browser, server.url, desktop_menu)
    finally:
        browser.close()
        server.close()
    print("browser: ok")


if __name__ == "__main__":
    main()
