#!/usr/bin/env python3
"""Compares our GDSII reader with KLayout's on one file: per structure the
counts of boundaries, paths, texts and placements (every element of an
array counts) must be equal, and the boxes must agree to the database unit,
or within half the widest round-ended path times the largest magnification
where such paths are; texts stay out of the box (KLayout boxes them as
points). The top structures flattened through every reference and array
element must hold the same number of shapes and of texts on every
layer and datatype.

    compare_klayout.py BOARDINFO FILE.gds

Exit 0 when they agree, 1 when not, 77 (skipped) without KLayout. Both
programs run with an argument vector, never through a shell.
"""
import os
import shutil
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# Micrometres per board unit (qeUnit codes).
MICRONS = {0: 25.4, 1: 1000.0, 2: 25400.0, 3: 10000.0, 5: 1.0}
# The largest MAG in the fixtures.
MAX_MAG = 2.0


def klayout_cells(path):
    klayout = shutil.which("klayout")
    if klayout is None:
        return None, None, None
    out = subprocess.run([klayout, "-b", "-r", os.path.join(HERE, "klayout_cells.py"), "-rd", "src=" + path],
                         check=True, capture_output=True, text=True).stdout
    dbu, cells, flat = None, {}, {}
    for line in out.splitlines():
        w = line.split()
        if w and w[0] == "dbu":
            dbu = float(w[1])
        elif w and w[0] == "cell":
            cells[w[1]] = {"counts": [int(w[i]) for i in (3, 5, 7, 9)], "box": [float(v) for v in w[11:15]],
                           "half": float(w[16])}
        elif w and w[0] == "flat":
            flat[w[1]] = [int(w[3]), int(w[5])]
    return dbu, cells, flat


def our_structures(boardinfo, path):
    out = subprocess.run([boardinfo, path], check=True, capture_output=True, text=True).stdout
    unit, cells, flat = None, {}, {}
    for line in out.splitlines():
        w = line.split()
        if w and w[0] == "unit":
            unit = int(w[1])
        elif w and w[0] == "structure":
            cells[w[1]] = {"counts": [int(w[i]) for i in (3, 5, 7, 9)], "box": [float(v) for v in w[11:15]]}
        elif w and w[0] == "flat":
            flat[w[1]] = [int(w[3]), int(w[5])]
    return unit, cells, flat


def main():
    boardinfo, path = sys.argv[1], sys.argv[2]
    dbu, theirs, their_flat = klayout_cells(path)
    if theirs is None:
        print("skipped: klayout is not installed (Debian package klayout)")
        return 77
    unit, ours, our_flat = our_structures(boardinfo, path)
    to_db = MICRONS[unit] / dbu
    # KLayout's database units are whole: half a unit of rounding either way.
    # Flush and extended path ends box exactly; only round ends, whose
    # outlines the two readers approximate differently, get half their width.
    tolerance = max((c["half"] for c in theirs.values()), default=0) * MAX_MAG + 1.5
    bad = 0
    if sorted(ours) != sorted(theirs):
        print("structures differ: ours %s, KLayout's %s" % (sorted(ours), sorted(theirs)))
        bad += 1
    for name in sorted(set(ours) & set(theirs)):
        o, t = ours[name], theirs[name]
        if o["counts"] != t["counts"]:
            print("%s: boundaries, paths, texts, placements: ours %s, KLayout's %s" % (name, o["counts"], t["counts"]))
            bad += 1
        box = [v * to_db for v in o["box"]]
        off = max(abs(a - b) for a, b in zip(box, t["box"]))
        if off > tolerance:
            print("%s: box ours %s, KLayout's %s (off by %g, tolerance %g database units)" %
                  (name, [round(v, 3) for v in box], t["box"], off, tolerance))
            bad += 1
    # Layers named by layer and datatype; a layer with nothing on it in the
    # flattened design is left out on both sides.
    if our_flat != their_flat:
        for key in sorted(set(our_flat) | set(their_flat)):
            o, t = our_flat.get(key, [0, 0]), their_flat.get(key, [0, 0])
            if o != t:
                print("flattened layer %s: shapes, texts: ours %s, KLayout's %s" % (key, o, t))
                bad += 1
    print("%s: %d structures and %d flattened layers compared, %d differences" %
          (os.path.basename(path), len(theirs), len(their_flat), bad))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
