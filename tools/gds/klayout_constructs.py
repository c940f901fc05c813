# Run by KLayout in batch mode: where KLayout places every element of the
# arrays in structure TOP and the box of every path, for the GDSII reader's
# tests (tests/formats/gds/data/klayout_constructs.txt).
#
#   klayout -b -r tools/gds/klayout_constructs.py -rd src=FILE.gds
#
# Lines, in database units: "place CELL X Y" per array element and
# "path TYPE L B R T" per path.
import os
import sys

import pya

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from klayout_common import path_type  # noqa: E402

layout = pya.Layout()
layout.read(src)
top = layout.cell("TOP")
for inst in top.each_inst():
    name = layout.cell(inst.cell_index).name
    na, nb = max(inst.na, 1), max(inst.nb, 1)
    for i in range(na):
        for j in range(nb):
            d = inst.trans.disp + inst.a * i + inst.b * j
            print("place %s %d %d" % (name, d.x, d.y))
for li in layout.layer_indexes():
    for s in top.shapes(li).each():
        if s.is_path():
            p = s.path
            kind = path_type(p)
            b = s.bbox()
            print("path %d %d %d %d %d" % (kind, b.left, b.bottom, b.right, b.top))
