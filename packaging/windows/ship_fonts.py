#!/usr/bin/env python3
"""The fonts the Windows install ships in its assets' fonts/ folder (where the
game looks first; Windows has none of Debian's): every font that
assets/locale/languages.json names, read from its Debian source (a face of a
collection where it gives an index) and cut to the glyphs of the characters
the game can show (the assets, the catalogs, printable ASCII and Latin-1).
Needs fontTools (python3-fonttools).

    ship_fonts.py --assets assets --out DIR
"""

import argparse
import json
import os
import shutil
import sys


def characters(folder):
    chars = set(chr(c) for c in range(0x20, 0x7F))
    chars |= set(chr(c) for c in range(0xA0, 0x100))
    chars |= set("\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026\u20ac\u2122\u00d7\u2190\u2191\u2192\u2193")
    for base, _, files in os.walk(folder):
        for f in files:
            if f.endswith((".json", ".xml", ".txt", ".po", ".pot")):
                with open(os.path.join(base, f), encoding="utf-8") as fh:
                    chars |= set(fh.read())
    return "".join(sorted(c for c in chars if c >= " "))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    from fontTools import subset  # noqa: PLC0415 - only this step needs it

    with open(os.path.join(a.assets, "locale", "languages.json"), encoding="utf-8") as fh:
        fonts = json.load(fh)["fonts"]
    text = characters(a.assets)
    tmp = a.out + ".new"
    shutil.rmtree(tmp, ignore_errors=True)
    os.makedirs(tmp)
    done = set()
    for info in fonts.values():
        for style in ("regular", "bold"):
            name = info[style]
            source = info.get(style + "Source") or info.get("regularSource")
            if name in done or not source:
                continue
            done.add(name)
            options = subset.Options()
            options.layout_features = ["*"]
            options.name_IDs = ["*"]
            options.notdef_outline = True
            options.font_number = int(info.get(style + "Index", info.get("regularIndex", 0)))
            font = subset.load_font(source, options)
            sub = subset.Subsetter(options)
            sub.populate(text=text)
            sub.subset(font)
            subset.save_font(font, os.path.join(tmp, name), options)
    shutil.rmtree(a.out, ignore_errors=True)
    os.rename(tmp, a.out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
