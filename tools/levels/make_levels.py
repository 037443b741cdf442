#!/usr/bin/env python3
"""Writes the campaign layouts assets/templates/Levels/Level2..Level10.json.

Layouts are described here in world units (y up, grass top at y = -4,
band centre of the slingshot at (-6, -1.784)); the canvas of the level scene
has 50 canvas units per world unit.  Every solid block that a ball could land
on gets a thin out-of-field strip along its top, so no ball comes to rest.

    python3 tools/levels/make_levels.py          # write the files
    python3 tools/levels/make_levels.py --print  # list the layouts
"""
import json
import os
import sys

SCALE = 50.0  # canvas units per world unit
ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
OUT = os.path.join(ROOT, "assets", "templates", "Levels")

POT_SIZE = 45
POT_RADIUS = 20
STRIP = 6  # thickness of the strip on a block top, canvas units


def c(v):
    return round(v * SCALE, 2)


sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from shapes import block, brick, pot  # noqa: E402,F401


LEVELS = {
    # Level 1 is kept as drawn by hand; it is listed for the solver only.
    1: dict(balls=3, items=[pot("Pot", 4.0, -3.55)], hand_made=True),
    # Two pots far apart: one on the grass near the slingshot, one on a
    # raised platform far right.
    2: dict(balls=3, items=[
        pot("PotNear", -1.5, -3.55),
        pot("PotFar", 8.0, -0.9),
        block("FarPlatform", "platform", 8.0, -1.6, 3.0, 0.6),
        block("FarPillar", "wall", 8.0, -2.95, 0.7, 2.1, strip=False),
    ]),
    # Two pots at different heights: one floating high, one on the grass.
    3: dict(balls=3, items=[
        pot("PotHigh", 2.5, 3.2),
        pot("PotLow", 8.0, -3.55),
    ]),
    # Three pots, three balls: grass, middle platform, far grass.
    4: dict(balls=3, items=[
        pot("PotGrass", 0.5, -3.55),
        pot("PotShelf", 4.5, 1.0),
        pot("PotFar", 8.2, -3.55),
        block("Shelf", "platform", 4.5, 0.3, 2.0, 0.4),
    ]),
    # A tall wall with a pot tucked in behind it; another pot floats in front.
    5: dict(balls=3, items=[
        pot("PotFront", -1.5, 2.2),
        pot("PotBehind", 6.0, -3.55),
        block("Wall", "wall", 2.6, -1.75, 1.5, 4.5),
    ]),
    # A pot on a ledge behind a wall, with a brick swinging over it.
    6: dict(balls=3, items=[
        pot("PotLedge", 7.0, -0.6),
        block("Ledge", "platform", 7.0, -1.2, 2.0, 0.4),
        block("Wall", "wall", 4.9, -2.0, 1.33, 4.0),
        brick("Guard", 7.0, 1.0, left=True),
    ]),
    # A ring pot: the ball must slip through the turning gap.
    7: dict(balls=3, items=[
        pot("RingPot", 5.0, 0.5, ring=True),
    ]),
    # An on/off pot in front, a plain pot behind it on a pillar.
    8: dict(balls=3, items=[
        pot("FadingPot", 2.5, 0.0, onoff=True),
        pot("PillarPot", 7.5, -1.75),
        block("Pillar", "wall", 7.5, -3.0, 0.75, 2.1),
    ]),
    # Two pots behind a wall, a brick swinging above them.
    9: dict(balls=3, items=[
        pot("PotNear", 6.0, -3.55),
        pot("PotFar", 8.4, -2.35),
        block("FarStep", "platform", 8.4, -2.95, 1.6, 0.4),
        block("Wall", "wall", 3.0, -1.75, 1.5, 4.5),
        brick("Swing", 6.0, 1.4, left=False),
    ]),
    # The mix: a ring pot high in the middle, plain pots near and far.
    10: dict(balls=3, items=[
        pot("PotNear", -0.5, -3.55),
        pot("RingPot", 4.5, 2.5, ring=True),
        pot("PotFar", 8.0, -1.5),
        block("FarShelf", "platform", 8.0, -2.1, 1.6, 0.4),
    ]),
}


def _more_levels():
    """Levels described in sibling modules levels_*.py, each with its own LEVELS."""
    import glob
    import importlib
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, here)
    for path in sorted(glob.glob(os.path.join(here, "levels_*.py"))):
        module = importlib.import_module(os.path.splitext(os.path.basename(path))[0])
        for n, spec in module.LEVELS.items():
            assert n not in LEVELS, "level %d is described twice" % n
            LEVELS[n] = spec


_more_levels()


def pot_json(p):
    return {
        "name": p["name"],
        "tag": "Pig",
        "rect": {"anchoredPosition": [c(p["x"]), c(p["y"])], "size": [POT_SIZE, POT_SIZE]},
        "components": [
            {"type": "Image", "sprite": "pot"},
            {"type": "CircleCollider2D", "radius": POT_RADIUS},
            {"type": "Pig", "IsRing": p["ring"], "IsOnOff": p["onoff"]},
            {"type": "Animation"},
        ],
    }


def strip_json(w, h):
    return {
        "name": "TopStrip",
        "rect": {"anchoredPosition": [0, round(c(h) / 2 + STRIP / 2, 2)], "size": [c(w), STRIP]},
        "components": [
            {"type": "BoxCollider2D", "isTrigger": True, "size": [c(w), STRIP]},
            {"type": "Destroyer"},
        ],
    }


def block_json(b):
    comps = [
        {"type": "Image", "sprite": b["sprite"]},
        {"type": "BoxCollider2D", "size": [c(b["w"]), c(b["h"])], "bounciness": 0.3,
         "friction": 0.3},
    ]
    if b["kind"] == "brick":
        comps += [{"type": "Animation"}, {"type": "Brick", "IsLeft": b["left"]}]
    o = {
        "name": b["name"],
        "rect": {"anchoredPosition": [c(b["x"]), c(b["y"])], "size": [c(b["w"]), c(b["h"])]},
        "components": comps,
    }
    if b["strip"]:
        o["children"] = [strip_json(b["w"], b["h"])]
    return o


def layout_json(n, spec):
    pots = [pot_json(i) for i in spec["items"] if i["kind"] == "pot"]
    others = [block_json(i) for i in spec["items"] if i["kind"] != "pot"]
    assert 1 <= len(pots) <= spec["balls"], n
    rings = [p["name"] for p in pots if p["components"][2]["IsRing"]]
    assert len(set(p["name"] for p in pots)) == len(pots), n
    return {
        "name": "Level%d" % n,
        "rect": {"size": [2400, 700]},
        "components": [{"type": "LevelReader", "NoOfChance": spec["balls"],
                        "PigPanel": "PigPanel"}],
        "children": [{"name": "PigPanel", "rect": {"size": [2400, 700]}, "children": pots}]
        + others,
    }


# Designs keep the numbers they were made under (the keys of LEVELS); this
# places them in the campaign: position -> design, by the verifier's
# difficulty (as the layouts stand in the view). A gentle opening: level 2 is
# a short step up from level 1, none of the first ten is above 5, and the
# levels rise from there in small steps, with an easy level every seventh from
# 17 on (0.6 to 3.2) and the great kiln kept as the finale. Unlisted positions
# hold the design of their own number.
CAMPAIGN = {
    2: 56, 3: 49, 4: 12, 5: 26, 6: 32, 7: 51, 8: 6, 9: 15, 10: 8, 11: 38, 12: 55, 13: 5,
    14: 11, 15: 36, 16: 63, 17: 61, 18: 73, 19: 18, 20: 24, 21: 52, 22: 14, 23: 30, 24: 77,
    25: 7, 26: 2, 27: 46, 28: 3, 29: 37, 30: 75, 31: 64, 32: 13, 33: 53, 34: 33, 35: 9, 36: 58,
    37: 69, 38: 47, 39: 20, 40: 59, 41: 4, 42: 50, 43: 22, 44: 72, 45: 66, 46: 23, 47: 34,
    48: 16, 49: 17, 50: 48, 51: 28, 52: 42, 53: 44, 54: 19, 55: 29, 56: 54, 57: 67, 58: 62,
    59: 21, 60: 27, 61: 10, 62: 41, 63: 71, 64: 60, 65: 68, 66: 31, 67: 76, 68: 40, 69: 25,
    70: 78, 71: 35, 72: 70, 73: 57, 75: 65, 76: 45, 77: 43, 78: 39,
}


# Everything a level holds stands in the view before the first throw (x up
# to 8.89 and y up to 5 on a 16:9 screen). A design that reaches further
# right is folded in: x beyond FOLD_FROM is scaled towards it until every
# item's right edge (a ring's, a swinging brick's at the end of its swing)
# is within VIEW_RIGHT; block tops above VIEW_TOP are cut down to it.
VIEW_RIGHT = 8.85
VIEW_TOP = 4.95
FOLD_FROM = 1.0
RING_RADIUS = 1.25  # the ring around a ring pot, as it turns
BRICK_SWING = 0.6   # a brick's swing to either side


def _right_edge(i):
    if i["kind"] == "pot":
        return i["x"] + (RING_RADIUS if i["ring"] else POT_SIZE / 2 / SCALE)
    return i["x"] + i["w"] / 2 + (BRICK_SWING if i["kind"] == "brick" else 0)


def _folded(items, k, fold_from):
    def f(x):
        return x if x <= fold_from else fold_from + (x - fold_from) * k
    out = []
    for i in items:
        i = dict(i)
        if i["kind"] == "block":
            left, right = f(i["x"] - i["w"] / 2), f(i["x"] + i["w"] / 2)
            i["x"], i["w"] = round((left + right) / 2, 3), round(right - left, 3)
        else:
            i["x"] = round(f(i["x"]), 3)
        out.append(i)
    return out


def in_view(spec):
    items = spec["items"]
    right = max(_right_edge(i) for i in items)
    # A design can fold from further right, to keep a gap as wide as it was.
    fold_from = spec.get("fold_from", FOLD_FROM)
    if right > VIEW_RIGHT:
        k = (VIEW_RIGHT - fold_from) / (right - fold_from)
        while max(_right_edge(i) for i in _folded(items, k, fold_from)) > VIEW_RIGHT:
            k *= 0.99
        items = _folded(items, k, fold_from)
    cut = []
    for i in items:
        if i["kind"] == "block" and i["y"] + i["h"] / 2 > VIEW_TOP:
            i = dict(i)
            bottom = i["y"] - i["h"] / 2
            i["h"] = round(VIEW_TOP - bottom, 3)
            i["y"] = round(bottom + i["h"] / 2, 3)
        cut.append(i)
    return dict(spec, items=cut)


def layout_at(position):
    """The design played as campaign level `position`, within the view."""
    spec = LEVELS[CAMPAIGN.get(position, position)]
    return spec if spec.get("hand_made") else in_view(spec)


def main():
    if "--print" in sys.argv:
        for n in sorted(LEVELS):
            spec = layout_at(n)
            print(n, spec["balls"], [(i["name"], i["x"], i["y"]) for i in spec["items"]])
        return
    only = {int(a) for a in sys.argv[1:] if a.isdigit()}
    for n in sorted(LEVELS):
        spec = layout_at(n)
        if only and n not in only:
            continue
        if spec.get("hand_made"):
            continue
        path = os.path.join(OUT, "Level%d.json" % n)
        with open(path, "w") as f:
            json.dump(layout_json(n, spec), f, indent=1)
            f.write("\n")
        print("wrote", os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
