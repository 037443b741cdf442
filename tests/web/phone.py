"""The page on a phone: Chromium's phone emulation (a mobile viewport at three
device pixels a CSS pixel, touch for the pointer) and raw touch events, no
mouse. run_test.py runs these checks after the desktop ones:

  play        taps through the menu to level 1 (the game's own buttons, found
              where the desktop game lays them out) and throws by a drag
  sound       the taps on the game alone started its sound
  hide        a second tab in front: the sound stops, the frames stop, the
              data is stored while the page is hidden; back, the pull that
              was in progress has slid home unthrown
  buttons     every button of the screens a player taps is at least 44 CSS px
              on the smallest landscape phone (640x360)
  layout      no help bar, no selection or context menu, the safe areas
              kept clear, the fullscreen button, and in portrait the picture
              asking to turn the phone
  install     the browser finds nothing against installing the page
  offline     with the site gone, a reload still starts the game
  update      a build with one changed byte replaces the offline copy, and
              only the new one is kept
and prints the first frame's time on a throttled phone profile.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LANDSCAPE = (844, 390)
PORTRAIT = (390, 844)
SMALLEST = (640, 360)  # the smallest landscape phone the layout is made for
MIN_TARGET = 44  # CSS px, a fingertip
# Level 1's camera: 72 px a world unit about the picture's centre; the ball
# waits at (-6, -1.82).
BALL = (640 - 6 * 72, 360 + 1.82 * 72)
PULLED = (640 - 6.85 * 72, 360 + 2.634 * 72)


def phone(b, size, portrait=False):
    w, h = size
    b.page("Emulation.setDeviceMetricsOverride", width=w, height=h, deviceScaleFactor=3,
           mobile=True, screenOrientation={"type": "portraitPrimary" if portrait else
                                           "landscapePrimary", "angle": 0 if portrait else 90})
    b.page("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)


def canvas_rect(b):
    return b.evaluate("(() => { const r = document.getElementById('canvas')"
                      ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height]; })()")


def to_css(b, point):
    left, top, w, h = canvas_rect(b)
    return left + point[0] * w / 1280, top + point[1] * h / 720


def touch(b, kind, point=None):
    points = [] if point is None else [{"x": point[0], "y": point[1], "id": 1,
                                        "radiusX": 6, "radiusY": 6, "force": 1}]
    b.page("Input.dispatchTouchEvent", type=kind, touchPoints=points)


def tap(b, ref):
    p = to_css(b, ref)
    touch(b, "touchStart", p)
    time.sleep(0.08)
    touch(b, "touchEnd")


def pull(b, frm, to, steps=6):
    """A finger down on `frm` that drags to `to` and stays down."""
    a, z = to_css(b, frm), to_css(b, to)
    touch(b, "touchStart", a)
    for i in range(1, steps + 1):
        time.sleep(0.03)
        touch(b, "touchMove", (a[0] + (z[0] - a[0]) * i / steps, a[1] + (z[1] - a[1]) * i / steps))
    time.sleep(0.15)


def region(b, out, name, ref, half=110):
    """A screenshot of the canvas around a reference point."""
    left, top, w, h = canvas_rect(b)
    s = w / 1280
    clip = (left + (ref[0] - half) * s, top + (ref[1] - half) * s, 2 * half * s, 2 * half * s)
    return b.screenshot(os.path.join(out, "phone-" + name + ".png"), clip)


def settled(b, out, name, ref, timeout):
    """The region once it holds still (the camera back at the slingshot, the
    next ball arrived): two pictures a second apart alike."""
    deadline = time.monotonic() + timeout
    last = region(b, out, name, ref)
    while True:
        time.sleep(1)
        shot = os.path.join(out, "phone-" + name + "-last.png")
        shutil.copyfile(last, shot)
        now = region(b, out, name, ref)
        if browser.compare(shot, now, 8, 8)[0] < 1.5:
            os.remove(shot)
            return now
        if time.monotonic() > deadline:
            raise AssertionError("the slingshot never held still (%s)" % now)
        last = now


def frames(b):
    return b.evaluate("plonkProbe.frames")


# ------------------------------------------------------ the desktop's layout

def desktop_dumps(game, out, steps, args=()):
    """Runs the desktop game headless through `steps` (script lines, each
    run after the one before) and dumps the screen before each: [dump, ...]."""
    data = tempfile.mkdtemp(prefix="plonk-phone-")
    try:
        script = ["ads none", "frames 60"]
        paths = []
        for i, lines in enumerate(steps):
            paths.append(os.path.join(data, "step%d.json" % i))
            script.append("dump " + paths[-1])
            script += lines
        with open(os.path.join(data, "s.txt"), "w") as f:
            f.write("\n".join(script) + "\n")
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   PLONK_ASSET_DIR=os.path.join(ROOT, "assets"))
        subprocess.run([game, "--headless", "--data-dir", os.path.join(data, "d"), "--seed", "1",
                        "--script", os.path.join(data, "s.txt")] + list(args), check=True,
                       env=env, stdout=subprocess.DEVNULL)
        return [json.load(open(p)) for p in paths]
    finally:
        shutil.rmtree(data, ignore_errors=True)


def buttons(dump):
    """The active buttons of a dump: {path: (centre x, centre y, w, h)} in
    the 1280x720 reference, y down."""
    found = {}

    def walk(objects, prefix):
        for o in objects:
            path = prefix + o["name"]
            if o.get("activeInHierarchy") and "size" in o and any(
                    c["type"] == "Button" for c in o["components"]):
                (x, y), (w, h), (px, py) = o["position"][:2], o["size"], o["pivot"]
                found[path] = (640 + x + (0.5 - px) * w, 360 - (y + (0.5 - py) * h), w, h)
            walk(o["children"], path + "/")

    walk(dump["scene"]["objects"], "")
    return found


def button(dump, suffix):
    for path, box in buttons(dump).items():
        if path.endswith(suffix):
            return box
    raise AssertionError("no active button %s on the desktop's screen (%s)" % (
        suffix, ", ".join(sorted(buttons(dump)))))


# The taps from the menu into level 1, by the button each one presses, with
# the desktop's way to the same screen.
TO_LEVEL = [("Canvas/Menu/PlayButton", ["click Canvas/Menu/PlayButton", "wait 1"]),
            ("/Content/Image/Play", ["click ScoreHelp/Content/Image/Play", "wait 1"]),
            ("StartScreen/Content/Play", [])]

# Screens whose buttons a phone player taps, each reached the desktop's way
# from the one before: (the run's command line, {screen: script lines}).
SCREENS = [
    ([], {
        "menu": [],
        "settings": ["click Canvas/Menu/SettingsButton", "wait 1"],
        "daily bonus": ["back", "wait 1", "click Canvas/Menu/DailyBonusButton", "wait 1"],
        "coins for a video": ["back", "wait 1", "click Canvas/Menu/CoinsVideoButton", "wait 1"],
        "more apps": ["back", "wait 1", "click Canvas/Menu/MoreAppsButton", "wait 1"],
        "levels": ["back", "wait 1", "pref CurrentLevel 3", "click Canvas/Menu/LevelsButton",
                   "wait 1"],
        "stake": ["back", "wait 1", "pref LevelHint 1", "click Canvas/Menu/PlayButton",
                  "wait 1"],
        "level": ["click StartScreen/Content/Play", "wait 2"],
        "quit question": ["back", "wait 1"],
    }),
    (["--scene", "Score"], {
        "score mode": ["wait 1"],
        "score result": ["wait 21"],
    }),
]
# ---------------------------------------------------------------- the checks

class PhoneRun:
    def __init__(self, server, site, game, out, timeout, figures):
        self.server, self.site, self.game, self.out = server, site, game, out
        self.timeout, self.figures = timeout, figures
        self.profile = tempfile.mkdtemp(prefix="plonk-phone-")
        # No autoplay exemption: the sound may start only as a phone lets it.
        self.b = browser.Browser(self.profile, *LANDSCAPE, autoplay=False)
        self.b.before_load(FRAME_PROBE_SOURCE)
        phone(self.b, LANDSCAPE)
        self.before = None

    def close(self):
        self.b.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def start(self, url):
        self.b.goto(self.server.url(url))
        self.b.wait_for("window.plonkProbe && document.body.dataset.plonkRunning || "
                        "document.body.dataset.plonkError", self.timeout, "the game to start")
        error = self.b.evaluate("document.body.dataset.plonkError || ''")
        if error:
            raise AssertionError("the page failed: " + error)
        n = frames(self.b)
        self.b.wait_for("plonkProbe.frames >= %d" % (n + 60), self.timeout, "60 frames")

    def play(self):
        b = self.b
        # The page with no ads, the way the desktop's reference runs.
        self.start("/index.html?seed=1&script=/checks/phone.txt")
        dumps = desktop_dumps(self.game, self.out, [lines for _, lines in TO_LEVEL])
        b.screenshot(os.path.join(self.out, "phone-menu.png"))
        for (path, _), dump in zip(TO_LEVEL, dumps):
            x, y, _, _ = button(dump, path)
            tap(b, (x, y))
            time.sleep(1.2)
        # In the level once the ball has reached the slingshot.
        time.sleep(1.5)
        b.screenshot(os.path.join(self.out, "phone-level.png"))
        self.before = region(b, self.out, "ball-waiting", BALL)
        ref = os.path.join(self.out, "phone-ball-reference.png")
        shutil.copyfile(self.before, ref)
        # A throw by a drag: the ball leaves the slingshot.
        pull(b, BALL, PULLED)
        touch(b, "touchEnd")
        time.sleep(0.4)
        gone = region(b, self.out, "ball-thrown", BALL)
        mean, _, _ = browser.compare(ref, gone, 8, 8)
        if mean < 6:
            raise AssertionError("the drag threw nothing: the slingshot looks as before (%s)" % gone)

    def sound(self):
        state = self.b.evaluate("(Module.SDL2 && Module.SDL2.audioContext) ? "
                                "Module.SDL2.audioContext.state : 'none'")
        if state != "running":
            raise AssertionError("after the taps the sound is %s, not running" % state)

    def hide(self):
        b = self.b
        self.before = settled(b, self.out, "ball-before-hiding", BALL, self.timeout)
        pull(b, BALL, PULLED)
        stored = b.evaluate("plonk.savedHidden || 0")
        # A second tab in front of the game's.
        other = b.call("Target.createTarget", url="about:blank")["targetId"]
        try:
            b.wait_for("document.visibilityState === 'hidden'", 20, "the page to be hidden")
            b.wait_for("(plonk.savedHidden || 0) > %d" % stored, 20,
                       "the data stored while the page is hidden")
            n = frames(b)
            time.sleep(1.5)
            state = b.evaluate("Module.SDL2.audioContext.state")
            still = frames(b) - n
            hidden = b.evaluate("document.visibilityState")
        finally:
            b.call("Target.closeTarget", targetId=other)
            b.call("Target.activateTarget", targetId=b.target)
        if state != "suspended":
            raise AssertionError("hidden, the sound is %s" % state)
        if still > 1:
            raise AssertionError("hidden, the game ran %d frames" % still)
        if hidden != "hidden":
            raise AssertionError("the page was %s behind the second tab" % hidden)
        b.wait_for("document.visibilityState === 'visible'", 20, "the page to come back")
        # The finger's touch ends with the page out of sight (a phone cancels
        # it); the pull has gone home without its release.
        try:
            b.call("Input.dispatchTouchEvent", session=b.session, timeout=5, type="touchCancel",
                   touchPoints=[])
        except browser.BrowserError:
            pass
        time.sleep(1.5)
        after = region(b, self.out, "ball-after-hiding", BALL)
        mean, _, _ = browser.compare(self.before, after, 8, 8)
        if mean > 4:
            raise AssertionError("back from hiding, the slingshot is not as it was before the "
                                 "pull (%.1f apart: %s vs %s)" % (mean, self.before, after))
        tapped = b.evaluate("plonk.log.join('\\n')")
        if "Cannot" in tapped:
            raise AssertionError(tapped)

    def layout(self):
        b = self.b
        got = b.evaluate("""(() => {
          const s = (id) => getComputedStyle(document.getElementById(id));
          const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});
          document.getElementById('help').dispatchEvent(e);
          const meta = document.querySelector('meta[name=viewport]').content;
          const fs = document.getElementById('fullscreen').getBoundingClientRect();
          return {help: s('help').display, select: getComputedStyle(document.body).userSelect,
                  callout: getComputedStyle(document.body).webkitTouchCallout || 'none',
                  menu: e.defaultPrevented, cover: meta.indexOf('viewport-fit=cover') >= 0,
                  fullscreen: [fs.left, fs.top, fs.width, fs.height],
                  fullscreenShown: s('fullscreen').display !== 'none'};
        })()""")
        problems = []
        if got["help"] != "none":
            problems.append("the help bar shows on a touch screen")
        if got["select"] != "none" or got["callout"] != "none":
            problems.append("text can be selected or called out (%s, %s)" % (got["select"],
                                                                            got["callout"]))
        if not got["menu"]:
            problems.append("a long press opens the context menu")
        if not got["cover"]:
            problems.append("the page does not cover the screen to its edges (viewport-fit)")
        if not got["fullscreenShown"] or min(got["fullscreen"][2:]) < MIN_TARGET:
            problems.append("no fullscreen button of at least %d px: %s" % (MIN_TARGET,
                                                                             got["fullscreen"]))
        # A notch on the left: the game keeps out of it.
        try:
            b.page("Emulation.setSafeAreaInsetsOverride", insets={"left": 47, "right": 0,
                                                                  "top": 0, "bottom": 21})
            time.sleep(0.3)
            left, top, w, h = canvas_rect(b)
            fs = b.evaluate("document.getElementById('fullscreen').getBoundingClientRect().left")
            if left < 47 or top + h > LANDSCAPE[1] - 21 + 0.5 or fs < 47:
                problems.append("the game or its button lies under the safe-area insets "
                                "(canvas at %.0f,%.0f %.0fx%.0f)" % (left, top, w, h))
            b.page("Emulation.setSafeAreaInsetsOverride", insets={})
        except browser.BrowserError as e:
            print("         (no safe-area emulation in this Chromium: %s)" % e)
        b.screenshot(os.path.join(self.out, "phone-fullscreen-button.png"), (0, 0, 120, 120))
        # The button asks for the whole screen; the lock to landscape may be
        # refused without a word.
        box = b.evaluate("(() => { const r = document.getElementById('fullscreen')"
                         ".getBoundingClientRect(); return [r.left, r.top, r.width, r.height];"
                         " })()")
        touch(b, "touchStart", (box[0] + box[2] / 2, box[1] + box[3] / 2))
        time.sleep(0.05)
        touch(b, "touchEnd")
        # Headless, the browser may have no screen to fill: the request
        # made from the tap is what counts there.
        asked = b.wait_for("window.plonk && plonk.fullscreen !== undefined && "
                           "plonk.fullscreen !== 'asked' ? plonk.fullscreen : ''", 10,
                           "the fullscreen button to ask for the whole screen")
        time.sleep(0.3)
        if b.evaluate("document.body.dataset.plonkError || ''"):
            problems.append("fullscreen broke the page")
        if asked == "entered":
            if b.evaluate("getComputedStyle(document.getElementById('fullscreen')).display") \
                    != "none":
                problems.append("the fullscreen button stays in fullscreen")
            b.evaluate("document.exitFullscreen().then(() => 1, () => 1)")
        else:
            print("         fullscreen: %s" % asked)
        # Upright: a picture asks to turn the phone, over the whole page.
        phone(b, PORTRAIT, portrait=True)
        time.sleep(0.8)
        turn = b.evaluate("(() => { const t = document.getElementById('turn');"
                          " const r = t.getBoundingClientRect();"
                          " return [getComputedStyle(t).display, r.width, r.height,"
                          " t.textContent.replace(/\\s+/g, ' ').trim()]; })()")
        b.screenshot(os.path.join(self.out, "phone-portrait.png"))
        if turn[0] == "none" or turn[1] < PORTRAIT[0] or turn[2] < PORTRAIT[1]:
            problems.append("held upright, nothing asks to turn the phone (%s)" % turn)
        elif "Turn your phone" not in turn[3]:
            problems.append("the upright picture says %r" % turn[3])
        phone(b, LANDSCAPE)
        time.sleep(0.5)
        if problems:
            raise AssertionError("; ".join(problems))

    def buttons(self):
        b = self.b
        phone(b, SMALLEST)
        time.sleep(0.5)
        scale = canvas_rect(b)[2] / 1280
        phone(b, LANDSCAPE)
        small = []
        for args, screens in SCREENS:
            dumps = desktop_dumps(self.game, self.out, list(screens.values()) + [[]], args)
            for name, dump in zip(screens, dumps[1:]):
                covered = dump.get("panelStack") or []
                for path, (_, _, w, h) in sorted(buttons(dump).items()):
                    # Under an open panel only the panel's own buttons count.
                    if covered and "/" + covered[-1] + "/" not in "/" + path + "/":
                        continue
                    if min(w, h) * scale < MIN_TARGET - 0.01:
                        small.append("%s: %s %.0fx%.0f px" % (name, path, w * scale, h * scale))
        if small:
            raise AssertionError("buttons under %d CSS px on a %dx%d phone: %s" % (
                MIN_TARGET, SMALLEST[0], SMALLEST[1], "; ".join(small)))

    def install(self):
        b = self.b
        ready = b.evaluate("navigator.serviceWorker ? Promise.race([navigator.serviceWorker.ready"
                           ".then(() => true), new Promise((r) => setTimeout(() => r(false), "
                           "20000))]) : false", timeout=30)
        if not ready:
            raise AssertionError("no service worker is active for the page")
        errors = b.page("Page.getInstallabilityErrors").get("installabilityErrors", [])
        if errors:
            raise AssertionError("the browser would not install the page: " + ", ".join(
                e.get("errorId", "?") for e in errors))
        manifest = b.page("Page.getAppManifest")
        if manifest.get("errors"):
            raise AssertionError("manifest errors: %s" % manifest["errors"])

    def offline(self):
        b = self.b
        self.server.offline = True
        try:
            b.evaluate("window.plonkBefore = true")
            b.goto(self.server.url("/index.html"))
            self.start_after_reload()
            shot = b.screenshot(os.path.join(self.out, "phone-offline-menu.png"))
            _, _, spread = browser.compare(shot, shot)
            if spread < 20:
                raise AssertionError("offline, the page shows nearly one colour (%s)" % shot)
        finally:
            self.server.offline = False

    def start_after_reload(self):
        self.b.wait_for("!window.plonkBefore && document.body && window.plonkProbe && "
                        "document.body.dataset.plonkRunning || "
                        "document.body.dataset.plonkError", self.timeout, "the game to start")
        error = self.b.evaluate("document.body.dataset.plonkError || ''")
        if error:
            raise AssertionError("the page failed: " + error)
        self.b.wait_for("plonkProbe.frames >= 60", self.timeout, "60 frames")

    def update(self):
        b = self.b
        old = b.evaluate("caches.keys()")
        work = tempfile.mkdtemp(prefix="plonk-rebuild-")
        try:
            game = os.path.join(work, "game")
            os.makedirs(game)
            for f in ("plonkaroo.js", "plonkaroo.wasm", "plonkaroo.data"):
                shutil.copyfile(os.path.join(self.site, f), os.path.join(game, f))
            with open(os.path.join(game, "plonkaroo.js"), "ab") as f:
                f.write(b"\n")  # one byte more, the game the same
            site = os.path.join(work, "site")
            built = subprocess.run([sys.executable, os.path.join(ROOT, "web", "site.py"),
                                    "--game", game, "--web", os.path.join(ROOT, "web"),
                                    "--icon", os.path.join(ROOT, "packaging",
                                                           "com.example.plonkaroo.svg"),
                                    "--out", site], check=True, capture_output=True,
                                   text=True).stdout.strip()
            self.server.mount("/", site)
            try:
                want = ["plonkaroo-" + built]
                deadline = time.monotonic() + 60
                while True:
                    b.evaluate("window.plonkBefore = true")
                    b.reload()
                    self.start_after_reload()
                    got = b.evaluate("caches.keys()")
                    if got == want:
                        break
                    if time.monotonic() > deadline:
                        raise AssertionError("after the rebuild the caches are %s (before %s), "
                                             "not only %s" % (got, old, want))
                    time.sleep(1)
                if old == want:
                    raise AssertionError("the rebuild kept the cache name %s" % old)
            finally:
                self.server.mount("/", self.site)
        finally:
            shutil.rmtree(work, ignore_errors=True)


def first_frame(server, timeout, figures):
    """The first frame's time on a phone's connection and CPU, from a browser
    that has never seen the page."""
    profile = tempfile.mkdtemp(prefix="plonk-slow-")
    b = browser.Browser(profile, *LANDSCAPE, autoplay=False)
    try:
        b.before_load(FRAME_PROBE_SOURCE)
        phone(b, LANDSCAPE)
        b.page("Network.enable")
        b.page("Network.setCacheDisabled", cacheDisabled=True)
        b.page("Network.emulateNetworkConditions", offline=False, latency=150,
               downloadThroughput=1.6e6 / 8, uploadThroughput=0.75e6 / 8)
        b.page("Emulation.setCPUThrottlingRate", rate=4)
        b.goto(server.url("/index.html"))
        b.wait_for("window.plonkProbe && plonkProbe.firstDrawn !== null || "
                   "document.body.dataset.plonkError", timeout, "the first frame")
        first = b.evaluate("plonkProbe.firstDrawn")
        timeline = b.evaluate("performance.getEntriesByType('resource').map((e) => "
                              "e.name.split('/').pop() + ' ' + Math.round(e.startTime) + '-' + "
                              "Math.round(e.responseEnd)).join(', ')")
        marks = b.evaluate("performance.getEntriesByType('mark').map((e) => "
                           "e.name.replace('plonk:', '') + ' ' + Math.round(e.startTime))"
                           ".join(', ')")
        print("         throttled downloads (ms from navigation): " + timeline)
        print("         throttled start: %s, first frame %.0f" % (marks, first or -1))
        sizes = b.evaluate("performance.getEntriesByType('navigation').concat("
                           "performance.getEntriesByType('resource')).map("
                           "(e) => [e.name.split('?')[0].split('/').pop(), e.transferSize])")
        game = [s for s in sizes if s[0] in ("index.html", "plonkaroo.js", "plonkaroo.wasm",
                                              "plonkaroo.data")]
        figures["phone (150 ms, 1.6 Mbps, CPU 4x slower): first frame"] = (
            "%.0f ms after navigation, %d bytes downloaded" % (first or -1,
                                                               sum(s[1] for s in game)))
    finally:
        b.close()
        shutil.rmtree(profile, ignore_errors=True)


FRAME_PROBE_SOURCE = ""  # set by run_test.py (its frame probe)
