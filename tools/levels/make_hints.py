#!/usr/bin/env python3
"""Writes assets/level_hints.json, the pull that each level's drag hint shows:
the first throw of the level's stored solution with the lowest seed
(tests/levels/data/level<N>_seed<S>.txt), as the pull from where the ball
waits, in world units. A hint so always shows a pull that wins a throw.

    python3 tools/levels/make_hints.py          # write the file
    python3 tools/levels/make_hints.py --check  # exit 1 when it is stale
"""
import json
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
DATA = os.path.join(ROOT, "tests", "levels", "data")
OUT = os.path.join(ROOT, "assets", "level_hints.json")
LEVELS = 80


def first_pull(path):
    press = pull = None
    with open(path) as f:
        for line in f:
            words = line.split()
            if not words:
                continue
            if words[0] == "wpress":
                press = (float(words[1]), float(words[2]))
            elif words[0] == "wmove":
                pull = (float(words[1]), float(words[2]))
            elif words[0] == "release":
                break
    if press is None or pull is None:
        sys.exit(f"{path}: no pointer pull before the first release")
    return [round(pull[0] - press[0], 4), round(pull[1] - press[1], 4)]


def hints():
    best = {}
    for name in os.listdir(DATA):
        m = re.fullmatch(r"level(\d+)_seed(\d+)\.txt", name)
        if not m:
            continue
        level, seed = int(m.group(1)), int(m.group(2))
        if level not in best or seed < best[level][0]:
            best[level] = (seed, name)
    pulls = []
    for level in range(1, LEVELS + 1):
        if level not in best:
            sys.exit(f"level {level} has no stored solution")
        pulls.append(first_pull(os.path.join(DATA, best[level][1])))
    return {"pulls": pulls}


def text():
    doc = hints()
    lines = ",\n".join("  [%s, %s]" % (repr(p[0]), repr(p[1])) for p in doc["pulls"])
    return '{\n "pulls": [\n' + lines.replace("  [", "  [", 1) + "\n ]\n}\n"


def main():
    want = text()
    if "--check" in sys.argv[1:]:
        have = open(OUT).read() if os.path.exists(OUT) else ""
        if have != want:
            print(f"{OUT} is stale: run tools/levels/make_hints.py")
            return 1
        return 0
    with open(OUT, "w") as f:
        f.write(want)
    return 0


if __name__ == "__main__":
    sys.exit(main())
