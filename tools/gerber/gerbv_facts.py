#!/usr/bin/env python3
"""Writes what gerbv, the independent Gerber reader, sees in Gerber and
Excellon files, for the reader tests to compare against.

    gerbv_facts.py OUTPUT.txt FILE...

For each file gerbv re-exports it as RS-274X (-x rs274x) and as a PNG with
no border (-x png -B 0) at a fixed resolution: 1000 dots per inch, less for
large boards so that the image stays near 1500 pixels. From the export the
script counts flashes (D03), straight draws and arc draws (D01 without and
with I/J, outside regions) and region contours (each D02 followed by a draw
inside G36..G37). From the PNG it takes the extent of the drawn pixels: the
image itself can be wider than what is drawn (gerbv sizes macro flashes
generously). One line per file:

    <file name> flashes <n> draws <n> arcs <n> regions <n> ink <w> <h> dpi <d>

gerbv runs with an argument vector, never through a shell.
"""
import os
import re
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from png_read import read_png  # noqa: E402

MAX_DPI = 1000
MAX_PIXELS = 1500


def count_export(text):
    flashes = draws = arcs = regions = 0
    region = False
    d_mode = 2
    pending_move = False
    for block in text.split("*"):
        block = block.strip()
        if not block or block.startswith("%") or block.startswith("G04"):
            continue
        if block.startswith("G36"):
            region = True
            pending_move = False
            continue
        if block.startswith("G37"):
            region = False
            continue
        m = re.search(r"D0*([123])$", block)
        if m:
            d_mode = int(m.group(1))
        if not re.search(r"[XYIJ]", block) and not (m and d_mode == 3):
            continue
        if d_mode == 3:
            flashes += 1
        elif d_mode == 2:
            pending_move = True
        elif d_mode == 1:
            has_ij = re.search(r"[IJ]", block) is not None
            if region:
                if pending_move:
                    regions += 1
                    pending_move = False
            elif has_ij:
                arcs += 1
            else:
                draws += 1
    return flashes, draws, arcs, regions


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def png_ink(path):
    """Width and height in pixels of the box around the non-black pixels."""
    w, _, bpp, rows = read_png(path)
    xs, ys = [], []
    for y, line in enumerate(rows):
        inked = [x for x in range(w) if any(line[x * bpp:x * bpp + min(bpp, 3)])]
        if inked:
            xs += [inked[0], inked[-1]]
            ys.append(y)
    if not xs:
        return 0, 0
    return max(xs) - min(xs) + 1, max(ys) - min(ys) + 1


def facts(path, work):
    gbr = os.path.join(work, "export.gbr")
    png = os.path.join(work, "export.png")
    subprocess.run(["gerbv", "-x", "rs274x", "-o", gbr, path], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
    def export_png(dpi):
        subprocess.run(["gerbv", "-x", "png", "-D", str(dpi), "-B", "0", "-o", png, path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=600)
    export_png(100)
    w, h = png_size(png)
    dpi = max(10, min(MAX_DPI, MAX_PIXELS * 100 // max(w, h, 1)))
    export_png(dpi)
    with open(gbr, encoding="latin-1") as f:
        counts = count_export(f.read())
    w, h = png_ink(png)
    return "%s flashes %d draws %d arcs %d regions %d ink %d %d dpi %d" % (
        (os.path.basename(path),) + counts + (w, h, dpi))


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 1
    lines = []
    with tempfile.TemporaryDirectory() as work:
        for path in argv[2:]:
            lines.append(facts(path, work))
    with open(argv[1], "w") as out:
        out.write("# Written by tools/gerber/gerbv_facts.py from gerbv's exports.\n")
        out.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
