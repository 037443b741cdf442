#!/usr/bin/env python3
"""Cuts the fonts of assets/locale/languages.json to the glyphs the game
uses, for the desktop package and the browser's data, with their licences.

Each font keeps the characters of the catalogs of the languages that draw
with it (their translations, and for Latin the English texts too, since it
is every language's fallback), printable ASCII and Latin-1 (names the
player types, codes), the pseudo-language's letters and a few common signs;
the OpenType layout (shaping, joining, kerning) is kept whole.

Every character a catalog holds must have a glyph in one of the fonts its
language draws with: one that has none stops the build, naming it, rather
than showing as a box. Needs fontTools (Debian's python3-fonttools).

    make_fonts.py --out DIR [--only KEY ...] [--sizes]

DIR gets the cut fonts under their names in languages.json and a LICENSE
file per font package. --sizes prints each font's size before and after.
"""

import argparse
import json
import os
import re
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
LOCALE = os.path.join(ROOT, "assets", "locale")

# The pseudo-language's letters (engine/text/language.cpp) and signs the
# game writes itself.
PSEUDO = "áƀçðéƒĝĥíĵķĺɱñöþǫŕšţûṽŵẋýžÅƁÇĐÉƑĜĤÎĴĶĹṀÑÖÞǪŔŠŢÛṼŴẊÝŽẽ[]"
COMMON = "\u2013\u2014\u2018\u2019\u201c\u201d\u201e\u00ab\u00bb\u2022\u2026\u20ac\u00d7\u2190\u2191\u2192\u2193"


def po_texts(path):
    """The msgid and msgstr texts of a catalog, escapes resolved."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    out = []
    for m in re.finditer(r'^(msgid|msgid_plural|msgstr(?:\[\d\])?) ((?:"(?:[^"\\]|\\.)*"\s*)+)',
                         text, re.M):
        parts = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2))
        s = "".join(parts)
        s = re.sub(r"\\(.)", lambda e: {"n": "\n", "t": "\t"}.get(e.group(1), e.group(1)), s)
        out.append((m.group(1), s))
    return out


def catalog_chars(code):
    """What a language's catalog shows: its translations (not its header)."""
    chars = set()
    for key, s in po_texts(os.path.join(LOCALE, code + ".po")):
        if key.startswith("msgstr") and "Project-Id-Version" not in s:
            chars |= set(s)
    return chars


def english_chars():
    chars = set()
    for key, s in po_texts(os.path.join(LOCALE, "plonkaroo.pot")):
        if key.startswith("msgid"):
            chars |= set(s)
    return chars


def visible(chars):
    return {c for c in chars if c >= " " and c not in "\u00a0\u200e\u200f"}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--out", required=True)
    ap.add_argument("--only", action="append", default=[])
    ap.add_argument("--sizes", action="store_true")
    a = ap.parse_args()
    from fontTools import subset  # noqa: PLC0415 - only this tool needs it
    from fontTools.ttLib import TTFont  # noqa: PLC0415

    with open(os.path.join(LOCALE, "languages.json"), encoding="utf-8") as f:
        spec = json.load(f)
    fonts = spec["fonts"]
    languages = spec["languages"]

    base = set(chr(c) for c in range(0x20, 0x7F)) | set(chr(c) for c in range(0xA0, 0x100))
    base |= set(COMMON)
    wanted = {key: set(base) for key in fonts}
    wanted["latin"] |= english_chars() | set(PSEUDO)
    shown = {}
    for lang in languages:
        code = lang["code"]
        chars = english_chars() if code == "en" else catalog_chars(code)
        chars |= set(lang.get("name", ""))
        shown[code] = visible(chars)
        for key in lang.get("fonts", ["latin"]):
            wanted[key] |= chars
        wanted["latin"] |= {c for c in chars if c < "\u0530"}  # the fallback's share

    def load(key, weight):
        f = fonts[key]
        src = f.get(weight + "Source", f.get("regularSource"))
        index = f.get(weight + "Index", f.get("regularIndex", 0))
        return TTFont(src, fontNumber=index, lazy=False), src

    # Every character shown in a language has a glyph in its fonts.
    faults = []
    cmaps = {}
    for key in fonts:
        for weight in ("regular", "bold"):
            font, _ = load(key, weight)
            cmaps[(key, weight)] = set(chr(c) for c in font.getBestCmap())
    for lang in languages:
        chain = list(lang.get("fonts", ["latin"])) + ["latin"]
        for weight in ("regular", "bold"):
            have = set().union(*(cmaps[(k, weight)] for k in chain))
            missing = sorted(c for c in shown[lang["code"]] if c not in have and c not in "\n\t")
            if missing:
                faults.append("%s (%s): no glyph for %s" % (
                    lang["code"], weight, " ".join("U+%04X %r" % (ord(c), c) for c in missing)))
    if faults:
        for f in faults:
            sys.stderr.write("make_fonts.py: " + f + "\n")
        return 1

    os.makedirs(a.out, exist_ok=True)
    licences = {}
    for key, f in fonts.items():
        if a.only and key not in a.only:
            continue
        for weight in ("regular", "bold"):
            name = f.get(weight, f["regular"])
            options = subset.Options()
            options.layout_features = ["*"]
            options.name_IDs = ["*"]
            options.notdef_outline = True
            options.glyph_names = False
            options.hinting = True
            font, src = load(key, weight)
            sub = subset.Subsetter(options)
            sub.populate(text="".join(sorted(wanted[key])))
            sub.subset(font)
            target = os.path.join(a.out, name)
            font.save(target + ".new")
            os.replace(target + ".new", target)
            if a.sizes:
                print("%-28s %9d -> %8d bytes" % (name, os.path.getsize(src), os.path.getsize(target)))
        if f.get("licence"):
            package = f["licence"].split("/")[-2]
            licences[package] = f["licence"]
    for package, path in licences.items():
        shutil.copyfile(path, os.path.join(a.out, "LICENSE-" + package + ".txt"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
