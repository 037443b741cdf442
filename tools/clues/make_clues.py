#!/usr/bin/env python3
"""Writes score mode's clue templates (assets/templates/Clues/ClueN.json) from
the descriptions below, and the list of them in the score scene
(assets/scenes/Score.json, ScoringGame.DifferentClue).

A clue is a small layout of coconuts on the play canvas; exactly one is the
target (highlighted, and hitting it places the next clue). Coordinates are
world units (the play canvas has 50 canvas units per world unit, centred on
the world origin; the slingshot's band centre is at (-6, -1.78)). Every clue
stays on the first screen (x up to 8) so the camera's start shows all of it.

    python3 tools/clues/make_clues.py          # write the files
    python3 tools/clues/make_clues.py --check  # fail if they are stale
"""
import json
import os
import sys

SCALE = 50          # canvas units per world unit
SIZE = 52           # a coconut's picture, canvas units
RADIUS = 22         # its collider


def nut(x, y, target=False, ring=False, blink=False):
    return {"x": x, "y": y, "target": target, "ring": ring, "blink": blink}


def target(x, y, ring=False, blink=False):
    return nut(x, y, True, ring, blink)


# name -> coconuts. Decoys are the coconuts that are not the target.
CLUES = [
    ("Lone", [target(3.0, -3.0)]),
    ("Treetop", [target(4.5, 2.6)]),
    ("Shielded", [target(6.0, -1.2), nut(4.4, -0.4), nut(4.4, -2.0)]),
    ("Ringed", [target(4.0, 0.2, ring=True)]),
    ("Blinker", [target(2.5, 1.2, blink=True), nut(5.0, -2.4)]),
    ("Stacked", [nut(6.5, -3.2), target(6.5, -1.8), nut(6.5, -0.4)]),
    ("Roof", [target(2.6, -3.2), nut(1.6, -1.6), nut(2.8, -1.2), nut(4.0, -1.6)]),
    ("Twin rings", [target(4.5, 2.8, ring=True), nut(4.5, 0.0, ring=True)]),
    ("Flicker gate", [target(6.5, 0.0), nut(4.8, 0.3, blink=True), nut(4.8, -1.6)]),
    ("High perch", [target(6.6, 2.4), nut(5.0, 1.0), nut(7.8, 1.0)]),
    ("Low road", [target(0.8, -3.4), nut(0.0, -1.9), nut(2.2, -2.2)]),
    ("Row of three", [nut(3.0, 1.0), target(4.6, 1.0), nut(6.2, 1.0)]),
    ("Spinning blink", [target(5.2, -0.6, ring=True, blink=True), nut(3.4, -2.8)]),
    ("Far corner", [target(8.0, -3.0), nut(6.4, -3.0), nut(8.0, -1.4, blink=True)]),
]


def c(v):
    return round(v * SCALE, 2)


def coconut_json(name, n):
    return {
        "name": name,
        "rect": {"anchoredPosition": [c(n["x"]), c(n["y"])], "size": [SIZE, SIZE]},
        "components": [
            {"type": "Image", "sprite": "coconut"},
            {"type": "CircleCollider2D", "radius": RADIUS},
            {"type": "Coconut", "IsLoadClue": n["target"], "Clue": "." if n["target"] else None,
             "IsCreateRing": n["ring"], "IsToDoOnOff": n["blink"]},
            {"type": "Animation"},
        ],
    }


def clue_json(index, title, nuts):
    targets = [n for n in nuts if n["target"]]
    assert len(targets) == 1, title
    children, decoy = [], 0
    for n in nuts:
        if n["target"]:
            children.append(coconut_json("Target", n))
        else:
            decoy += 1
            children.append(coconut_json("Decoy%d" % decoy, n))
    for n in nuts:
        assert -2 <= n["x"] <= 8 and -3.6 <= n["y"] <= 3.6, title
    return {
        "name": "Clue%d" % index,
        "rect": {"size": [2400, 700]},
        "components": [{"type": "ClueDetector", "Target": "Target",
                        "HighLighCoconutImage": "coconut_highlight"}],
        "children": children,
    }


def dumps(j, indent):
    return json.dumps(j, indent=indent, ensure_ascii=False) + "\n"


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets")
    files = {}
    for i, (title, nuts) in enumerate(CLUES, start=1):
        files[os.path.join(root, "templates", "Clues", "Clue%d.json" % i)] = \
            dumps(clue_json(i, title, nuts), 1)
    scene_path = os.path.join(root, "scenes", "Score.json")
    with open(scene_path) as f:
        scene = json.load(f)
    for o in scene["objects"]:
        for comp in o.get("components", []):
            if comp["type"] == "ScoringGame":
                comp["DifferentClue"] = ["Clues/Clue%d" % i for i in range(1, len(CLUES) + 1)]
    files[scene_path] = dumps(scene, 1)
    stale = []
    for path, text in files.items():
        old = open(path).read() if os.path.exists(path) else None
        if old != text:
            stale.append(path)
            if "--check" not in sys.argv:
                with open(path, "w") as f:
                    f.write(text)
    if "--check" in sys.argv and stale:
        print("stale:", *stale, sep="\n  ")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
