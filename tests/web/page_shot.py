#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""Takes the README's pictures of the browser version in headless Chromium: the page at
1024 x 768 with a Regular match at Normal counting down beside the legend, and the page on a
390 x 844 phone held on its side, a Kickups match counting down beside the on-screen controls.

usage: tests/web/page_shot.py SITE-DIR OUT.png PHONE-OUT.png
"""
import base64
import sys
import time

import chrome


def shot(browser, out):
    picture = browser.call("Page.captureScreenshot", format="png")
    open(out, "wb").write(base64.b64decode(picture["data"]))


def ready(browser, url):
    browser.open(url)
    if not browser.wait_for("typeof phase !== 'undefined' && phase === 'ready'", 60):
        raise SystemExit("the game did not get ready")


def main():
    site, out, phone_out = sys.argv[1:4]
    server = chrome.Server(site)
    browser = chrome.Browser()
    try:
        ready(browser, server.url)
        browser.click(320, 400)  # the cover
        for x, y in ((280, 215), (280, 255)):  # "Regular.", then "Normal."
            browser.click(x, y)
            time.sleep(0.3)
        browser.move(630, 270)
        time.sleep(2.2)  # into the countdown
        shot(browser, out)

        browser.emulate(844, 390, 2, touch=True)
        ready(browser, server.url)
        browser.tap(320, 400)  # the cover
        browser.tap(280, 255)  # "Kickups."
        time.sleep(2.2)
        shot(browser, phone_out)
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
