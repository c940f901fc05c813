#!/usr/bin/env python3
"""Compares boardpng's picture of a Gerber or Excellon file with gerbv's PNG
export of the same window at the same resolution: the share of pixels that
one draws and the other does not must stay under a tolerance.

    compare_gerbv_png.py BOARDPNG FILE [--tolerance PERCENT] [--margin INCH] [--dpi DPI] [--keep DIR]

The window is the board's box as boardpng reads it, with a margin (0.05
inch unless given; a negative image wants none, since gerbv darkens the
whole window and the board only the image's box); the
resolution is --dpi, else one that keeps the picture near 800 pixels. gerbv
leaves out every feature under two pixels across, so a file of small pads
or holes is compared at a resolution where they are larger. gerbv draws
white on black without a border; a pixel is drawn when a channel is
brighter than 64. A
pixel differs when one picture draws it and the other draws nothing within
a pixel of it (the two rasterisers round edges differently); the share is
the differing pixels over the pixels that either picture draws. Exit 0 within the tolerance, 1 beyond it, 77
(skipped) without gerbv. Both programs run with an argument vector, never
through a shell; ImageMagick's convert, when it is there, unpacks the
pictures (the reader here does it too, slowly on large pictures).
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


THRESHOLD = bytes(1 if v > 64 else 0 for v in range(256))


def read_rgb(path):
    """Width, height and the RGB bytes of a PNG, row after row."""
    with open(path, "rb") as f:
        head = f.read(26)
    w, h = struct.unpack(">II", head[16:24])
    convert = shutil.which("convert")
    if convert is not None:
        done = subprocess.run([convert, path, "-alpha", "off", "-depth", "8", "rgb:-"], capture_output=True,
                              check=True, timeout=600)
        if len(done.stdout) == 3 * w * h:
            return w, h, done.stdout
    w, h, rows = read_png(path)
    return w, h, b"".join(rows)


def ink(w, h, rgb):
    """One integer per row, byte x of it 1 where pixel x is drawn."""
    t = rgb.translate(THRESHOLD)
    drawn = (int.from_bytes(t[0::3], "little") | int.from_bytes(t[1::3], "little") |
             int.from_bytes(t[2::3], "little")).to_bytes(w * h, "little")
    return [int.from_bytes(drawn[y * w:(y + 1) * w], "little") for y in range(h)]


def grow(w, mask):
    """The rows with every drawn pixel's eight neighbours drawn too."""
    lanes = int.from_bytes(b"\x01" * w, "little")
    wide = [(r | r << 8 | r >> 8) & lanes for r in mask]
    h = len(mask)
    return [wide[y] | (wide[y - 1] if y > 0 else 0) | (wide[y + 1] if y + 1 < h else 0) for y in range(h)]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("boardpng")
    ap.add_argument("file")
    ap.add_argument("--tolerance", type=float, default=5.0)
    ap.add_argument("--margin", type=float, default=MARGIN_INCH)
    ap.add_argument("--dpi", type=int, help="resolution of both pictures (default: near 800 pixels across)")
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
    dpi = args.dpi if args.dpi else min(MAX_DPI, max(10, int(TARGET_PIXELS / max(w, h))))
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
        ow, oh, orgb = read_rgb(ours)
        tw, th, trgb = read_rgb(theirs)
    finally:
        if not args.keep:
            shutil.rmtree(work, ignore_errors=True)
    if (ow, oh) != (tw, th):
        print("%s: picture sizes differ: ours %dx%d, gerbv's %dx%d" % (args.file, ow, oh, tw, th))
        return 1
    a, b = ink(ow, oh, orgb), ink(tw, th, trgb)
    near_a, near_b = grow(ow, a), grow(tw, b)
    lanes = int.from_bytes(b"\x01" * ow, "little")
    differ = drawn = ours_n = theirs_n = 0
    for y in range(oh):
        ra, rb = a[y], b[y]
        # Drawn by one and not within a pixel of the other's drawing:
        # edges that the two rasterisers round differently do not count.
        differ += ((ra & (lanes ^ near_b[y])) | (rb & (lanes ^ near_a[y]))).bit_count()
        drawn += (ra | rb).bit_count()
        ours_n += ra.bit_count()
        theirs_n += rb.bit_count()
    share = 100.0 * differ / max(drawn, 1)
    print("%s: %dx%d at %d dpi, drawn ours %d gerbv %d, differing %d (%.2f%% of the drawn pixels, tolerance %.1f%%)" %
          (os.path.basename(args.file), ow, oh, dpi, ours_n, theirs_n, differ, share, args.tolerance))
    # Nothing drawn by either agrees only when the file draws nothing at all
    # (a drill file without holes); a blank picture of ours never passes
    # by itself.
    return 0 if share <= args.tolerance and (drawn > 0 or os.path.getsize(args.file) > 0 and ours_n == theirs_n) else 1


if __name__ == "__main__":
    sys.exit(main())
