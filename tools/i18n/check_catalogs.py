#!/usr/bin/env python3
"""The catalogs as the game needs them, checked with gettext's own tools:

- the template equals what make_pot.py makes from today's assets and code
  (a text added without a catalog entry fails here);
- every language of assets/locale/languages.json but English has its .po,
  which `msgfmt --check --statistics` passes with every message translated
  (none fuzzy or untranslated), holding exactly the template's messages
  (`msgcmp`).

Exit 0 when all holds; 1 with every fault on stderr.
"""

import json
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
LOCALE = os.path.join(ROOT, "assets", "locale")


def main():
    faults = []
    r = subprocess.run([sys.executable, os.path.join(HERE, "make_pot.py"), "--check"],
                       capture_output=True, text=True)
    if r.returncode != 0:
        faults.append(r.stderr.strip())
    pot = os.path.join(LOCALE, "plonkaroo.pot")
    with open(os.path.join(LOCALE, "languages.json"), encoding="utf-8") as f:
        languages = [l["code"] for l in json.load(f)["languages"] if l["code"] != "en"]
    for code in languages:
        po = os.path.join(LOCALE, code + ".po")
        if not os.path.exists(po):
            faults.append("%s: no catalog for a listed language" % po)
            continue
        r = subprocess.run(["msgfmt", "--check", "--statistics", "-o", os.devnull, po],
                           capture_output=True, text=True, env=dict(os.environ, LC_ALL="C"))
        stats = r.stderr.strip().splitlines()[-1] if r.stderr.strip() else ""
        if r.returncode != 0:
            faults.append("%s: msgfmt --check fails:\n%s" % (po, r.stderr.strip()))
        elif not re.fullmatch(r"\d+ translated messages?\.", stats):
            faults.append("%s: not every message is translated: %s" % (po, stats))
        r = subprocess.run(["msgcmp", "--use-untranslated", po, pot], capture_output=True,
                           text=True, env=dict(os.environ, LC_ALL="C"))
        if r.returncode != 0:
            faults.append("%s: the template's messages are not all there (run msgmerge):\n%s"
                          % (po, r.stderr.strip()))
        with open(po, encoding="utf-8") as f:
            text = f.read()
        if re.search(r"^#~", text, re.M):
            faults.append("%s: holds obsolete messages (msgattrib --no-obsolete)" % po)
    for f in faults:
        sys.stderr.write(f + "\n")
    if not faults:
        print("%d catalogs and the template agree with the assets and the code" % len(languages))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
