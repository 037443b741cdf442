#!/usr/bin/env python3
"""Makes the page's icons from the game's own icon (an SVG): PNGs for the
web app (192 and 512, and maskable ones with the picture inside the safe
circle on a full square of its sky), the home-screen icon of iOS (180) and
favicon.ico. Draws with rsvg-convert (Debian's librsvg2-bin).

    icons.py --svg packaging/com.example.plonkaroo.svg --out DIR
"""

import argparse
import os
import re
import struct
import subprocess
import sys
import tempfile


def render(svg_path, size, out):
    subprocess.run(["rsvg-convert", "-w", str(size), "-h", str(size), "-o", out, svg_path],
                   check=True)


def maskable(svg_text):
    """The icon at 70 % on a full-bleed square: a launcher's mask (a circle,
    a squircle) cuts only sky."""
    inner = re.sub(r"<\?xml[^>]*\?>", "", svg_text).strip()
    # The outer element's own size gives way to the place it takes inside.
    inner = re.sub(r"^<svg\b[^>]*>", lambda m: re.sub(
        r'\s(width|height)="[^"]*"', "", m.group(0)).replace(
        "<svg", '<svg x="38.4" y="38.4" width="179.2" height="179.2"', 1), inner)
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" '
            'viewBox="0 0 256 256"><defs><linearGradient id="bleed" x1="0" y1="0" x2="0" '
            'y2="1"><stop offset="0" stop-color="#4fb0ee"/><stop offset="1" '
            'stop-color="#bfe6f8"/></linearGradient></defs>'
            '<rect width="256" height="256" fill="url(#bleed)"/>' + inner + "</svg>")


def ico(pngs, out):
    """An .ico holding PNG images (every browser reads those)."""
    blobs = [open(p, "rb").read() for _, p in pngs]
    head = struct.pack("<HHH", 0, 1, len(blobs))
    offset = 6 + 16 * len(blobs)
    entries = b""
    for (size, _), blob in zip(pngs, blobs):
        entries += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(blob),
                               offset)
        offset += len(blob)
    with open(out, "wb") as f:
        f.write(head + entries + b"".join(blobs))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--svg", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    os.makedirs(a.out, exist_ok=True)
    text = open(a.svg, encoding="utf-8").read()
    with tempfile.TemporaryDirectory() as tmp:
        masked = os.path.join(tmp, "maskable.svg")
        with open(masked, "w", encoding="utf-8") as f:
            f.write(maskable(text))
        for size in (192, 512):
            render(a.svg, size, os.path.join(a.out, "icon-%d.png" % size))
            render(masked, size, os.path.join(a.out, "icon-maskable-%d.png" % size))
        # iOS rounds the corners itself and shows no transparency.
        render(masked, 180, os.path.join(a.out, "apple-touch-icon.png"))
        small = []
        for size in (16, 32, 48):
            p = os.path.join(tmp, "fav-%d.png" % size)
            render(a.svg, size, p)
            small.append((size, p))
        ico(small, os.path.join(a.out, "favicon.ico"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
