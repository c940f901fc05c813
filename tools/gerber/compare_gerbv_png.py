#!/usr/bin/env python3
"""Compares boardpng's picture of a Gerber or Excellon file with gerbv's PNG
export of the same window at the same resolution: the share of pixels that
one draws and the other does not must stay under a tolerance.

    compare_gerbv_png.py BOARDPNG FILE [--tolerance PERCENT] [--margin INCH] [--keep DIR]

The window is the board's box as boardpng reads it, with a margin (0.05
inch unless given; a negative image wants none, since gerbv darkens the
whole window and the board only the image's box); the
resolution keeps the picture near 800 pixels. gerbv draws white on black
without a border; a pixel is drawn when a channel is brighter than 64. A
pixel differs when one picture draws it and the other draws nothing within
a pixel of it (the two rasterisers round edges differently); the share is
the differing pixels over the pixels that either picture draws. Exit 0 within the tolerance, 1 beyond it, 77
(skipped) without gerbv. Both programs run with an argument vector, never
through a shell.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

MARGIN_INCH = 0.05
TARGET_PIXELS = 800
MAX_DPI = 2000


def read_png(path):
    """Width, height and rows of (r, g, b) bytes of an 8-bit RGB or RGBA PNG."""
    with open(path, "rb") as f:
        data = f.read()
    w, h, depth, colour = struct.unpack(">IIBB", data[16:26])
    if depth != 8 or colour not in (2, 6):
        raise ValueError("%s: only 8-bit RGB or RGBA pictures are read" % path)
    bpp = 3 if colour == 2 else 4
    idat = bytearray()
    i = 8
    while i < len(data):
        n = struct.unpack(">I", data[i:i + 4])[0]
        if data[i + 4:i + 8] == b"IDAT":
            idat += data[i + 8:i + 8 + n]
        i += 12 + n
    raw = zlib.decompress(bytes(idat))
    stride = w * bpp
    prev = bytearray(stride)
    rows = []
    pos = 0
    for _ in range(h):
        kind = raw[pos]
        line = bytearray(raw[pos + 1:pos + 1 + stride])
        pos += 1 + stride
        if kind == 1:
            for x in range(bpp, stride):
                line[x] = (line[x] + line[x - bpp]) & 255
        elif kind == 2:
            for x in range(stride):
                line[x] = (line[x] + prev[x]) & 255
        elif kind == 3:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                line[x] = (line[x] + (a + prev[x]) // 2) & 255
        elif kind == 4:
            for x in range(stride):
                a = line[x - bpp] if x >= bpp else 0
                b = prev[x]
                c = prev[x - bpp] if x >= bpp else 0
                pa, pb, pc = abs(b - c), abs(a - c), abs(a + b - 2 * c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rows.append(bytes(line) if bpp == 3 else bytes(v for k, v in enumerate(line) if k % 4 != 3))
    return w, h, rows


def ink(rows):
    return [bytes(1 if max(r[3 * x:3 * x + 3]) > 64 else 0 for x in range(len(r) // 3)) for r in rows]


def grow(mask):
    """The mask with every drawn pixel's eight neighbours drawn too."""
    h = len(mask)
    w = len(mask[0]) if h else 0
    rows = []
    for y in range(h):
        near = bytearray(w)
        for yy in (y - 1, y, y + 1):
            if 0 <= yy < h:
                r = mask[yy]
                for x in range(w):
                    if r[x]:
                        near[x] = 1
                        if x > 0:
                            near[x - 1] = 1
                        if x + 1 < w:
                            near[x + 1] = 1
        rows.append(bytes(near))
    return rows


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("boardpng")
    ap.add_argument("file")
    ap.add_argument("--tolerance", type=float, default=5.0)
    ap.add_argument("--margin", type=float, default=MARGIN_INCH)
    ap.add_argument("--keep")
    args = ap.parse_args()
    if not os.path.exists(args.file):
        print("skipped: %s is not installed" % args.file)
        return 77
    gerbv = shutil.which("gerbv")
    if gerbv is None:
        print("skipped: gerbv is not installed (Debian package gerbv)")
        return 77
    box = subprocess.run([args.boardpng, "--bounds-inch", args.file], check=True, capture_output=True,
                         text=True).stdout.split()
    x1, y1, x2, y2 = (float(v) for v in box)
    x, y = x1 - args.margin, y1 - args.margin
    w, h = x2 - x1 + 2 * args.margin, y2 - y1 + 2 * args.margin
    dpi = min(MAX_DPI, max(10, int(TARGET_PIXELS / max(w, h))))
    # Whole pixels plus a quarter, so that gerbv (which truncates) and
    # boardpng (which rounds) make pictures of the same size.
    w = (round(w * dpi) + 0.25) / dpi
    h = (round(h * dpi) + 0.25) / dpi
    work = args.keep or tempfile.mkdtemp(prefix="gerbv-png-")
    ours = os.path.join(work, "ours.png")
    theirs = os.path.join(work, "gerbv.png")
    try:
        subprocess.run([args.boardpng, "--window-inch", "%.6f,%.6f,%.6f,%.6f" % (x, y, w, h), "--dpi", str(dpi),
                        "--tiles", "1", "-o", ours, args.file], check=True)
        subprocess.run([gerbv, "-x", "png", "-o", theirs, "-D", str(dpi), "-B", "0", "-O", "%.6fx%.6f" % (x, y),
                        "-W", "%.6fx%.6f" % (w, h), "-b", "#000000", "-f", "#FFFFFFFF", args.file], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=600)
        ow, oh, orows = read_png(ours)
        tw, th, trows = read_png(theirs)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if (ow, oh) != (tw, th):
        print("%s: picture sizes differ: ours %dx%d, gerbv's %dx%d" % (args.file, ow, oh, tw, th))
        return 1
    a, b = ink(orows), ink(trows)
    near_a, near_b = grow(a), grow(b)
    differ = drawn = ours_n = theirs_n = 0
    for y in range(oh):
        ra, rb, na, nb = a[y], b[y], near_a[y], near_b[y]
        for x in range(ow):
            p, q = ra[x], rb[x]
            # Drawn by one and not within a pixel of the other's drawing:
            # edges that the two rasterisers round differently do not count.
            differ += (p and not nb[x]) or (q and not na[x])
            drawn += p or q
            ours_n += p
            theirs_n += q
    share = 100.0 * differ / max(drawn, 1)
    print("%s: %dx%d at %d dpi, drawn ours %d gerbv %d, differing %d (%.2f%% of the drawn pixels, tolerance %.1f%%)" %
          (os.path.basename(args.file), ow, oh, dpi, ours_n, theirs_n, differ, share, args.tolerance))
    # Nothing drawn by either agrees only when the file draws nothing at all
    # (a drill file without holes); a blank picture of ours never passes
    # by itself.
    return 0 if share <= args.tolerance and (drawn > 0 or os.path.getsize(args.file) > 0 and ours_n == theirs_n) else 1


if __name__ == "__main__":
    sys.exit(main())
