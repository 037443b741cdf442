#!/usr/bin/env python3
"""Puts the page's folder together from the game's build: the page with the
sizes of its downloads written in, the game's .js, .wasm and .data, the web
app's manifest and icons, and the service worker with the list of the files
it keeps offline and a cache name made from their content (any changed byte
names a new cache). Every text file and the game's files get compressed
copies beside them, gzip (FILE.gz) and, with Debian's python3-brotli or
brotli, Brotli (FILE.br), which web/serve.py sends to browsers that take
them.

    site.py --game build-wasm/app --web web --icon packaging/ICON.svg --out build-web
"""

import argparse
import gzip
import hashlib
import json
import os
import shutil
import subprocess
import sys

GAME = ["plonkaroo.js", "plonkaroo.wasm", "plonkaroo.data"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-192.png", "icon-maskable-512.png",
         "apple-touch-icon.png", "favicon.ico"]
# What the service worker keeps: everything the page needs to start.
OFFLINE = ["index.html"] + GAME + ["manifest.webmanifest"] + ICONS
PACKED = ["index.html"] + GAME + ["manifest.webmanifest", "sw.js"]


def write(path, data):
    tmp = path + ".new"
    with open(tmp, "wb") as f:
        f.write(data)
    os.replace(tmp, path)


def brotli_packer():
    """Brotli at its best, from Debian's python3-brotli or its brotli command;
    None without either (the gzip copies serve alone)."""
    try:
        import brotli  # noqa: PLC0415 - optional
        return lambda data: brotli.compress(data, quality=11)
    except ImportError:
        pass
    tool = shutil.which("brotli")
    if tool:
        return lambda data: subprocess.run([tool, "-c", "-q", "11", "-"], input=data,
                                           check=True, capture_output=True).stdout
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--game", required=True, help="the folder of plonkaroo.js, .wasm, .data")
    ap.add_argument("--web", required=True, help="the page's sources (web/)")
    ap.add_argument("--icon", required=True, help="the game's icon (SVG)")
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    for f in os.listdir(a.out):
        if f.endswith((".gz", ".br")):
            os.remove(os.path.join(a.out, f))
    for f in GAME:
        shutil.copyfile(os.path.join(a.game, f), os.path.join(a.out, f))
    shutil.copyfile(os.path.join(a.web, "manifest.webmanifest"),
                    os.path.join(a.out, "manifest.webmanifest"))
    subprocess.run([sys.executable, os.path.join(a.web, "icons.py"), "--svg", a.icon,
                    "--out", a.out], check=True)

    # The bar counts each download against its real size, however it travels.
    sizes = {f: os.path.getsize(os.path.join(a.out, f)) for f in GAME}
    page = open(os.path.join(a.web, "index.html"), encoding="utf-8").read()
    page = page.replace("{/*PLONK_BUILD*/}", json.dumps(sizes, sort_keys=True))
    write(os.path.join(a.out, "index.html"), page.encode("utf-8"))

    digest = hashlib.sha256()
    for f in OFFLINE:
        digest.update(f.encode() + b"\0")
        with open(os.path.join(a.out, f), "rb") as fh:
            digest.update(fh.read())
    build = digest.hexdigest()[:16]
    worker = open(os.path.join(a.web, "sw.js"), encoding="utf-8").read()
    worker = worker.replace("@PLONK_CACHE@", build).replace(
        "[/*PLONK_FILES*/]", json.dumps(OFFLINE))
    write(os.path.join(a.out, "sw.js"), worker.encode("utf-8"))

    packer = brotli_packer()
    for f in PACKED:
        path = os.path.join(a.out, f)
        with open(path, "rb") as fh:
            data = fh.read()
        write(path + ".gz", gzip.compress(data, 9, mtime=0))
        if packer:
            write(path + ".br", packer(data))
    print(build)
    return 0


if __name__ == "__main__":
    sys.exit(main())
