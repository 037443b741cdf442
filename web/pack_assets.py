#!/usr/bin/env python3
"""Packs the game's assets for the browser, smaller but read the same way:
JSON files lose the white space between their tokens (every token, number
and string is kept as written), and the fonts keep only the glyphs of the
characters the game can show (printable ASCII, Latin-1, common punctuation
and every character found in the assets). Needs fontTools (python3-fonttools).

    pack_assets.py --assets assets --fonts /usr/share/fonts/truetype/dejavu \\
                   --font DejaVuSans.ttf --font DejaVuSans-Bold.ttf --out DIR
"""

import argparse
import os
import shutil
import sys


def minify_json(text):
    """The same JSON without white space outside strings."""
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"':
            j = i + 1
            while j < n and text[j] != '"':
                j += 2 if text[j] == "\\" else 1
            out.append(text[i:j + 1])
            i = j + 1
        elif c in " \t\r\n":
            i += 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def characters(folder):
    """Every character the game's data holds, plus the usual ones."""
    chars = set(chr(c) for c in range(0x20, 0x7f))
    chars |= set(chr(c) for c in range(0xa0, 0x100))
    chars |= set("\u2013\u2014\u2018\u2019\u201c\u201d\u2022\u2026\u20ac\u2122\u00d7\u2190\u2191\u2192\u2193")
    for base, _, files in os.walk(folder):
        for f in files:
            if f.endswith((".json", ".xml", ".txt")):
                with open(os.path.join(base, f), encoding="utf-8") as fh:
                    chars |= set(fh.read())
    return sorted(c for c in chars if c >= " ")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--assets", required=True)
    ap.add_argument("--fonts", required=True)
    ap.add_argument("--font", action="append", default=[])
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    assets_out = os.path.join(a.out, "assets")
    fonts_out = os.path.join(a.out, "fonts")
    shutil.rmtree(a.out, ignore_errors=True)
    for base, _, files in os.walk(a.assets):
        rel = os.path.relpath(base, a.assets)
        os.makedirs(os.path.join(assets_out, rel), exist_ok=True)
        for f in files:
            src, dst = os.path.join(base, f), os.path.join(assets_out, rel, f)
            if f.endswith(".json"):
                with open(src, encoding="utf-8") as fh:
                    text = fh.read()
                with open(dst, "w", encoding="utf-8") as fh:
                    fh.write(minify_json(text))
            else:
                shutil.copyfile(src, dst)
    from fontTools import subset  # noqa: PLC0415 - only this step needs it
    os.makedirs(fonts_out, exist_ok=True)
    text = "".join(characters(a.assets))
    for name in a.font:
        options = subset.Options()
        options.layout_features = ["*"]
        options.name_IDs = ["*"]
        options.notdef_outline = True
        font = subset.load_font(os.path.join(a.fonts, name), options)
        sub = subset.Subsetter(options)
        sub.populate(text=text)
        sub.subset(font)
        subset.save_font(font, os.path.join(fonts_out, name), options)
    return 0


if __name__ == "__main__":
    sys.exit(main())
