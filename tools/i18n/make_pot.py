#!/usr/bin/env python3
"""Writes the catalog template, assets/locale/plonkaroo.pot, from every text
a player can read:

- the "text" of every Text component in the scenes and templates (but the
  engine's Sandbox playground), and the device prompts of ControlPrompt,
  when they hold a letter;
- the texts the code writes: eng::Tx("..."), eng::Message("...") and
  eng::Message::Plural("...", "...", n) in game/ and app/;
- the store listing: the desktop entry's Comment and GenericName, and the
  AppStream metadata's summary, paragraphs and list items.

    make_pot.py            write the template
    make_pot.py --check    exit 1 when the template is not what the assets
                           and the code make today (a text was added,
                           changed or removed without the template)

Texts keep the order they are first met in (files in sorted order), each
with the files it comes from. A text with {placeholders} is marked
python-brace-format, so msgfmt --check tells a translation that loses one.
"""

import argparse
import difflib
import json
import os
import re
import sys
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
POT = os.path.join("assets", "locale", "plonkaroo.pot")
SKIP_ASSETS = {os.path.join("assets", "scenes", "Sandbox.json")}

HEADER = r'''# The texts of Plonkaroo, for its translators.
# Made by tools/i18n/make_pot.py from the assets and the code: do not edit.
#
#, fuzzy
msgid ""
msgstr ""
"Project-Id-Version: plonkaroo\n"
"Report-Msgid-Bugs-To: \n"
"Language-Team: \n"
"Language: \n"
"MIME-Version: 1.0\n"
"Content-Type: text/plain; charset=UTF-8\n"
"Content-Transfer-Encoding: 8bit\n"
"Plural-Forms: nplurals=INTEGER; plural=EXPRESSION;\n"
'''


class Entries:
    def __init__(self):
        self.order = []
        self.refs = {}
        self.plurals = {}
        self.comments = {}

    def add(self, msgid, ref, plural=None, comment=None):
        if msgid not in self.refs:
            self.order.append(msgid)
            self.refs[msgid] = []
        if ref not in self.refs[msgid]:
            self.refs[msgid].append(ref)
        if plural:
            self.plurals[msgid] = plural
        if comment and msgid not in self.comments:
            self.comments[msgid] = comment


def readable(text):
    return any(c.isalpha() for c in text)


# The components' fields that hold a text to show.
SHOWN_FIELDS = {"Text": ("text",), "ControlPrompt": ("pointer", "tap", "keyboard", "pad")}


def walk_json(node, found):
    if isinstance(node, dict):
        for field in SHOWN_FIELDS.get(node.get("type"), ()):
            if isinstance(node.get(field), str):
                found.append(node[field])
        for v in node.values():
            walk_json(v, found)
    elif isinstance(node, list):
        for v in node:
            walk_json(v, found)


def asset_texts(entries):
    files = []
    for base in ("scenes", "templates"):
        for d, _, names in os.walk(os.path.join(ROOT, "assets", base)):
            files += [os.path.join(d, n) for n in names if n.endswith(".json")]
    for path in sorted(files):
        rel = os.path.relpath(path, ROOT)
        if rel in SKIP_ASSETS:
            continue
        with open(path, encoding="utf-8") as f:
            doc = json.load(f)
        found = []
        walk_json(doc, found)
        for t in found:
            if readable(t):
                entries.add(t, rel)


# A C++ string literal, with its escapes, and adjacent ones joined.
LIT = r'"(?:[^"\\\n]|\\.)*"'
LITS = r"(?:%s\s*)+" % LIT
CALLS = [
    (re.compile(r"\bMessage::Plural\(\s*(%s),\s*(%s)," % (LITS, LITS)), True),
    (re.compile(r"\b(?:eng::)?Message\(\s*(%s)\)" % LITS), False),
    (re.compile(r"\b(?:eng::)?Tx\(\s*(%s)\)" % LITS), False),
]
ESCAPES = {"n": "\n", "t": "\t", '"': '"', "\\": "\\", "'": "'"}


def cpp_string(lits):
    out = []
    for m in re.finditer(LIT, lits):
        body = m.group(0)[1:-1]
        out.append(re.sub(r"\\(.)", lambda e: ESCAPES.get(e.group(1), e.group(1)), body))
    return "".join(out)


def code_texts(entries):
    files = []
    for base in ("game", "app"):
        for d, _, names in os.walk(os.path.join(ROOT, base)):
            files += [os.path.join(d, n) for n in names if n.endswith((".cpp", ".h"))]
    for path in sorted(files):
        rel = os.path.relpath(path, ROOT)
        with open(path, encoding="utf-8") as f:
            src = f.read()
        # Comments could hold a call's text as an example.
        src = re.sub(r"//[^\n]*", "", src)
        hits = []
        for rx, plural in CALLS:
            for m in rx.finditer(src):
                hits.append((m.start(), plural, m))
        for _, plural, m in sorted(hits, key=lambda h: h[0]):
            if plural:
                entries.add(cpp_string(m.group(1)), rel, plural=cpp_string(m.group(2)))
            else:
                entries.add(cpp_string(m.group(1)), rel)


def listing_texts(entries):
    desktop = os.path.join("packaging", "com.example.plonkaroo.desktop")
    with open(os.path.join(ROOT, desktop), encoding="utf-8") as f:
        for line in f:
            key, _, value = line.strip().partition("=")
            if key in ("GenericName", "Comment") and value:
                entries.add(value, desktop, comment="The desktop entry's " + key)
    meta = os.path.join("packaging", "com.example.plonkaroo.metainfo.xml.in")
    tree = ET.parse(os.path.join(ROOT, meta))
    for el in tree.getroot().iter():
        if el.tag in ("summary", "p", "li") and el.text:
            text = " ".join(el.text.split())
            entries.add(text, meta, comment="The store listing's " + el.tag)


def quote(s):
    s = s.replace("\\", "\\\\").replace('"', '\\"').replace("\t", "\\t")
    if "\n" in s:
        parts = s.split("\n")
        lines = [p + "\\n" for p in parts[:-1]] + ([parts[-1]] if parts[-1] else [])
        return '""\n' + "\n".join('"%s"' % p for p in lines)
    return '"%s"' % s


def render(entries):
    out = [HEADER]
    for msgid in entries.order:
        out.append("")
        if msgid in entries.comments:
            out.append("#. " + entries.comments[msgid])
        out.append("#: " + " ".join(r.replace(" ", "\u00a0") for r in entries.refs[msgid]))
        plural = entries.plurals.get(msgid)
        if re.search(r"\{[A-Za-z_]\w*\}", msgid + (plural or "")):
            out.append("#, python-brace-format")
        out.append("msgid " + quote(msgid))
        if plural:
            out.append("msgid_plural " + quote(plural))
            out.append('msgstr[0] ""')
            out.append('msgstr[1] ""')
        else:
            out.append('msgstr ""')
    return "\n".join(out) + "\n"


def make():
    entries = Entries()
    asset_texts(entries)
    code_texts(entries)
    listing_texts(entries)
    return render(entries)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    a = ap.parse_args()
    text = make()
    path = os.path.join(ROOT, POT)
    if a.check:
        try:
            with open(path, encoding="utf-8") as f:
                old = f.read()
        except OSError:
            old = ""
        if old != text:
            sys.stderr.write(
                "%s is not what the assets and the code make: run tools/i18n/make_pot.py, "
                "then msgmerge every catalog (see assets/locale/README.md)\n" % POT)
            sys.stderr.writelines(difflib.unified_diff(
                old.splitlines(True), text.splitlines(True), POT, "today"))
            return 1
        return 0
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(path + ".new", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
