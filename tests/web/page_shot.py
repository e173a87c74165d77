#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""Takes the README's picture of the browser version: the page in headless Chromium at
1024 x 768, a Regular match at Normal counting down beside the legend.

usage: tests/web/page_shot.py SITE-DIR OUT.png
"""
import base64
import sys
import time

import chrome


def main():
    site, out = sys.argv[1], sys.argv[2]
    server = chrome.Server(site)
    browser = chrome.Browser()
    try:
        browser.open(server.url)
        if not browser.wait_for("tavlo.presents.length >= 2", 30):
            raise SystemExit("no menu frame")
        browser.click(320, 400)  # the cover
        for x, y in ((280, 215), (280, 255)):  # "Regular.", then "Normal."
            browser.click(x, y)
            time.sleep(0.3)
        browser.move(630, 270)
        time.sleep(2.2)  # into the countdown
        shot = browser.call("Page.captureScreenshot", format="png")
        open(out, "wb").write(base64.b64decode(shot["data"]))
    finally:
        browser.close()
        server.close()


if __name__ == "__main__":
    main()
