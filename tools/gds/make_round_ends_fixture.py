#!/usr/bin/python3
"""Writes tests/formats/gds/data/round_ends.gds record by record from the
public GDSII stream record layout (no GDSII library involved).

    make_round_ends_fixture.py OUTPUT.gds

UNITS are 0.001 / 1e-6 (a database unit of a micrometre, user unit mm).
Structure TOP holds paths of width 200 on layer 1, datatype 0:
- PATHTYPE 1 (round ends): a horizontal one from (0, 0) to (1000, 0); one
  whose ends lie on a slope, (0, -700) to (700, -400); one bent at a right
  angle, (1500, 0), (2500, 0), (2500, -800); one of a single point at
  (1500, -1300); one whose last point repeats, (2000, -1300), (2600, -1300),
  (2600, -1300);
- for comparison, PATHTYPE 0 (flush) from (0, 600) to (1000, 600) and
  PATHTYPE 2 (square ends) from (1500, 600) to (2500, 600).
"""
import sys

from make_construct_fixture import (BGNLIB, BGNSTR, DATE, ENDEL, ENDLIB, ENDSTR, HEADER, LAYER, LIBNAME, PATH,
                                    PATHTYPE, STRNAME, UNITS, WIDTH, XY, DATATYPE, ascii, int2, int4, real8, record)

PATHS = [
    (1, [(0, 0), (1000, 0)]),
    (1, [(0, -700), (700, -400)]),
    (1, [(1500, 0), (2500, 0), (2500, -800)]),
    (1, [(1500, -1300)]),
    (1, [(2000, -1300), (2600, -1300), (2600, -1300)]),
    (0, [(0, 600), (1000, 600)]),
    (2, [(1500, 600), (2500, 600)]),
]


def main():
    s = int2(HEADER, 600) + int2(BGNLIB, *DATE) + ascii(LIBNAME, "ROUNDENDS")
    s += record(UNITS, 5, real8(0.001) + real8(1e-6))
    s += int2(BGNSTR, *DATE) + ascii(STRNAME, "TOP")
    for kind, points in PATHS:
        s += record(PATH, 0) + int2(LAYER, 1) + int2(DATATYPE, 0) + int2(PATHTYPE, kind) + int4(WIDTH, 200)
        s += int4(XY, *[v for p in points for v in p]) + record(ENDEL, 0)
    s += record(ENDSTR, 0) + record(ENDLIB, 0)
    with open(sys.argv[1], "wb") as f:
        f.write(s)


if __name__ == "__main__":
    main()
