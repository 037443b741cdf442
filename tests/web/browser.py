"""Headless Chromium over the DevTools protocol (through a pipe, so no port),
a static file server on 127.0.0.1, and PNG reading for comparing pictures.
Standard library only."""

import base64
import functools
import http.server
import json
import os
import shutil
import struct
import subprocess
import tempfile
import threading
import time
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "web"))
import serve  # noqa: E402 - web/serve.py, the page's own server


# ------------------------------------------------------------------ server

class Server:
    """Serves folders on 127.0.0.1 at a free port: `mounts` maps a URL prefix
    ("/" or "/solutions/") to a folder. Files with a .gz copy go compressed,
    as web/serve.py sends them."""

    def __init__(self, mounts):
        self.mounts = dict(mounts)
        # Offline: every request is cut off unanswered, as with no network.
        self.offline = False
        server = self

        class Handler(serve.Handler):
            def send_head(self):
                if server.offline:
                    self.close_connection = True
                    return None
                return super().send_head()

            def translate_path(self, path):
                path = path.split("?", 1)[0].split("#", 1)[0]
                for prefix, folder in sorted(server.mounts.items(), key=lambda m: -len(m[0])):
                    if path.startswith(prefix):
                        rel = path[len(prefix):]
                        parts = [p for p in rel.split("/") if p not in ("", ".", "..")]
                        return os.path.join(folder, *parts)
                return os.path.join(tempfile.gettempdir(), "nonexistent")

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def mount(self, prefix, folder):
        """Serves `folder` at `prefix` from now on."""
        self.mounts[prefix] = folder

    def url(self, path):
        return "http://127.0.0.1:%d%s" % (self.port, path)

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


# ----------------------------------------------------------------- browser

class BrowserError(Exception):
    pass


def find_chromium():
    for name in (os.environ.get("PLONK_CHROMIUM"), "chromium", "chromium-browser",
                 "google-chrome"):
        if name and shutil.which(name):
            return shutil.which(name)
    raise BrowserError("no Chromium found (install Debian's chromium or set PLONK_CHROMIUM)")


class Browser:
    """One headless Chromium with one page, driven over --remote-debugging-pipe.
    `profile` is the user data folder: the same folder again is the same
    browser coming back (its IndexedDB included)."""

    def __init__(self, profile, width=1280, height=752, autoplay=True):
        self.profile = profile
        args = [find_chromium(), "--headless", "--remote-debugging-pipe",
                "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height),
                "--enable-unsafe-swiftshader",
                "--disable-gpu", "--no-first-run", "--no-default-browser-check",
                "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--disable-quic", "--mute-audio", "about:blank"]
        # Sound without a gesture first, unless the test is of how it starts.
        if autoplay:
            args.insert(-1, "--autoplay-policy=no-user-gesture-required")
        # Chromium's sandbox does not start as root; a user keeps it.
        if hasattr(os, "geteuid") and os.geteuid() == 0:
            args.insert(2, "--no-sandbox")
        to_browser_r, self._to_browser = os.pipe()
        self._from_browser, from_browser_w = os.pipe()
        self.log = open(os.path.join(profile, "chromium.log"), "wb")

        def child_fds():
            os.dup2(to_browser_r, 3)
            os.dup2(from_browser_w, 4)

        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log, preexec_fn=child_fds, pass_fds=(3, 4))
        os.close(to_browser_r)
        os.close(from_browser_w)
        self._next = 0
        self._replies = {}
        self.events = []
        self._cond = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()
        targets = self.call("Target.getTargets")["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.target = page["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=page["targetId"],
                                 flatten=True)["sessionId"]
        for domain in ("Page", "Runtime"):
            self.page(domain + ".enable")
        self.page("Emulation.setDeviceMetricsOverride", width=width, height=height,
                  deviceScaleFactor=1, mobile=False)

    def _read(self):
        buf = b""
        while True:
            chunk = os.read(self._from_browser, 1 << 16)
            if not chunk:
                break
            buf += chunk
            while b"\0" in buf:
                raw, buf = buf.split(b"\0", 1)
                msg = json.loads(raw)
                with self._cond:
                    if "id" in msg:
                        self._replies[msg["id"]] = msg
                    else:
                        self.events.append(msg)
                    self._cond.notify_all()
        with self._cond:
            self._cond.notify_all()

    def call(self, method, session=None, timeout=60, **params):
        with self._cond:
            self._next += 1
            ident = self._next
        msg = {"id": ident, "method": method, "params": params}
        if session:
            msg["sessionId"] = session
        os.write(self._to_browser, json.dumps(msg).encode() + b"\0")
        deadline = time.monotonic() + timeout
        with self._cond:
            while ident not in self._replies:
                left = deadline - time.monotonic()
                if left <= 0 or self.proc.poll() is not None:
                    raise BrowserError("%s: no answer from Chromium" % method)
                self._cond.wait(min(left, 1))
            reply = self._replies.pop(ident)
        if "error" in reply:
            raise BrowserError("%s: %s" % (method, reply["error"].get("message")))
        return reply.get("result", {})

    def page(self, method, **params):
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression, timeout=60):
        r = self.page("Runtime.evaluate", expression=expression, returnByValue=True,
                      awaitPromise=True, timeout=timeout * 1000)
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            raise BrowserError("page script failed: %s" % (d.get("exception", {}).get(
                "description") or d.get("text")))
        return r["result"].get("value")

    def before_load(self, source):
        """Runs `source` in every document this page loads, before its scripts."""
        self.page("Page.addScriptToEvaluateOnNewDocument", source=source)

    def goto(self, url):
        self.page("Page.navigate", url=url)

    def reload(self):
        self.page("Page.reload", ignoreCache=False)

    def wait_for(self, expression, timeout, what):
        """Polls `expression` in the page until it is truthy; returns it."""
        deadline = time.monotonic() + timeout
        while True:
            try:
                value = self.evaluate(expression)
            except BrowserError:
                value = None  # the page is between documents
            if value:
                return value
            if time.monotonic() > deadline:
                raise BrowserError("timed out after %d s waiting for %s" % (timeout, what))
            time.sleep(0.1)

    def screenshot(self, path, clip=None):
        params = {"format": "png"}
        if clip:
            x, y, w, h = clip
            params["clip"] = {"x": x, "y": y, "width": w, "height": h, "scale": 1}
        data = base64.b64decode(self.page("Page.captureScreenshot", **params)["data"])
        with open(path, "wb") as f:
            f.write(data)
        return path

    def close(self):
        try:
            self.call("Browser.close", timeout=10)
        except BrowserError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self._to_browser)
        self.log.close()


# --------------------------------------------------------------------- PNG

def read_png(path):
    """(width, height, rows of RGB tuples flattened per row as bytes, 3 a pixel)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(path + ": not a PNG")
    pos, idat, head = 8, b"", None
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IHDR":
            head = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, color, _, _, interlace = head
    channels = {2: 3, 6: 4, 0: 1, 4: 2}.get(color)
    if depth != 8 or channels is None or interlace:
        raise ValueError(path + ": only 8-bit, non-interlaced grey/RGB(A) PNGs are read")
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        f = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(line))
        prev = line
    if channels == 3:
        return width, height, rows
    out = []
    for line in rows:
        if channels == 4:
            rgb = bytearray(width * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = line[0::4], line[1::4], line[2::4]
        elif channels == 1:
            rgb = bytes(v for v in line for _ in range(3))
        else:
            rgb = bytes(v for v in line[0::2] for _ in range(3))
        out.append(bytes(rgb))
    return width, height, out


def blocks(path, cols=32, rows=18):
    """The picture as a cols x rows grid of mean colours (0..255 floats)."""
    w, h, lines = read_png(path)
    sums = [[0.0, 0.0, 0.0, 0] for _ in range(cols * rows)]
    for y, line in enumerate(lines):
        by = y * rows // h
        for x in range(w):
            cell = sums[by * cols + x * cols // w]
            cell[0] += line[3 * x]
            cell[1] += line[3 * x + 1]
            cell[2] += line[3 * x + 2]
            cell[3] += 1
    return [(r / n, g / n, b / n) for r, g, b, n in sums]


def compare(a_path, b_path, cols=32, rows=18):
    """How alike two pictures are by content: (mean difference of the grid's
    colours over 0..255, share of cells differing by more than 40, spread of
    the second picture's cells). Layout, colours and large shapes count;
    anti-aliasing, font hinting and scaling do not."""
    a, b = blocks(a_path, cols, rows), blocks(b_path, cols, rows)
    diffs = [sum(abs(p - q) for p, q in zip(ca, cb)) / 3 for ca, cb in zip(a, b)]
    mean = [sum(c[i] for c in b) / len(b) for i in range(3)]
    spread = (sum(sum((c[i] - mean[i]) ** 2 for i in range(3)) for c in b) / len(b)) ** 0.5
    return sum(diffs) / len(diffs), sum(d > 40 for d in diffs) / len(diffs), spread
