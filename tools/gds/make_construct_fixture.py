#!/usr/bin/python3
"""Writes tests/formats/gds/data/constructs.gds record by record from the
public GDSII stream record layout (no GDSII library involved).

    make_construct_fixture.py OUTPUT.gds
    make_construct_fixture.py --references OUTPUT.gds

With --references it writes references.gds instead: structure CELL as
below, structure EXT with one PATHTYPE 4 path (width 20, BGNEXTN 30,
ENDEXTN 60) and structure TOP with four SREFs (three of CELL, one of EXT
turned 30 degrees and magnified 1.25), a 3 x 2 AREF of CELL along the axes
and a 4 x 5 AREF of CELL whose steps leave the axes: 30 placements in six
references.

Structure CELL is a 100 x 50 box on layer 1. Structure TOP holds:
- an array of CELL whose column and row steps both leave the axes
  (3 x 2, steps (200, 50) and (-40, 300)),
- an array whose column step runs along x and whose row step does not
  (4 x 2, steps (150, 0) and (30, 200)),
- four paths of width 20 on layer 2, one per PATHTYPE: 0 flush, 1 round,
  2 square ends extended by half the width, 4 with BGNEXTN 30 and
  ENDEXTN 60.
UNITS are 0.001 / 1e-9 (a database unit of a nanometre).
"""
import struct
import sys


def real8(v):
    """The eight-byte excess-64 base-16 real of the stream format."""
    if v == 0:
        return bytes(8)
    sign = 0x80 if v < 0 else 0
    v = abs(v)
    e = 64
    while v >= 1:
        v /= 16
        e += 1
    while v < 1 / 16:
        v *= 16
        e -= 1
    m = int(round(v * (1 << 56)))
    return bytes([sign | e]) + m.to_bytes(7, "big")


def record(kind, dtype, payload=b""):
    return struct.pack(">HBB", len(payload) + 4, kind, dtype) + payload


def int2(kind, *values):
    return record(kind, 2, b"".join(struct.pack(">h", v) for v in values))


def int4(kind, *values):
    return record(kind, 3, b"".join(struct.pack(">i", v) for v in values))


def ascii(kind, text):
    data = text.encode("ascii")
    if len(data) % 2:
        data += b"\0"
    return record(kind, 6, data)


HEADER, BGNLIB, LIBNAME, UNITS, ENDLIB, BGNSTR, STRNAME, ENDSTR = 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07
BOUNDARY, PATH, SREF, AREF, LAYER, DATATYPE, WIDTH, XY, ENDEL = 0x08, 0x09, 0x0A, 0x0B, 0x0D, 0x0E, 0x0F, 0x10, 0x11
STRANS, MAG, ANGLE = 0x1A, 0x1B, 0x1C
SNAME, COLROW, PATHTYPE, BGNEXTN, ENDEXTN = 0x12, 0x13, 0x21, 0x30, 0x31
DATE = (2026, 12, 14, 0, 0, 0, 2026, 12, 14, 0, 0, 0)


def aref(name, cols, rows, p1, p2, p3):
    return (record(AREF, 0) + ascii(SNAME, name) + int2(COLROW, cols, rows) + int4(XY, *p1, *p2, *p3) +
            record(ENDEL, 0))


def sref(name, x, y, angle=None, mag=None):
    out = record(SREF, 0) + ascii(SNAME, name)
    if angle is not None or mag is not None:
        out += record(STRANS, 1, struct.pack(">H", 0))
        if mag is not None:
            out += record(MAG, 5, real8(mag))
        if angle is not None:
            out += record(ANGLE, 5, real8(angle))
    return out + int4(XY, x, y) + record(ENDEL, 0)


def references():
    s = int2(HEADER, 600) + int2(BGNLIB, *DATE) + ascii(LIBNAME, "REFERENCES")
    s += record(UNITS, 5, real8(0.001) + real8(1e-9))
    s += int2(BGNSTR, *DATE) + ascii(STRNAME, "CELL")
    s += record(BOUNDARY, 0) + int2(LAYER, 1) + int2(DATATYPE, 0)
    s += int4(XY, 0, 0, 100, 0, 100, 50, 0, 50, 0, 0) + record(ENDEL, 0)
    s += record(ENDSTR, 0)
    s += int2(BGNSTR, *DATE) + ascii(STRNAME, "EXT")
    s += path(4, 0, 30, 60)
    s += record(ENDSTR, 0)
    s += int2(BGNSTR, *DATE) + ascii(STRNAME, "TOP")
    s += sref("CELL", 0, 0) + sref("CELL", 500, 0) + sref("CELL", 0, 500)
    s += sref("EXT", 4000, 2000, angle=30.0, mag=1.25)
    s += aref("CELL", 3, 2, (3000, 0), (3600, 0), (3000, 400))
    s += aref("CELL", 4, 5, (0, 3000), (800, 3200), (-100, 4000))
    return s + record(ENDSTR, 0) + record(ENDLIB, 0)


def path(kind, y, begin=None, end=None):
    out = record(PATH, 0) + int2(LAYER, 2) + int2(DATATYPE, 0) + int2(PATHTYPE, kind) + int4(WIDTH, 20)
    if begin is not None:
        out += int4(BGNEXTN, begin) + int4(ENDEXTN, end)
    return out + int4(XY, 0, y, 300, y) + record(ENDEL, 0)


def main():
    if sys.argv[1] == "--references":
        with open(sys.argv[2], "wb") as f:
            f.write(references())
        return
    s = int2(HEADER, 600) + int2(BGNLIB, *DATE) + ascii(LIBNAME, "CONSTRUCTS")
    s += record(UNITS, 5, real8(0.001) + real8(1e-9))
    s += int2(BGNSTR, *DATE) + ascii(STRNAME, "CELL")
    s += record(BOUNDARY, 0) + int2(LAYER, 1) + int2(DATATYPE, 0)
    s += int4(XY, 0, 0, 100, 0, 100, 50, 0, 50, 0, 0) + record(ENDEL, 0)
    s += record(ENDSTR, 0)
    s += int2(BGNSTR, *DATE) + ascii(STRNAME, "TOP")
    s += aref("CELL", 3, 2, (0, 0), (600, 150), (-80, 600))
    s += aref("CELL", 4, 2, (1000, 0), (1600, 0), (1060, 400))
    s += path(0, -200) + path(1, -300) + path(2, -400) + path(4, -500, 30, 60)
    s += record(ENDSTR, 0) + record(ENDLIB, 0)
    with open(sys.argv[1], "wb") as f:
        f.write(s)


if __name__ == "__main__":
    main()
