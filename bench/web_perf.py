#!/usr/bin/python3
# SPDX-License-Identifier: Zlib
"""The browser build's figures, printed as one table (web_perf.sh runs it under Xvfb), for the
site and, given BEFORE-SITE-DIR, another build of it beside it (an earlier commit's):
  page load   from navigation to the first menu frame, against the bare SDL page (bare_start
              built the same way), the median of RUNS loads each taken in turns with the
              browser's cache off; served gzip-compressed by web/serve.py and plainly by
              Python's http.server;
  CPU         the CPU of the page (its renderer and the browser's GPU process, which draws and
              shows the page's frames) over PLAY_SECONDS on the mode menu and of a Regular match
              at Normal, each against the desktop game on the same screen on Xvfb alongside;
  pace        the median and 99th percentile of the interval between the presents of play
              (a point's second of stand-still, a gap of STILL_MS or more, is left out), and
              of the interval between the browser's frames that show a new picture, which is
              what the player sees (the intervals of a second's stand-still left out);
              against the floor of the browser itself: the interval between the animation
              frame callbacks of the bare page, which does nothing in them, with the desktop
              match alongside as for the game;
  size        the files the page loads, raw and as served compressed (the build's gzip
              copies).

usage: web_perf.py SITE-DIR BARE-DIR DESKTOP-GAME RUNS PLAY_SECONDS [BEFORE-SITE-DIR]
"""
import gzip
import os
import statistics
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
import chrome  # noqa: E402

cpu_ticks = chrome.cpu_ticks

# A point stands the game still for a second: a gap between presents this long is one.
STILL_MS = 900


def tree_ticks(pids):
    total = 0
    for pid in pids:
        try:
            total += cpu_ticks(pid)
        except OSError:
            pass  # a helper process that has ended
    return total


def percentile(values, p):
    values = sorted(values)
    i = max(0, min(len(values) - 1, int(len(values) * p + 0.999999) - 1))
    return values[i]


class PlainServer(chrome.Server):
    """Python's own http.server: the site as it lies, uncompressed."""

    def __init__(self, site):
        self.port = chrome.free_port()
        self.proc = subprocess.Popen([sys.executable, "-m", "http.server", "--bind", "127.0.0.1",
                                      "--directory", site, str(self.port)],
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.url = "http://127.0.0.1:%d/" % self.port
        chrome.wait_served(self.url)


def first_frame_ms(browser, url, nth):
    """Navigation start to the page's NTH present, in ms."""
    browser.open(url)
    if not browser.wait_for("window.tavlo && tavlo.presents.length >= %d" % nth, 60):
        raise SystemExit("no frame from %s:\n%s" % (url, "\n".join(browser.console)))
    return browser.eval("tavlo.presents[%d]" % (nth - 1))


def page_load(browser, site_urls, bare_url, runs):
    """The median load of each site and of the bare page, taken in turns."""
    loads = [[] for _ in site_urls]
    bare = []
    for _ in range(runs):
        bare.append(first_frame_ms(browser, bare_url, 1))
        # The game's first present is the black screen at the end of its start-up; the second
        # is its first menu frame.
        for url, load in zip(site_urls, loads):
            load.append(first_frame_ms(browser, url, 2))
    return [statistics.median(load) for load in loads], statistics.median(bare)


def xdo(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


def desktop_game(game, match):
    """Starts the desktop game on Xvfb, and with MATCH a Regular match at Normal in it; returns
    the process."""
    proc = subprocess.Popen([game], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            env=dict(os.environ, SDL_AUDIODRIVER="dummy"))
    for _ in range(300):
        out = subprocess.run(["xdotool", "search", "--all", "--pid", str(proc.pid), "--name",
                              "^Tavlo v0.6$"], capture_output=True, text=True).stdout.split()
        if out:
            break
        time.sleep(0.1)
    else:
        raise SystemExit("the desktop game opened no window")
    win = out[0]
    xdo("windowfocus", win)
    if not match:
        xdo("mousemove", 0, 0)  # off the window: the menu as it first shows
        return proc
    for x, y in ((280, 215), (280, 255)):
        xdo("mousemove", "--window", win, x, y)
        time.sleep(0.3)
        xdo("click", 1)
        time.sleep(0.3)
    xdo("mousemove", "--window", win, 320, 240)
    return proc


def browser_game(browser, url, match):
    browser.open(url)
    if not browser.wait_for("typeof phase !== 'undefined' && phase === 'ready'", 60):
        raise SystemExit("no menu frame from " + url)
    browser.key("Enter")  # the cover
    if not match:
        return
    for x, y in ((280, 215), (280, 255)):
        browser.click(x, y)
        time.sleep(0.3)
    browser.move(320, 240)


def play_figures(browser, url, game, seconds, match=True):
    """CPU of the page (renderer and GPU process), the whole browser and the desktop game over
    SECONDS of a match (or, without MATCH, of the mode menu) in each, side by side, with the
    page's frame intervals."""
    desktop = desktop_game(game, match)
    try:
        browser_game(browser, url, match)
        time.sleep(5 if match else 1)  # the countdowns
        # Each animation frame of the page, with the presents made by then.
        browser.eval("window.shown = []; (function f(t) { shown.push([t, tavlo.presents.length]);"
                     " requestAnimationFrame(f); })(performance.now())")
        page = [browser.renderer_pid(), browser.gpu_pid()]
        every = browser.all_pids()
        n0 = browser.eval("tavlo.presents.length")
        t0 = time.monotonic()
        r0, a0, d0 = tree_ticks(page), tree_ticks(every), cpu_ticks(desktop.pid)
        time.sleep(seconds)
        r1, a1, d1 = tree_ticks(page), tree_ticks(every), cpu_ticks(desktop.pid)
        span = time.monotonic() - t0
        stamps = browser.eval("tavlo.presents.slice(%d)" % n0)
        shown = browser.eval("shown")
    finally:
        desktop.kill()
        desktop.wait()
    hz = os.sysconf("SC_CLK_TCK")
    share = lambda ticks: 100.0 * ticks / hz / span
    gaps = [b - a for a, b in zip(stamps, stamps[1:])]
    intervals = [gap for gap in gaps if gap < STILL_MS]
    new_pictures = [t for (t, n), (_, before) in zip(shown[1:], shown) if n > before]
    seen = [b - a for a, b in zip(new_pictures, new_pictures[1:]) if b - a < 250]
    return {"page": share(r1 - r0), "browser": share(a1 - a0), "desktop": share(d1 - d0),
            "median": statistics.median(intervals), "p99": percentile(intervals, 0.99),
            "seen_median": statistics.median(seen), "seen_p99": percentile(seen, 0.99),
            "frames": len(stamps) - (len(gaps) - len(intervals)),
            "points": len(gaps) - len(intervals)}


def bare_frames(browser, url, game, seconds):
    """The interval between the animation frame callbacks of the bare page over SECONDS, stamped
    as the game's presents are (the moment the callback runs), with the desktop game playing
    alongside: the browser's own pace, the floor of the present interval. Also the browser's
    frame rate from the frames' own time stamps."""
    desktop = desktop_game(game, True)
    try:
        browser.open(url)
        if not browser.wait_for("window.tavlo && tavlo.presents.length >= 1", 60):
            raise SystemExit("no frame from " + url)
        browser.eval("window.ticks = []; window.stamps = []; (function f(t) {"
                     " ticks.push(performance.now()); stamps.push(t); requestAnimationFrame(f);"
                     " })(performance.now())")
        time.sleep(seconds)
        ticks, stamps = browser.eval("ticks"), browser.eval("stamps")
    finally:
        desktop.kill()
        desktop.wait()
    intervals = [b - a for a, b in zip(ticks, ticks[1:])]
    return {"median": statistics.median(intervals), "p99": percentile(intervals, 0.99),
            "hz": 1000.0 * (len(stamps) - 2) / (stamps[-1] - stamps[1])}


# What the page loads; the manifest's icons are fetched by the browser only to install the game.
PAGE_FILES = ("index.html", "index.js", "index.wasm", "index.data", "favicon.png",
              "manifest.webmanifest", "sw.js")


def site_size(site):
    raw = packed = 0
    for name in PAGE_FILES:
        path = os.path.join(site, name)
        raw += os.path.getsize(path)
        packed += os.path.getsize(path + ".gz") if os.path.exists(path + ".gz") else \
            len(gzip.compress(open(path, "rb").read(), 9))
    return raw, packed


def main():
    site, bare_site, game, runs, seconds = sys.argv[1:6]
    sites = [site] + sys.argv[6:7]
    runs, seconds = int(runs), int(seconds)
    load_before = open("/proc/loadavg").read().split()[:3]
    gz_sites, gz_bare = [chrome.Server(s) for s in sites], chrome.Server(bare_site)
    plain_sites, plain_bare = [PlainServer(s) for s in sites], PlainServer(bare_site)
    browser = chrome.Browser()
    try:
        # A first visit each time: nothing kept, and no service worker serving the files.
        browser.call("Network.enable")
        browser.call("Network.setCacheDisabled", cacheDisabled=True)
        browser.call("Network.setBypassServiceWorker", bypass=True)
        load_gz = page_load(browser, [s.url for s in gz_sites], gz_bare.url, runs)
        load_plain = page_load(browser, [s.url for s in plain_sites], plain_bare.url, runs)
        browser.call("Network.setCacheDisabled", cacheDisabled=False)
        menus = [play_figures(browser, s.url, game, seconds, match=False) for s in gz_sites]
        matches = [play_figures(browser, s.url, game, seconds) for s in gz_sites]
        floor = bare_frames(browser, gz_bare.url, game, seconds)
    finally:
        browser.close()
        for server in gz_sites + plain_sites + [gz_bare, plain_bare]:
            server.close()
    sizes = [site_size(s) for s in sites]
    load_after = open("/proc/loadavg").read().split()[:3]

    def line(label, cells, target=""):
        cells = list(cells) + [""] * (2 - len(cells))
        print("| %-52s | %14s | %14s | %14s |" % (label, cells[0], cells[1], target))

    line("figure", ["this build", "before"][:len(sites)], "target")
    line("---", ["---", "---"][:len(sites)], "---")
    for name, (game_ms, bare_ms) in (("gzip (web.sh)", load_gz), ("plain", load_plain)):
        line("page load to the first menu frame, %s, median of %d" % (name, runs),
             ["%.0f ms" % ms for ms in game_ms])
        line("  bare SDL page, same server", ["%.0f ms" % bare_ms])
        line("  ratio", ["%.2f" % (ms / bare_ms) for ms in game_ms], "at most 1.5")
    for figures, what in ((menus, "the menu"), (matches, "a Regular match")):
        line("page CPU (renderer + GPU) over %d s of %s" % (seconds, what),
             ["%.1f %% core" % f["page"] for f in figures], "at most desktop")
        line("whole browser CPU, same span", ["%.1f %% core" % f["browser"] for f in figures])
        line("desktop game CPU alongside, same span",
             ["%.1f %% core" % f["desktop"] for f in figures])
        line("  ratio", ["%.2f" % (f["page"] / f["desktop"]) for f in figures], "at most 1")
    for key, label, target in (("median", "present interval, median", "16.7 ms"),
                               ("p99", "present interval, 99th percentile", "at most 20 ms"),
                               ("seen_median", "new picture shown, interval median", "16.7 ms"),
                               ("seen_p99", "new picture shown, 99th percentile",
                                "at most 20 ms")):
        line(label, ["%.2f ms" % f[key] for f in matches], target)
        if key in ("median", "p99"):
            line("  bare page's animation frame callbacks, same span", ["%.2f ms" % floor[key]])
    line("what the page loads, raw", ["%.0f KB" % (raw / 1000) for raw, _ in sizes])
    line("what the page loads, as served (gzip -9)",
         ["%.0f KB" % (packed / 1000) for _, packed in sizes], "at most 400 KB")
    print()
    print("frames of play: %s; points (a second's stand-still each, left out): %s"
          % (" and ".join(str(f["frames"]) for f in matches),
             " and ".join(str(f["points"]) for f in matches)))
    print("the browser's animation frames: %.2f a second" % floor["hz"])
    print("load average %s before, %s after." % (" ".join(load_before), " ".join(load_after)))


if __name__ == "__main__":
    main()
