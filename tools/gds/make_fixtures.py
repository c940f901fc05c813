#!/usr/bin/python3
"""Writes the GDSII fixtures of the reader's tests with gdspy (Debian
python3-gdspy, an independent writer of the stream format).

    make_fixtures.py OUTPUT_FOLDER

Three libraries, one per unit branch of the reader (millimetres, micrometres,
mils), each with boundaries, paths, texts, references with angle, reflection
and magnification, and arrays at the four quarter turns with and without
reflection. The layouts are the same apart from their units.
"""
import os
import sys

import gdspy

# (file, user unit in metres, database unit in metres): the reader's unit
# follows from u0 = database unit / user unit and u1 = database unit.
# The last value scales the layout's lengths so that every file holds the
# same database values (1000 per layout length).
LIBRARIES = [
    ("gdspy_mm.gds", 1e-6, 1e-9, 1.0),  # u0 0.001: millimetres
    ("gdspy_um.gds", 1.0, 1e-9, 1e-6),  # u0 1e-9: micrometres
    ("gdspy_mil.gds", 2.544444444444e-6, 2.544444444444e-8, 10.0),  # u1 of a micro-inch: mils
]


def new_cell(lib, name):
    cell = gdspy.Cell(name, exclude_from_current=True)
    lib.add(cell)
    return cell


def build(lib, f):
    """The layout, lengths in f user units (so every library holds the same
    database values)."""

    def p(*xy):
        return tuple(v * f for v in xy)

    def pts(points):
        return [p(*q) for q in points]

    leaf = new_cell(lib, "LEAF")
    leaf.add(gdspy.Rectangle(p(0, 0), p(20, 10), layer=1, datatype=0))
    leaf.add(gdspy.Polygon(pts([(0, 0), (8, 0), (8, 3), (3, 3), (3, 8), (0, 8)]), layer=2, datatype=5))
    leaf.add(gdspy.FlexPath(pts([(2, 2), (18, 2), (18, 8)]), 1.0 * f, layer=3, datatype=0, gdsii_path=True))
    leaf.add(gdspy.Label("LEAF", p(10, 5), anchor="sw", layer=10, texttype=1))

    pad = new_cell(lib, "PAD")
    pad.add(gdspy.Rectangle(p(-2, -2), p(2, 2), layer=4, datatype=0))
    pad.add(gdspy.Rectangle(p(2, 0), p(6, 1), layer=4, datatype=0))  # no symmetry: turns and reflections show
    pad.add(gdspy.FlexPath(pts([(-2, 0), (2, 0)]), 0.5 * f, layer=3, datatype=0, gdsii_path=True))

    mid = new_cell(lib, "MID")
    mid.add(gdspy.CellReference(leaf, p(0, 0)))
    mid.add(gdspy.CellReference(leaf, p(50, 0), rotation=30))
    mid.add(gdspy.CellReference(leaf, p(0, 60), x_reflection=True, rotation=90, magnification=2))
    mid.add(gdspy.CellReference(leaf, p(100, 100), magnification=0.5, rotation=180))
    mid.add(gdspy.Label("MID", p(10, 10), rotation=90, magnification=2, x_reflection=True, layer=10, texttype=2))

    top = new_cell(lib, "TOP")
    top.add(gdspy.CellReference(mid, p(0, 0)))
    # Each array in a structure of its own, so that its box is compared.
    for i, angle in enumerate((0, 90, 180, 270)):
        for j, reflect in enumerate((False, True)):
            holder = new_cell(lib, "ARRAY_%d%s" % (angle, "_R" if reflect else ""))
            holder.add(gdspy.CellArray(pad, 4, 3, p(10, 15), p(5, 7), rotation=angle, x_reflection=reflect,
                                       magnification=1.5 if reflect else None))
            top.add(gdspy.CellReference(holder, p(300 + 150 * i, 200 * j)))
    top.add(gdspy.Rectangle(p(-50, -50), p(1000, -40), layer=1, datatype=0))
    top.add(gdspy.FlexPath(pts([(-50, 500), (1000, 500)]), 1.0 * f, layer=3, datatype=0, gdsii_path=True))
    top.add(gdspy.Label("TOP", p(400, 100), anchor="n", layer=10, texttype=0))

    # A structure nothing references: the board places it too.
    lone = new_cell(lib, "LONE")
    lone.add(gdspy.Rectangle(p(2000, 0), p(2010, 10), layer=7, datatype=7))


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for name, unit, precision, f in LIBRARIES:
        lib = gdspy.GdsLibrary(name="FIXTURE", unit=unit, precision=precision)
        build(lib, f)
        lib.write_gds(os.path.join(out, name), timestamp=__import__("datetime").datetime(2024, 1, 1))
        print("wrote", name)


if __name__ == "__main__":
    main()
