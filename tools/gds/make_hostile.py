#!/usr/bin/env python3
"""Writes small files that ask a reader or a view for work without end.

    make_hostile.py fanout OUT.gds [LEVELS]      structures each placing the next
                                                 twice at one spot (63: 2^63 - 1
                                                 placements flattened)
    make_hostile.py arrays OUT.gds [LEVELS]      structures each placing the next
                                                 as a 1000 x 1000 array whose
                                                 elements overlap
    make_hostile.py repeat OUT.gbr [FLASHES]     %SRX1000Y1000% around FLASHES
                                                 flashes (ten: 185 bytes)

The GDSII files draw one 1 x 1 mm box, placed again and again at the same
place; the Gerber file flashes a circle.
"""
import sys

# The stream's records, numbers and names as the construct fixture writes them.
from make_construct_fixture import ascii as ascii_, int2, int4, real8, record


DATE = (2024, 1, 1, 0, 0, 0) * 2


def library(structures):
    out = int2(0x00, 600) + int2(0x01, *DATE) + ascii_(0x02, "HOSTILE")
    out += record(0x03, 5, real8(0.001) + real8(1e-9))
    for name, body in structures:
        out += int2(0x05, *DATE) + ascii_(0x06, name) + body + record(0x07, 0)
    return out + record(0x04, 0)


def box():
    # A boundary of 1000 x 1000 database units on layer 1, type 0.
    return (record(0x08, 0) + int2(0x0D, 1) + int2(0x0E, 0) +
            int4(0x10, 0, 0, 1000, 0, 1000, 1000, 0, 1000, 0, 0) + record(0x11, 0))


def sref(name):
    return record(0x0A, 0) + ascii_(0x12, name) + int4(0x10, 0, 0) + record(0x11, 0)


def aref(name, columns, rows):
    # Steps of one database unit: the elements lie almost on each other.
    return (record(0x0B, 0) + ascii_(0x12, name) + int2(0x13, columns, rows) +
            int4(0x10, 0, 0, columns, 0, 0, rows) + record(0x11, 0))


def fanout(levels=63):
    names = ["S%d" % i for i in range(levels)]
    return library([(names[i], sref(names[i + 1]) * 2 if i + 1 < levels else box()) for i in range(levels)])


def arrays(levels=5):
    names = ["A%d" % i for i in range(levels + 1)]
    return library([(names[i], aref(names[i + 1], 1000, 1000) if i < levels else box()) for i in range(levels + 1)])


def repeat(flashes=10):
    text = "%FSLAX24Y24*%\n%MOIN*%\n%ADD10C,0.01*%\nD10*\n%SRX1000Y1000I0.1J0.1*%\n"
    text += "".join("X%dY0D03*\n" % (i * 100) for i in range(flashes))
    return (text + "%SR*%\nM02*\n").encode()


def main():
    kind, out = sys.argv[1], sys.argv[2]
    count = [int(a) for a in sys.argv[3:4]]
    data = {"fanout": fanout, "arrays": arrays, "repeat": repeat}[kind](*count)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
