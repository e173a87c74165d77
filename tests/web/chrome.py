# SPDX-License-Identifier: Zlib
"""Headless Chromium driven over its DevTools protocol, and the built site served beside it.

The browser test and the browser benchmark share it. Chromium runs with a fresh profile and
without any of its own traffic; the site is served by web/serve.py on a free port of 127.0.0.1.
"""
import base64
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request

import websocket

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CHROMIUM_FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
                  "--no-first-run", "--disable-background-networking",
                  "--disable-component-update", "--disable-sync", "--mute-audio",
                  "--window-size=1024,768", "--remote-debugging-port=0", "about:blank"]

# Runs before the page's own scripts: every present of the game is stamped, and every sound
# source counted while it plays (a source stopped by the game counts as ended at once). Boxes
# of the canvas can be watched: each present, the most pixels of the game's white text seen in
# each, so a message that shows for a moment is not missed. The page can be told that it is
# hidden or shown, as the browser tells it; hideOn hides it right after the pass whose present
# first lights a watched box, so that what shows then cannot have run out before.
HOOKS = """
window.tavlo = {presents: [], started: 0, live: 0, maxLive: 0, watched: {}, hideOn: null};
tavlo.watch = (name, box) => { tavlo.watched[name] = {box: box, most: 0}; };
tavlo.setHidden = (hidden) => {
  Object.defineProperty(document, 'hidden', {configurable: true, get: () => hidden});
  document.dispatchEvent(new Event('visibilitychange'));
};
Object.defineProperty(window, 'Module', {
  configurable: true,
  get() { return this._module; },
  set(m) {
    m.onPresent = () => {
      tavlo.presents.push(performance.now());
      for (const w of Object.values(tavlo.watched)) {
        const d = m.canvas.getContext('2d').getImageData(...w.box).data;
        let white = 0;
        for (let i = 0; i < d.length; i += 4) white += Math.min(d[i], d[i + 1], d[i + 2]) > 150;
        w.most = Math.max(w.most, white);
      }
      if (tavlo.hideOn && tavlo.watched[tavlo.hideOn].most > 0) {
        tavlo.hideOn = null;
        Promise.resolve().then(() => tavlo.setHidden(true));
      }
    };
    this._module = m;
  }
});
const start = AudioBufferSourceNode.prototype.start;
const stop = AudioBufferSourceNode.prototype.stop;
AudioBufferSourceNode.prototype.start = function(...args) {
  tavlo.started++; tavlo.live++; tavlo.maxLive = Math.max(tavlo.maxLive, tavlo.live);
  this.addEventListener('ended', () => { if (!this.tavloStopped) tavlo.live--; this.tavloStopped = true; });
  return start.apply(this, args);
};
AudioBufferSourceNode.prototype.stop = function(...args) {
  if (!this.tavloStopped) tavlo.live--;
  this.tavloStopped = true;
  return stop.apply(this, args);
};
"""

# The windows virtual key codes that emscripten's SDL reads.
KEYS = {"Escape": 27, "Enter": 13, "ArrowDown": 40, "ArrowUp": 38, "s": 83, "p": 80, "q": 81}


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def cpu_ticks(pid):
    """User and system time of process PID so far, in clock ticks."""
    stat = open("/proc/%d/stat" % pid).read()
    fields = stat[stat.rindex(")") + 2:].split()
    return int(fields[11]) + int(fields[12])


def wait_served(url):
    for _ in range(100):
        try:
            urllib.request.urlopen(url, timeout=1).read()
            return
        except OSError:
            time.sleep(0.1)
    raise RuntimeError("no server answers on " + url)


class Server:
    """web/serve.py serving SITE on a free port."""

    def __init__(self, site):
        self.port = free_port()
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "web", "serve.py"),
                                      site, str(self.port)])
        self.url = "http://127.0.0.1:%d/" % self.port
        wait_served(self.url)

    def close(self):
        self.proc.terminate()
        self.proc.wait()


class Browser:
    """One headless Chromium with one page, driven over the DevTools protocol."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="tavlo-chromium-")
        self.proc = subprocess.Popen(["chromium", "--user-data-dir=" + self.profile] +
                                     CHROMIUM_FLAGS, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        for _ in range(300):
            if os.path.exists(port_file) and open(port_file).read().count("\n") >= 1:
                break
            if self.proc.poll() is not None:
                raise RuntimeError("chromium ended at start")
            time.sleep(0.1)
        port = open(port_file).read().split("\n")[0]
        targets = json.load(urllib.request.urlopen("http://127.0.0.1:%s/json" % port))
        page = next(t for t in targets if t["type"] == "page")
        self.ws = websocket.create_connection(page["webSocketDebuggerUrl"], timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.console = []  # the page's console lines and uncaught errors
        self.call("Runtime.enable")
        self.call("Page.enable")
        self.call("Page.addScriptToEvaluateOnNewDocument", source=HOOKS)

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": method, "params": params}))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("method") == "Runtime.consoleAPICalled":
                self.console.append(" ".join(str(a.get("value", a.get("description", "")))
                                             for a in reply["params"]["args"]))
            elif reply.get("method") == "Runtime.exceptionThrown":
                details = reply["params"]["exceptionDetails"]
                thrown = details.get("exception", {})
                self.console.append("error: %s" % thrown.get("description", thrown.get(
                    "value", details.get("text"))))
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})

    def eval(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, seconds=20):
        """Waits until EXPRESSION is true in the page; False when the time is up."""
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            if self.eval(expression):
                return True
            time.sleep(0.05)
        return False

    def watch(self, name, box):
        """From now on, the most white text pixels in BOX (x, y, w, h) of any present are
        tavlo.watched.NAME.most in the page."""
        self.eval("tavlo.watch(%r, %r)" % (name, list(box)))

    def open(self, url):
        self.call("Page.navigate", url=url)

    def all_pids(self):
        """The browser's processes."""
        out = subprocess.run(["pgrep", "-s", str(self.proc.pid)], capture_output=True,
                             text=True).stdout
        return [int(p) for p in out.split()]

    def gpu_pid(self):
        """The process id of the browser's GPU process, which composites and shows the pages'
        frames (in software here)."""
        out = subprocess.run(["pgrep", "-s", str(self.proc.pid), "-f", "type=gpu-process"],
                             capture_output=True, text=True).stdout
        return int(out.split()[0])

    def renderer_pid(self):
        """The process id of the renderer that runs the page: the busiest renderer."""
        out = subprocess.run(["pgrep", "-s", str(self.proc.pid), "-f", "type=renderer"],
                             capture_output=True, text=True).stdout
        pids = [int(p) for p in out.split()]
        return max(pids, key=cpu_ticks)

    # --- The viewport and the page's visibility ---

    def emulate(self, width, height, scale=1, touch=False):
        """A viewport of WIDTH x HEIGHT CSS pixels at device scale SCALE; with TOUCH, a phone's
        (a touch screen, no mouse). Takes effect for the next page loaded."""
        self.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=scale, mobile=touch)
        self.call("Emulation.setTouchEmulationEnabled", enabled=touch, maxTouchPoints=5)

    def set_visible(self, visible):
        """Shows or hides the page, as minimising the browser's window does."""
        window = self.call("Browser.getWindowForTarget")["windowId"]
        self.call("Browser.setWindowBounds", windowId=window,
                  bounds={"windowState": "normal" if visible else "minimized"})

    # --- Input: at game pixels of the canvas however it is scaled, or at CSS pixels ---

    def to_page(self, x, y):
        """The page's CSS pixel over game pixel (x, y)."""
        left, top, width, height = self.eval(
            "(r => [r.left, r.top, r.width, r.height])(canvas.getBoundingClientRect())")
        return left + (x + 0.5) * width / 640, top + (y + 0.5) * height / 480

    def mouse(self, kind, x, y):
        self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                  clickCount=1 if kind != "mouseMoved" else 0)

    def move(self, x, y):
        """Moves the mouse to game pixel (x, y)."""
        self.mouse("mouseMoved", *self.to_page(x, y))

    def click(self, x, y):
        """A click at game pixel (x, y), the mouse moved there first."""
        self.click_page(*self.to_page(x, y))

    def click_page(self, x, y):
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.mouse(kind, x, y)

    def touch(self, kind, points):
        self.call("Input.dispatchTouchEvent", type=kind,
                  touchPoints=[{"x": x, "y": y} for x, y in points])

    def tap_page(self, x, y):
        """A finger's tap at CSS pixel (x, y)."""
        self.touch("touchStart", [(x, y)])
        self.touch("touchEnd", [])

    def tap(self, x, y):
        """A finger's tap at game pixel (x, y)."""
        self.tap_page(*self.to_page(x, y))

    def drag(self, path):
        """A finger put down at the first game pixel of PATH, moved through the others, and
        lifted."""
        points = [self.to_page(x, y) for x, y in path]
        self.touch("touchStart", points[:1])
        for point in points[1:]:
            self.touch("touchMove", [point])
        self.touch("touchEnd", [])

    def key(self, name):
        code = KEYS.get(name, ord(name.upper()) if len(name) == 1 else 0)
        text = name if len(name) == 1 else ("\r" if name == "Enter" else "")
        self.call("Input.dispatchKeyEvent", type="keyDown", key=name, text=text,
                  windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)
        self.call("Input.dispatchKeyEvent", type="keyUp", key=name,
                  windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)

    # --- The picture ---

    def canvas_rgb(self, x=0, y=0, w=640, h=480):
        """The canvas's box of W x H at (X, Y) as RGB bytes, row by row."""
        data = self.eval("""(() => {
            const d = canvas.getContext('2d').getImageData(%d, %d, %d, %d).data;
            const rgb = new Uint8Array(d.length / 4 * 3);
            for (let i = 0, o = 0; i < d.length; i += 4) {
              rgb[o++] = d[i]; rgb[o++] = d[i + 1]; rgb[o++] = d[i + 2];
            }
            let s = '';
            for (let i = 0; i < rgb.length; i += 8192)
              s += String.fromCharCode.apply(null, rgb.subarray(i, i + 8192));
            return btoa(s);
        })()""" % (x, y, w, h))
        return base64.b64decode(data)

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        try:
            os.killpg(self.proc.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        self.proc.wait()
        shutil.rmtree(self.profile, ignore_errors=True)
