#!/usr/bin/env python3
"""Finds winning throw scripts for the campaign layouts and checks them in the
real game, headless.

For each level and seed it plays the level throw by throw: a dry run shows
which pot is highlighted, a quick flight model (the slingshot's launch rule,
gravity 19.62, drag 0.05, fixed 1/60 s steps) ranks pull points that reach
that pot without touching another pot or a block, and the game itself
confirms each candidate (with a few frames of extra wait before the press
when a ring, a brick or an on/off pot makes timing matter).  The winning
script is written to tests/levels/data/level<N>_seed<S>.txt.

    python3 tools/levels/solve.py --game build-levels/app/plonkaroo 2 3 4
"""
import argparse
import itertools
import json
import math
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_levels  # noqa: E402

ROOT = make_levels.ROOT
DATA = os.path.join(ROOT, "tests", "levels", "data")
C = (-6.0, -1.784)           # band centre
BALL = (-6.0, -1.82)         # where the ball waits
R_BALL, R_POT, R_RING = 0.25, 0.4, 0.92
G, DRAG, H = 19.62, 0.05, 1.0 / 60.0
WAIT_AFTER = 5.5             # seconds after a release before the next press


def launch(theta_deg, d):
    t = math.radians(theta_deg)
    p = (C[0] - d * math.cos(t), C[1] - d * math.sin(t))
    return p, (C[0] - p[0]) * 14 * d, (C[1] - p[1]) * 14 * d


def fly(p, vx, vy, pots, blocks):
    """First thing the ball touches: ('pot', name), ('block', name) or None."""
    x, y = p
    f = 1.0 / (1.0 + H * DRAG)
    for _ in range(400):
        vy -= G * H
        vx *= f
        vy *= f
        x += H * vx
        y += H * vy
        if y < -3.9 or x < -11 or x > 24:
            return None
        for name, px, py, r in pots:
            if (x - px) ** 2 + (y - py) ** 2 < (R_BALL + r) ** 2:
                return ("pot", name)
        for name, cx, cy, hw, hh in blocks:
            dx = max(abs(x - cx) - hw, 0.0)
            dy = max(abs(y - cy) - hh, 0.0)
            if dx * dx + dy * dy < R_BALL ** 2:
                return ("block", name)
    return None


def candidates(spec, remaining, target):
    pots = []
    for i in spec["items"]:
        if i["kind"] == "pot" and i["name"] in remaining:
            r = R_POT if (i["name"] == target or not i["ring"]) else R_RING
            pots.append((i["name"], i["x"], i["y"], r))
    blocks = [(i["name"], i["x"], i["y"] + (0.06 if i["strip"] else 0), i["w"] / 2,
               i["h"] / 2 + (0.06 if i["strip"] else 0))
              for i in spec["items"] if i["kind"] == "block"]
    thetas = [5 + 0.5 * k for k in range(161)]
    ds = [1.03 + 0.017 * k for k in range(10)]
    hit = {}
    for a, t in enumerate(thetas):
        for b, d in enumerate(ds):
            p, vx, vy = launch(t, d)
            hit[a, b] = fly(p, vx, vy, pots, blocks) == ("pot", target)
    scored = []
    for (a, b), ok in hit.items():
        if not ok:
            continue
        score = sum(hit.get((a + i, b + j), False) for i in range(-3, 4) for j in range(-2, 3))
        scored.append((-score, thetas[a], ds[b]))
    scored.sort()
    return [(t, d) for _, t, d in scored]


def throw_lines(theta, d, wait_frames, target):
    p, _, _ = launch(theta, d)
    out = ["# throw at %s" % target]
    if wait_frames:
        out.append("frames %d" % wait_frames)
    out += ["wpress %g %g" % BALL, "frames 1", "wmove %.4f %.4f" % p, "frames 2", "release",
            "wait %g" % WAIT_AFTER]
    return out


class Game:
    def __init__(self, exe):
        self.exe = exe
        self.tmp = tempfile.mkdtemp(prefix="plonk_solve_")
        self.runs = 0

    def run(self, seed, lines):
        self.runs += 1
        script = os.path.join(self.tmp, "s.txt")
        dump = os.path.join(self.tmp, "d.json")
        with open(script, "w") as f:
            f.write("\n".join(lines) + "\n")
        data = tempfile.mkdtemp(dir=self.tmp)
        r = subprocess.run([self.exe, "--headless", "--data-dir", data, "--scene", "1",
                            "--seed", str(seed), "--script", script, "--dump", dump],
                           capture_output=True, text=True)
        with open(dump) as f:
            d = json.load(f)
        pots, highlighted, gm = set(), None, {}

        def walk(o):
            nonlocal highlighted, gm
            comps = {c["type"]: c for c in o["components"]}
            if o["tag"] == "Pig" and "Pig" in comps:
                pots.add(o["name"])
                if comps["Image"]["sprite"] == "pot_highlight":
                    highlighted = o["name"]
            if "GameManager" in comps:
                gm = comps["GameManager"]
            for ch in o.get("children", []):
                walk(ch)
        for o in d["scene"]["objects"]:
            walk(o)
        return r.returncode, pots, highlighted, gm


def solve_seed(game, n, seed, max_tries):
    spec = make_levels.layout_at(n)
    timed = any(i.get("ring") or i.get("onoff") or i["kind"] == "brick" for i in spec["items"])
    waits = list(range(0, 90, 3)) if timed else [0]
    lines = ['pref Level "%d"' % n, "# seed %d" % seed, "wait 1"]
    order = []
    remaining = {i["name"] for i in spec["items"] if i["kind"] == "pot"}
    while remaining:
        _, pots, hl, _ = game.run(seed, lines + ["wpress %g %g" % BALL, "frames 1", "release",
                                                 "frames 1"])
        assert pots == remaining, (pots, remaining)
        assert hl, "no pot highlighted"
        found = None
        tries = 0
        for theta, d in candidates(spec, remaining, hl)[:40]:
            for w in waits:
                tries += 1
                if tries > max_tries:
                    break
                trial = lines + throw_lines(theta, d, w, hl)
                rc, pots, _, gm = game.run(seed, trial)
                if pots == remaining - {hl} and not gm.get("WrongShoot") and \
                        gm.get("CurrentGameState") != "Lost":
                    found = trial
                    break
            if found or tries > max_tries:
                break
        if not found:
            return None, order
        lines = found
        remaining.discard(hl)
        order.append(hl)
    lines.append("expect GameManager.CurrentGameState == Won")
    rc, _, _, _ = game.run(seed, lines)
    if rc != 0:
        return None, order
    return lines, order


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", default=os.path.join(ROOT, "build-levels", "app", "plonkaroo"))
    ap.add_argument("--seeds", type=int, default=30, help="seeds to try per level")
    ap.add_argument("--max-tries", type=int, default=400)
    ap.add_argument("levels", type=int, nargs="*", default=list(range(2, 11)))
    a = ap.parse_args()
    game = Game(a.game)
    os.makedirs(DATA, exist_ok=True)
    for n in a.levels:
        spec = make_levels.layout_at(n)
        npots = sum(i["kind"] == "pot" for i in spec["items"])
        want = math.factorial(npots)
        orders = {}
        for seed in range(1, a.seeds + 1):
            if len(orders) == want:
                break
            lines, order = solve_seed(game, n, seed, a.max_tries)
            key = tuple(order)
            if lines is None:
                print("level %d seed %d: no solution (got %s)" % (n, seed, order), flush=True)
                continue
            if key in orders:
                continue
            orders[key] = seed
            path = os.path.join(DATA, "level%d_seed%d.txt" % (n, seed))
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")
            print("level %d seed %d: %s -> %s" % (n, seed, " ".join(order),
                                                  os.path.relpath(path, ROOT)), flush=True)
        print("level %d: %d of %d orders, %d game runs" % (n, len(orders), want, game.runs),
              flush=True)


if __name__ == "__main__":
    main()
