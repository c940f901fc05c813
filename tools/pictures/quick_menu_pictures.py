#!/usr/bin/env python3
"""Draws the quick menu's pictures into resources/ (our own drawings).

The strip is 60 x 300: five 60 x 60 icons from top to bottom, collapse,
Browser, Find, Layer, Review, on RGB(61, 61, 61); the icon of the open page
sits on a lighter square. Pictures: 354 nothing open (the collapse icon
lit), 352 Browser, 353 Find, 355 Layer, 356 Review, 198 none lit. Also the
layer host's tab images (422: two 16 x 16 pieces, all layers and active
layer), the stack-up icon (423) and the set box's "+" (431 normal, 430 hot)
and "-" (429 normal, 428 hot).

Pure Python (zlib only), so the pictures build anywhere:
    python3 tools/pictures/quick_menu_pictures.py resources
"""
import math
import os
import struct
import sys
import zlib

BACK = (61, 61, 61)
LIT = (96, 118, 150)
INK = (235, 235, 235)
ACCENT = (255, 196, 64)


class Picture:
    def __init__(self, w, h, fill):
        self.w, self.h = w, h
        self.px = [[fill for _ in range(w)] for _ in range(h)]

    def put(self, x, y, c):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(int(y0), int(y1)):
            for x in range(int(x0), int(x1)):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, c, t=2):
        self.rect(x0, y0, x1, y0 + t, c)
        self.rect(x0, y1 - t, x1, y1, c)
        self.rect(x0, y0, x0 + t, y1, c)
        self.rect(x1 - t, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c, t=2):
        n = int(max(abs(x1 - x0), abs(y1 - y0)) * 2) + 1
        for i in range(n + 1):
            x = x0 + (x1 - x0) * i / n
            y = y0 + (y1 - y0) * i / n
            self.rect(x - t / 2, y - t / 2, x + t / 2, y + t / 2, c)

    def ring(self, cx, cy, r, c, t=2):
        for y in range(int(cy - r - t), int(cy + r + t) + 1):
            for x in range(int(cx - r - t), int(cx + r + t) + 1):
                d = math.hypot(x - cx, y - cy)
                if r - t / 2 <= d <= r + t / 2:
                    self.put(x, y, c)

    def png(self):
        raw = b"".join(b"\0" + bytes(v for p in row for v in p) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        head = struct.pack(">IIBBBBB", self.w, self.h, 8, 2, 0, 0, 0)
        return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def collapse(p, y):
    # Two chevrons pointing right: fold the pane away.
    for dx in (0, 10):
        p.line(20 + dx, y + 18, 30 + dx, y + 30, INK)
        p.line(30 + dx, y + 30, 20 + dx, y + 42, INK)


def browser(p, y):
    # A small tree: a root and three leaves.
    p.rect(16, y + 14, 28, y + 22, INK)
    p.rect(21, y + 22, 23, y + 46, INK)
    for ly in (28, 36, 44):
        p.rect(21, y + ly - 1, 32, y + ly + 1, INK)
        p.rect(32, y + ly - 4, 44, y + ly + 3, INK)


def find(p, y):
    p.ring(27, y + 26, 9, INK, 3)
    p.line(33, y + 33, 43, y + 44, INK, 4)


def layer(p, y):
    # Three stacked sheets.
    for i, c in enumerate((INK, ACCENT, INK)):
        top = y + 16 + i * 9
        p.line(14, top + 6, 30, top, c)
        p.line(30, top, 46, top + 6, c)
        p.line(46, top + 6, 30, top + 12, c)
        p.line(30, top + 12, 14, top + 6, c)


def review(p, y):
    # A speech bubble with two lines of text.
    p.frame(14, y + 15, 46, y + 38, INK)
    p.line(20, y + 38, 18, y + 46, INK)
    p.line(18, y + 46, 28, y + 38, INK)
    p.rect(19, y + 22, 41, y + 24, INK)
    p.rect(19, y + 29, 35, y + 31, INK)


ORDER = [(2, collapse), (5, browser), (4, find), (3, layer), (6, review)]


def strip(lit_page):
    p = Picture(60, 300, BACK)
    for i, (page, draw) in enumerate(ORDER):
        if page == lit_page:
            p.rect(3, i * 60 + 3, 57, i * 60 + 57, LIT)
        draw(p, i * 60)
    return p


def tab_images():
    p = Picture(32, 16, (255, 255, 255))
    for i in range(3):
        p.frame(2, 2 + i * 4, 14, 5 + i * 4, (60, 60, 60), 1)
    p.rect(18, 6, 30, 10, (200, 40, 40))
    p.frame(18, 2, 30, 14, (60, 60, 60), 1)
    return p


def stackup_icon():
    p = Picture(16, 16, (255, 255, 255))
    for i, c in enumerate(((200, 120, 40), (120, 120, 120), (200, 120, 40), (120, 120, 120), (200, 120, 40))):
        p.rect(1, 1 + i * 3, 15, 3 + i * 3, c)
    return p


def sign(plus, hot):
    p = Picture(16, 16, (250, 250, 250) if not hot else (220, 232, 250))
    c = (40, 120, 40) if plus else (170, 40, 40)
    p.rect(3, 7, 13, 9, c)
    if plus:
        p.rect(7, 3, 9, 13, c)
    return p


def main(out):
    pictures = {198: strip(0), 352: strip(5), 353: strip(4), 354: strip(2), 355: strip(3), 356: strip(6),
                422: tab_images(), 423: stackup_icon(), 431: sign(True, False), 430: sign(True, True),
                429: sign(False, False), 428: sign(False, True)}
    for number, picture in pictures.items():
        with open(os.path.join(out, "quick_menu_%d.png" % number), "wb") as f:
            f.write(picture.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "resources")
