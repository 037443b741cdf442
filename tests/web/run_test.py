#!/usr/bin/env python3
"""The browser build, played in headless Chromium.

Serves build-web/ on 127.0.0.1 and checks, the way a player would meet them:
  menu      the menu draws, alike by content to the desktop's headless menu
  level     level 1 draws, alike to the desktop's level 1
  win       a stored solution of level 1, handed to the page as a script,
            wins it in the page (the game's own expect says so)
  workshop  the workshop draws, alike to the desktop's; a level made there by
            its operations is tried in the page and comes back unchanged
  reload    a new browser on the same profile finds the progress file and the
            preferences the win wrote (IndexedDB survived)
then plays the page on an emulated phone by touch (tests/web/phone.py: the
way into a level and a throw, the sound, hiding, the page's layout, the
buttons' sizes, installing, offline and an update), and prints what the
page measured: the time from navigation to the first drawn frame (also on a
throttled phone profile), the frame work over the menu and over the level,
and the bytes the page downloaded. Screenshots (browser and desktop) are
left in the --out folder.

    run_test.py --site build-web --game build/app/plonkaroo --out build-web/test
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import phone  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
CANVAS = (0, 0, 1280, 720)  # where the page puts the canvas in a 1280x752 view
DATA = "/home/web_user/.local/share/plonkaroo"
STILL_FRAMES = 150

# Counts the game's frames: each one is a callback the page asked the browser
# for (a display refresh, or a timer where a build waits that way), and the
# time from the callback's start to the next one asked for is the frame's
# work. The first picture put on the canvas (2D or WebGL) is the first drawn
# frame.
FRAME_PROBE = """
(() => {
  const probe = window.plonkProbe = {frames: 0, work: [], wake: null, firstDrawn: null};
  const drawn = (proto, names) => names.forEach((n) => {
    if (!proto || !proto[n]) return;
    const f = proto[n];
    proto[n] = function () {
      if (probe.firstDrawn === null) probe.firstDrawn = performance.now();
      return f.apply(this, arguments);
    };
  });
  drawn(window.CanvasRenderingContext2D && CanvasRenderingContext2D.prototype,
        ['putImageData', 'drawImage']);
  for (const gl of [window.WebGLRenderingContext, window.WebGL2RenderingContext])
    drawn(gl && gl.prototype, ['drawArrays', 'drawElements']);
  for (const name of ['setTimeout', 'requestAnimationFrame']) {
    const ask = window[name];
    window[name] = function (fn, ...rest) {
      const now = performance.now();
      if (probe.wake !== null) { probe.work.push(now - probe.wake); probe.wake = null; }
      return ask.call(window, function () {
        probe.wake = performance.now();
        probe.frames++;
        return fn.apply(this, arguments);
      }, ...rest);
    };
  }
})();
"""


def desktop_screenshot(game, out, name, args):
    """The desktop game's own headless picture after STILL_FRAMES frames with
    no ad filled, as the page's still.txt starts."""
    path = os.path.join(out, "desktop-" + name + ".png")
    with tempfile.TemporaryDirectory() as data:
        script = os.path.join(data, "still.txt")
        with open(script, "w") as f:
            f.write("ads none\nframes %d\n" % STILL_FRAMES)
        env = dict(os.environ, SDL_VIDEODRIVER="dummy", SDL_AUDIODRIVER="dummy",
                   PLONK_ASSET_DIR=os.path.join(ROOT, "assets"))
        subprocess.run([game, "--headless", "--data-dir", os.path.join(data, "d"), "--script",
                        script, "--screenshot", path] + args, check=True, env=env,
                       stdout=subprocess.DEVNULL)
    return path


def wait_frames(b, n, timeout):
    """Waits until the game has run `n` frames."""
    b.wait_for("window.plonkProbe && document.body.dataset.plonkRunning", timeout,
               "the game to start")
    start = b.evaluate("plonkProbe.frames")
    b.wait_for("plonkProbe.frames >= %d" % (start + n), timeout, "%d frames" % n)


def wait_exit(b, timeout):
    """Waits until the game has exited and its data folder is stored."""
    b.wait_for("document.body.dataset.plonkExit !== undefined || "
               "document.body.dataset.plonkError !== undefined", timeout, "the game to end")
    error = b.evaluate("document.body.dataset.plonkError || ''")
    if error:
        raise AssertionError("the page failed: " + error)
    return int(b.evaluate("document.body.dataset.plonkExit"))


def page_figures(b, name, figures):
    """What the page measured since it was loaded, under `name`."""
    first = b.evaluate("plonkProbe.firstDrawn")
    if first is not None:
        figures[name + ": first frame"] = "%.0f ms after navigation" % first
    work = b.evaluate("plonkProbe.work.slice(30)")
    if work:
        figures[name + ": frame work"] = "median %.2f ms, 90th percentile %.2f ms over %d frames" % (
            statistics.median(work), sorted(work)[int(len(work) * 0.9)], len(work))
    sizes = b.evaluate("performance.getEntriesByType('navigation').concat("
                       "performance.getEntriesByType('resource')).map("
                       "(e) => [e.name.split('?')[0].split('/').pop(), e.transferSize,"
                       " e.decodedBodySize])")
    if sizes:
        game = [s for s in sizes if s[0] in ("index.html", "plonkaroo.js", "plonkaroo.wasm",
                                              "plonkaroo.data")]
        figures[name + ": downloaded"] = "%d bytes over the wire (%d unpacked): %s" % (
            sum(s[1] for s in game), sum(s[2] for s in game),
            ", ".join("%s %d" % (s[0], s[1]) for s in game))


def page_log(b):
    return "\n".join(b.evaluate("window.plonk ? plonk.log : []") or [])


class _Skip(Exception):
    pass


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--site", default=os.path.join(ROOT, "build-web"))
    ap.add_argument("--game", required=True, help="the desktop build's plonkaroo")
    ap.add_argument("--out", required=True)
    ap.add_argument("--timeout", type=float, default=120)
    ap.add_argument("--phone-only", action="store_true", help="only the phone's checks")
    a = ap.parse_args()
    phone.FRAME_PROBE_SOURCE = FRAME_PROBE
    os.makedirs(a.out, exist_ok=True)

    server = browser.Server({"/": a.site,
                             "/solutions/": os.path.join(ROOT, "tests", "levels", "data"),
                             "/checks/": os.path.join(ROOT, "tests", "web", "scripts")})
    profile = tempfile.mkdtemp(prefix="plonk-browser-")
    results, figures = [], {}

    def check(name, fn):
        t0 = time.monotonic()
        try:
            fn()
            results.append((name, None))
            print("[ pass ] %-13s %5.1f s" % (name, time.monotonic() - t0), flush=True)
        except Exception as e:  # noqa: BLE001 - every failure is reported, then counted
            results.append((name, e))
            print("[ FAIL ] %-13s %s" % (name, e), flush=True)

    b = browser.Browser(profile)
    b.before_load(FRAME_PROBE)
    try:
        if a.phone_only:
            raise _Skip()
        def alike(name, url, args):
            ref = desktop_screenshot(a.game, a.out, name, args)
            b.goto(server.url(url))
            wait_frames(b, STILL_FRAMES, a.timeout)
            shot = b.screenshot(os.path.join(a.out, "browser-" + name + ".png"), CANVAS)
            mean, share, spread = browser.compare(ref, shot)
            print("         %s: mean difference %.1f/255, %.0f%% of cells apart, spread %.0f"
                  % (name, mean, 100 * share, spread))
            if spread < 20:
                raise AssertionError("the browser's %s is nearly one colour (%s)" % (name, shot))
            if mean > 12 or share > 0.05:
                raise AssertionError("the browser's %s differs from the desktop's (%s vs %s)"
                                     % (name, shot, ref))

        def menu():
            alike("menu", "/index.html?seed=1&script=/checks/still.txt", ["--seed", "1"])
            page_figures(b, "menu", figures)

        def level():
            alike("level", "/index.html?scene=1&seed=1&script=/checks/still.txt",
                  ["--scene", "1", "--seed", "1"])
            page_figures(b, "level", figures)

        def win():
            b.goto(server.url("/index.html?scene=1&seed=1&script=/solutions/level1_seed1.txt"))
            status = wait_exit(b, a.timeout)
            if status != 0:
                raise AssertionError("the stored solution ended with status %d:\n%s"
                                     % (status, page_log(b)))
            xml = b.evaluate("Module.FS.readFile('%s/LevelProgress.xml', {encoding: 'utf8'})"
                             % DATA)
            if "<Level-1>" not in xml:
                raise AssertionError("no level 1 in the progress file:\n" + xml)

        def workshop():
            alike("workshop", "/index.html?scene=Workshop&seed=1&script=/checks/still.txt",
                  ["--scene", "Workshop", "--seed", "1"])
            b.goto(server.url("/index.html?scene=Workshop&seed=1&script=/checks/workshop.txt"))
            status = wait_exit(b, a.timeout)
            if status != 0:
                raise AssertionError("the workshop's script ended with status %d:\n%s"
                                     % (status, page_log(b)))

        check("menu", menu)
        check("level", level)
        check("win", win)
        check("workshop", workshop)
    except _Skip:
        pass
    finally:
        b.close()

    def reload():
        # The same profile in a new browser: what a player finds next time.
        b2 = browser.Browser(profile)
        try:
            b2.goto(server.url("/index.html?script=/checks/after_win.txt"))
            status = wait_exit(b2, a.timeout)
            if status != 0:
                raise AssertionError("after the reload, the check script ended with status %d:\n%s"
                                     % (status, page_log(b2)))
            files = b2.evaluate("Module.FS.readdir('%s')" % DATA)
            if "LevelProgress.xml" not in files:
                raise AssertionError("no progress file after the reload: " + ", ".join(files))
            xml = b2.evaluate("Module.FS.readFile('%s/LevelProgress.xml', {encoding: 'utf8'})"
                              % DATA)
            if "<Level-1>" not in xml:
                raise AssertionError("the progress file lost level 1:\n" + xml)
        finally:
            b2.close()

    if not a.phone_only:
        check("reload", reload)

    run = phone.PhoneRun(server, a.site, a.game, a.out, a.timeout, figures)
    try:
        for name in ("play", "sound", "hide", "layout", "buttons", "install", "offline",
                     "update"):
            check("phone " + name, getattr(run, name))
    finally:
        run.close()
    check("phone first frame", lambda: phone.first_frame(server, a.timeout, figures))
    server.close()
    shutil.rmtree(profile, ignore_errors=True)

    for k, v in figures.items():
        print("browser %s: %s" % (k, v))
    failed = sum(1 for _, e in results if e)
    print("%d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
